// The parameters a device keeps per entity (opcodes 0x84 to 0x86): one list
// per entity number, each parameter with the fields of its record.
#include "comm/EntityCatalogue.h"

namespace {

// 0 "Physical box parameter"
constexpr CatalogueParameter kBoxParameters[] = {
    /* 0 */ {"Box Number", {{"Box", 2}}},
    /* 1 */ {"Serial Number", {{"Number", 3}}},
    /* 2 */ {"", {}},
    /* 3 */ {"Signon Enable", {{"Enable", 1}}},
    /* 4 */ {"Dimmer Start Preset", {{"Startup Preset", 2}, {"Delay", 1}}},
    /* 5 */
    {"PE Startup",
     {{"Area", 2},
      {"NV Join", 1},
      {"V Join", 1},
      {"Base Link Area", 2},
      {"IR Area", 2},
      {"IR Preset Key Fade", 3},
      {"IR Off Key Fade", 3},
      {"Motion Sensitivity", 1},
      {"Motion Window", 1},
      {"Motion Range", 1},
      {"PE Speed", 1},
      {"PE Cal", 2},
      {"PE Reading", 2},
      {"Sense Delay", 1},
      {"LED Function", 1},
      {"Signon Enable", 1}}},
    /* 6 */ {"Watchdog", {{"Control", 1}, {"Watchdog Preset", 2}, {"Watchdog Timeout", 2}}},
    /* 7 */ {"LED's", {{"Enable", 1}}},
    /* 8 */ {"Time", {{"Time", 7}}},
    /* 9 */ {"Max Channel", {{"Channels", 2}}},
    /* 10 */ {"Logical Data Enable", {}},
    /* 11 */ {"Domain Enable", {}},
    /* 12 */ {"Varnet 2 Native", {{"Enable", 1}}},
    /* 13 */ {"Start Delay", {}},
    /* 14 */ {"Start Page", {}},
    /* 15 */ {"Factory Set ID", {}},
    /* 16 */ {"Factory Set Area", {}},
    /* 17 */ {"Factory Set Join", {}},
    /* 18 */ {"Factory Set Fade", {}},
    /* 19 */ {"LEDs enable", {}},
    /* 20 */ {"Save Preset Enable", {}},
    /* 21 */ {"Save LED State Enable", {}},
    /* 22 */ {"Save Panel Enable state", {}},
    /* 23 */ {"Program Lockout", {}},
    /* 24 */ {"Obey Programming messages", {}},
    /* 25 */ {"LED Brightness", {}},
    /* 26 */ {"Area Zero Transmit Enable", {}},
    /* 27 */ {"Contrast", {}},
    /* 28 */ {"Password", {}},
    /* 29 */ {"Logout Timeout", {}},
    /* 30 */ {"EE Checksum", {}},
    /* 31 */ {"Get Model", {}},
    /* 32 */
    {"Dimmer Engineering",
     {{"Phase Delay", 2},
      {"Lock", 1},
      {"Volt Adjust", 1},
      {"Volt Correction", 1},
      {"RMS Option", 1},
      {"Duty", 1}}},
    /* 33 */ {"Max Circuit Breaker", {{"Number of Breakers", 2}}},
    /* 34 */ {"Maximum Preset", {{"Preset", 2}}},
    /* 35 */ {"MAC Address", {{"Address", 6}}},
    /* 36 */ {"Configured IP Address", {{"Address", 4}}},
    /* 37 */ {"Assigned IP Address", {{"Address", 4}}},
    /* 38 */ {"Ethernet Gateway Type", {{"Type", 1}}},
    /* 39 */ {"Local Ethernet Port", {{"Port", 2}}},
    /* 40 */ {"Device Presence", {{"Cookie", 1}, {"New Box", 2}, {"Flags", 1}}},
};

// 1 "Physical channel parameter"
constexpr CatalogueParameter kChannelParameters[] = {
    /* 0 */ {"Logical Area for a channel", {{"Area", 2}}},
    /* 1 */ {"Logical Channel for a channel", {{"Channel", 2}}},
    /* 2 */ {"Base Area", {{"Base Area", 2}}},
    /* 3 */ {"Logical non-volatile Join for a channel", {{"Join", 1}}},
    /* 4 */ {"Logical volatile join (Rmask) for a channel", {{"Join", 2}}},
    /* 5 */ {"Duplicate Channel", {{"Dup", 1}}},
    /* 6 */ {"Dimmer Startup", {{"Startup Preset", 2}}},
    /* 7 */ {"On Delay", {{"10s of milliseconds", 3}}},
    /* 8 */ {"Off Delay", {{"10s of milliseconds", 3}}},
    /* 9 */ {"Channel Switched-Dim", {{"Dim", 1}}},
    /* 10 */ {"Channel Switch Level", {{"Level", 1}}},
    /* 11 */ {"Current Level", {{"Level", 1}}},
    /* 12 */ {"Analog config bits, DMX priority", {{"Bits", 1}}},
    /* 13 */ {"Lamp Type", {}},
    /* 14 */ {"DMX Channel", {{"Channel", 2}}},
    /* 15 */ {"Current Preset", {{"Preset", 2}}},
    /* 16 */ {"Preset Offset", {{"Offset", 2}}},
    /* 17 */ {"Saved Preset", {{"Preset", 2}}},
    /* 18 */ {"Lamp Runtime", {{"Time", 3}}},
    /* 19 */ {"Emergency Sensor Assignment", {{"Sensor", 2}}},
};

// 2 "Communications port parameter"
constexpr CatalogueParameter kPortParameters[] = {
    /* 0 */ {"Comms Delay", {{"Delay", 1}}},
    /* 1 */ {"Baud Rate", {{"Baud", 2}}},
    /* 2 */ {"Filter", {{"Version.", 1}, {"Length", 1}}},
    /* 3 */ {"Use Temporary Filter", {{"On", 1}}},
    /* 4 */ {"Startup Delay (comms)", {{"Delay", 1}}},
    /* 5 */ {"Reset comms error counts", {}},
    /* 6 */ {"Retries delay(ms)", {{"Delay", 2}}},
    /* 7 */ {"Default Comm Port", {{"Port", 1}}},
};

// 3 "Presets parameter"
constexpr CatalogueParameter kPresetsParameters[] = {
    /* 0 */ {"Current Preset", {{"Preset", 2}}},
    /* 1 */ {"Preset Offset", {{"Preset", 2}}},
    /* 2 */ {"Saved Preset", {{"Preset", 2}}},
    /* 3 */ {"Preset Level", {{"Preset", 2}}},
};

// 4 "PE Cell parameter"
constexpr CatalogueParameter kPECellParameters[] = {
    /* 0 */
    {"PE Cell Preset",
     {{"Low Action", 2}, {"Low Setpoint", 2}, {"High Action", 2}, {"High Setpoint", 2}, {"PE Delay", 1}}},
    /* 1 */
    {"PE Preset Function",
     {{"Motion action", 2},
      {"No motion action", 2},
      {"Motion timeout", 2},
      {"Low PE action", 2},
      {"Low PE trigger", 2},
      {"High PE action", 2},
      {"High PE trigger", 2},
      {"PE avg", 1},
      {"FAD", 3},
      {"PE Cal", 2},
      {"PE Reading", 2},
      {"Options", 1},
      {"Options", 1},
      {"Mot. status", 1},
      {"PE status", 1}}},
    /* 2 */ {"PE Preset Function Enable", {{"Enable", 2}}},
};

// 5 "Motion parameter"
constexpr CatalogueParameter kMotionParameters[] = {
    /* 0 */ {"Motion Enable", {}},
    /* 1 */
    {"Motion Action",
     {{"Area #", 2},
      {"NV Join", 1},
      {"V Join", 1},
      {"Motion Action", 2},
      {"No Motion Action", 2},
      {"Motion Timout", 2},
      {"Sensitivity", 1},
      {"Time Window", 1},
      {"Fade Time", 3},
      {"Delay", 1},
      {"Options", 1},
      {"Status", 1}}},
    /* 2 */ {"Motion NoAction", {}},
    /* 3 */ {"Motion Sensitivity", {}},
    /* 4 */ {"Motion Range", {}},
    /* 5 */ {"Motion Window", {}},
    /* 6 */ {"Motion Time Out", {}},
};

// 6 "IR parameter"
constexpr CatalogueParameter kIRParameters[] = {{"", {}}};

// 7 "Buttons parameter"
constexpr CatalogueParameter kButtonsParameters[] = {
    /* 0 */ {"Max Button", {}},
    /* 1 */
    {"Switch Function",
     {{"Area", 2},
      {"NV Join", 1},
      {"V Join", 1},
      {"Press Action", 2},
      {"Release Action", 2},
      {"Channel", 2},
      {"Type", 1},
      {"LED Action", 1},
      {"Fade", 3},
      {"Options", 1},
      {"Options", 1}}},
};

// 8 to 13, and the unnamed 14 and 15: one descriptor without a name each
constexpr CatalogueParameter kTasksParameters[] = {{"", {}}};
// An entity that has no described parameters still gets a list of length one, since C++ allows no
// array of zero elements. Its single entry has an empty name and no fields, so a list that is not
// empty does not mean that parameter 0 is described: code that shows these entries has to look at
// the name and the fields as well. When a real parameter is added, number 0 replaces this entry.
// Number 1 goes after it, and the entry then stays to hold position 0.
constexpr CatalogueParameter kEventsParameters[] = {{"", {}}};
constexpr CatalogueParameter kSlidersParameters[] = {{"", {}}};
constexpr CatalogueParameter kKeySwitchParameters[] = {{"", {}}};
constexpr CatalogueParameter kAuxiliaryInputParameters[] = {{"", {}}};
constexpr CatalogueParameter kDMXParameters[] = {{"", {}}};
// The lists for 14 and 15 have the same form as the ones above. What sets these two entities apart
// is their name in the table below, which is a null pointer there, while the parameter name here
// is an empty string. The two cases need different tests: an empty name can be read as text, a
// null one cannot.
constexpr CatalogueParameter kEntity14Parameters[] = {{"", {}}};
constexpr CatalogueParameter kEntity15Parameters[] = {{"", {}}};

// The position in this table is the entity number, and the position in an entity's list is the
// parameter number. The numbers in the comments are only for the reader, and nothing checks them
// against the order. Entity 2, parameter 1 leads to kPortParameters[1], "Baud Rate", whose one
// field is "Baud" with the number 2. An entry put in or taken out anywhere but at the end
// renumbers all that follow: without the nameless entry 2 of the box list, "Signon Enable" would
// move from 3 to 2. A number with nothing to describe therefore keeps a placeholder.
constexpr CatalogueEntity kParameterCatalogue[] = {
    /* 0 */ {"Physical box parameter", kBoxParameters},
    /* 1 */ {"Physical channel parameter", kChannelParameters},
    /* 2 */ {"Communications port parameter", kPortParameters},
    /* 3 */ {"Presets parameter", kPresetsParameters},
    /* 4 */ {"PE Cell parameter", kPECellParameters},
    /* 5 */ {"Motion parameter", kMotionParameters},
    /* 6 */ {"IR parameter", kIRParameters},
    /* 7 */ {"Buttons parameter", kButtonsParameters},
    /* 8 */ {"Tasks parameter", kTasksParameters},
    /* 9 */ {"Events parameter", kEventsParameters},
    /* 10 */ {"Sliders parameter", kSlidersParameters},
    /* 11 */ {"KeySwitch parameter", kKeySwitchParameters},
    /* 12 */ {"Auxiliary Input parameter", kAuxiliaryInputParameters},
    /* 13 */ {"DMX parameter", kDMXParameters},
    /* 14 */ {nullptr, kEntity14Parameters},
    /* 15 */ {nullptr, kEntity15Parameters},
};

}  // namespace

// Gives out a view of the table, a pointer and a count of 16, without copying an entry. The tables
// are constants with static storage, so the view stays valid as long as the program runs, several
// threads can read it without a lock, and it can be used even while other static objects are being
// initialised. Indexing a span does not check the range: an entity number taken from a packet has
// to be compared with size() first, and the parameter number likewise with the length of that
// entity's list.
std::span<const CatalogueEntity> ParameterCatalogue() {
  // The array converts to the span with its length taken from its type, so an entity added at the
  // end of the table is counted without a change here. The tables themselves are local to this
  // source file, which makes this function the way for other code to reach them.
  return kParameterCatalogue;
}
