// What a device reports about its entities (opcodes 0x82 and 0x83): one list
// of parameters per entity number, each with the fields of its record.
#include "comm/EntityCatalogue.h"

namespace {

// 0 "Physical box status"
constexpr CatalogueParameter kBoxStatus[] = {
    /* 0 */ {"Circuit breakers", {{"State", 1}}},
    /* 1 */ {"NA", {{"??", 1}}},
    /* 2 */ {"NA", {{"??", 1}}},
    /* 3 */ {"NA", {{"??", 1}}},
    /* 4 */ {"NA", {{"??", 1}}},
    /* 5 */ {"NA", {{"??", 1}}},
    /* 6 */ {"Watchdog Status", {{"??", 1}}},
    /* 7 */ {"DALI Progress", {{"Type", 1}, {"Data", 1}}},
    /* 8 */ {"Who has device", {}},
    /* 9 */ {"I am Device", {}},
    /* 10 */ {"I have device", {{"DCode", 1}, {"Box", 2}}},
    /* 11 */ {"Analog HW ID", {{"ID", 2}}},
    /* 12 */ {"Who are you?", {}},
    /* 13 */ {"I am", {}},
    /* 14 */ {"Device presence, request", {{"DCode", 1}, {"Box", 2}, {"Flags", 1}}},
    /* 15 */ {"Device presence, reply", {{"Cookie", 1}, {"Reserved", 3}}},
};

// 1 "Physical channel status"
constexpr CatalogueParameter kChannelStatus[] = {
    /* 0 */ {"Current preset", {{"Preset", 2}}},
    /* 1 */ {"Current Level", {{"Current Level", 1}, {"Target Level", 1}}},
    /* 2 */ {"Load Current in mA", {{"Current", 2}}},
    /* 3 */ {"DALI Status", {{"Data", 1}}},
    /* 4 */ {"DALI Ballast Connected", {{"Data", 1}}},
};

// 2 "Communications port status"
constexpr CatalogueParameter kPortStatus[] = {
    /* 0 */ {"Connected to?", {{"Port", 1}}},
    /* 1 */
    {"Port error status",
     {{"Overrun errors", 4},
      {"Framing errors", 4},
      {"Checksum errors", 4},
      {"Sync byte errors", 4},
      {"Long Packet errors", 4},
      {"D2 size byte errors", 4},
      {"Lost Packets", 4},
      {"Dropped packets", 4},
      {"Collisions", 4},
      {"Firmware Anomaly", 4},
      {"Varnet1 errors", 4},
      {"DMX Errors", 2},
      {"Last DMX Error", 2}}},
    /* 2 */ {"Buffer status", {{"Total Buffers", 2}, {"Free Buffers", 2}, {"Min Free Buffers", 2}}},
    /* 3 */
    {"Queue status",
     {{"Current Rx Q Depth", 2}, {"Peak Rx Q Depth", 2}, {"Current Tx Q Depth", 2}, {"Peak Tx Q Depth", 2}}},
    /* 4 */
    {"Port type, speed, timing",
     {{"Baud rate (in bps)", 4}, {"Type", 1}, {"Mode", 1}, {"Comms delay(ms)", 2}, {"Retries delay(ms)", 2}}},
};

// 3 "Presets status"
constexpr CatalogueParameter kPresetsStatus[] = {
    /* 0 */ {"", {}},
};

// 4 "PE Cell status"
constexpr CatalogueParameter kPECellStatus[] = {
    /* 0 */ {"Current Light Level", {{"Level", 1}}},
    /* 1 */ {"Raw Light Level, Filtered", {{"Level", 3}}},
    /* 2 */ {"Raw Light Level, Uniltered", {{"Level", 3}}},
    /* 3 */ {"Filtered Light Level, user calibration", {{"Level lux", 2}}},
    /* 4 */ {"Unfiltered Light Level, user calibration", {{"Level lux", 2}}},
    /* 5 */ {"Filtered Light Level, factory calibration", {{"Level lux", 2}}},
    /* 6 */ {"Unfiltered Light Level, factory calibration", {{"Level lux", 2}}},
};

// 5 "Motion status"
constexpr CatalogueParameter kMotionStatus[] = {
    /* 0 */ {"Time to motion timout", {{"Timout secs", 2}}},
    /* 1 */ {"Motion power level", {{"Level", 2}}},
};

// 6 "IR status"
constexpr CatalogueParameter kIRStatus[] = {
    /* 0 */ {"IR Key Pressed", {{"Pressed", 1}}},
};

// 7 "Buttons status"
constexpr CatalogueParameter kButtonsStatus[] = {
    /* 0 */ {"Button Pressed", {{"Pressed", 1}}},
};

// 8 "Tasks status", 9 "Events status", 10 "Sliders status"
constexpr CatalogueParameter kTasksStatus[] = {{"", {}}};
// Entity 9 has a single parameter with an empty name and no fields. C++ has no arrays of zero
// elements, so an entity with nothing described still needs this one blank entry. Code that walks
// the list meets one parameter here, not none, and can tell it from a real one by the empty name.
constexpr CatalogueParameter kEventsStatus[] = {{"", {}}};
// The same blank entry for entity 10. Entities 8, 9 and 10 have an array each instead of sharing
// one, so parameters can be added to one of them without appearing under the other two.
constexpr CatalogueParameter kSlidersStatus[] = {{"", {}}};

// 11 "KeySwitch status"
constexpr CatalogueParameter kKeySwitchStatus[] = {
    /* 0 */ {"Keyswitch Closed", {{"Closed", 1}}},
};

// 12 "Auxiliary Input status", 13 "DMX status"
constexpr CatalogueParameter kAuxiliaryInputStatus[] = {{"", {}}};
// Entity 13 has only the blank entry. The DMX error fields are listed elsewhere, at the end of
// parameter 1 of entity 2, "Port error status".
constexpr CatalogueParameter kDMXStatus[] = {{"", {}}};

// 14 "Battery status"
constexpr CatalogueParameter kBatteryStatus[] = {
    /* 0 */ {"Battery Test Progress", {{"Minutes", 1}, {"Seq", 1}}},
    /* 1 */ {"Battery Lifetime (test result)", {{"Minutes", 1}, {"Seq", 1}}},
    /* 2 */ {"Current Terminal Voltage", {{"Voltage", 2}}},
    /* 3 */ {"Light sensor level", {{"Level", 2}}},
};

// 15 "Load Current Test"
constexpr CatalogueParameter kLoadCurrentTest[] = {
    /* 0 */ {"Reference Test Results", {{"Load Current", 2}, {"Seq", 1}}},
    /* 1 */ {"Detailed Test Results", {{"Load Current", 2}, {"Seq", 1}}},
};

// 16 "Track Length-Position"
constexpr CatalogueParameter kTrackStatus[] = {
    /* 0 */ {"Track Length", {{"Length", 2}}},
    /* 1 */ {"Track Fixture Position", {{"Position Raw", 2}}},
    /* 2 */ {"Track Fixture Position", {{"Position Scaled", 2}}},
};

// 17 (no entity name)
constexpr CatalogueParameter kTemperatureStatus[] = {
    /* 0 */ {"Temperature", {{"1/4 deg", 2}}},
    /* 1 */ {"Temperature setpoint", {{"1/4 deg", 2}}},
};

// A row's position is its entity number, and a position in the row's list is the parameter number.
// Entity 4 with parameter 3, for example, leads to kPECellStatus[3], the filtered light level with
// the one field "Level lux". The numbers in the comments are not checked by the compiler: a row
// inserted or removed in the middle renumbers all rows after it, so new entities go at the end and
// a gap needs a row of its own. Row 17 has a null name, unlike the blank parameters, whose names
// are empty strings, so test an entity's name for null before using it as text.
constexpr CatalogueEntity kStatusCatalogue[] = {
    /* 0 */ {"Physical box status", kBoxStatus},
    /* 1 */ {"Physical channel status", kChannelStatus},
    /* 2 */ {"Communications port status", kPortStatus},
    /* 3 */ {"Presets status", kPresetsStatus},
    /* 4 */ {"PE Cell status", kPECellStatus},
    /* 5 */ {"Motion status", kMotionStatus},
    /* 6 */ {"IR status", kIRStatus},
    /* 7 */ {"Buttons status", kButtonsStatus},
    /* 8 */ {"Tasks status", kTasksStatus},
    /* 9 */ {"Events status", kEventsStatus},
    /* 10 */ {"Sliders status", kSlidersStatus},
    /* 11 */ {"KeySwitch status", kKeySwitchStatus},
    /* 12 */ {"Auxiliary Input status", kAuxiliaryInputStatus},
    /* 13 */ {"DMX status", kDMXStatus},
    /* 14 */ {"Battery status", kBatteryStatus},
    /* 15 */ {"Load Current Test", kLoadCurrentTest},
    /* 16 */ {"Track Length-Position", kTrackStatus},
    /* 17 */ {nullptr, kTemperatureStatus},
};

}  // namespace

// The tables have internal linkage, so other source files reach them through this function. The
// view has 18 rows, valid for entity numbers 0 to 17. Indexing a std::span is not required to
// check the range, so a number taken from a packet must be compared with size() first; 18 would
// already read past the end. The same holds for parameter numbers, as the lists differ in length:
// 16 entries for entity 0, one for entity 3.
std::span<const CatalogueEntity> StatusCatalogue() {
  // The array converts to a span that takes its length from the array type, so a row added to the
  // table is counted without a constant to update. Nothing is copied: the span points into the
  // table, which lives as long as the program, so callers may keep the view. The table is
  // constexpr and thus ready before any dynamic initialization, which lets static initializers
  // elsewhere call this too.
  return kStatusCatalogue;
}
