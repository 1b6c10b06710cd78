/*
 * Builds the output-channel names and their values as two parallel lists on first use, while the
 * power types go into lists the caller supplies.
 */
#include "panelcontent/ir/IROptionLists.h"

namespace {

// A local static is built on the first call, so filling it during start-up cannot meet an unbuilt
// list.
CStringArray& OutputNames() {
  static CStringArray names;
  return names;
}

CDWordArray& OutputValues() {
  static CDWordArray values;
  return values;
}

// The lists exist before anything that runs after start-up asks for them.
[[maybe_unused]] const bool kOutputChannelsReady = (InitIROutputChannels(), true);

}  // namespace

void InitIROutputChannels() {
  // Names already present mean both lists are filled.
  if (!OutputNames().IsEmpty()) return;
  static const char* const kNames[] = {"1A", "1B", "2A", "2B", "3A", "3B", "4A", "4B"};
  DWORD value = 0;
  for (const char* name : kNames) {
    OutputNames().Add(name);
    OutputValues().Add(value++);
  }
}

const CStringArray& GetIROutputNames() {
  InitIROutputChannels();
  return OutputNames();
}

const CDWordArray& GetIROutputValues() {
  InitIROutputChannels();
  return OutputValues();
}

void GetIRPowerTypes(CStringArray& names, CDWordArray& values) {
  names.Add("Low");
  values.Add(1);
  names.Add("High");
  values.Add(2);
  names.Add("Super High");
  values.Add(3);
}

int HexDigitValue(char c) {
  if (c >= '1' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  // '0' arrives here too.
  return 0;
}
