// Reads the input as a dimmer data file; whatever is read must be written
// and read back unchanged.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "panelcontent/dmx/DMXDimCh.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

// Input that the first read refuses is simply dropped. Once an image has been built from accepted
// data, though, any failure to read it or any difference in a field is an error.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CTPDMXDimChs first;
  if (!first.ReadImage(data, static_cast<unsigned>(size))) return 0;
  Check(first.GetSize() == first.GetChannelCount());
  // The input's first byte doubles as the argument for building, with 0 in its place if there is
  // no input.
  std::vector<BYTE> image = first.BuildImage(size > 0 ? data[0] : 0);
  if (image.empty()) return 0;
  CTPDMXDimChs second;
  Check(second.ReadImage(image.data(), static_cast<unsigned>(image.size())));
  // Compared before the loop, which uses the first list's size to index both lists.
  Check(second.GetSize() == first.GetSize());
  Check(second.GetDeviceName() == first.GetDeviceName());
  for (INT_PTR i = 0; i < first.GetSize(); ++i) {
    const CTPDMXDimCh& x = *first.GetChannel(i);
    const CTPDMXDimCh& y = *second.GetChannel(i);
    // The fields are checked in small groups, so the line of the failing check narrows down which
    // value was lost in the rewrite.
    Check(x.GetDMXChannel() == y.GetDMXChannel() && x.GetArea() == y.GetArea() && x.GetChannel() == y.GetChannel());
    Check(x.GetBLA() == y.GetBLA() && x.GetJoinMask() == y.GetJoinMask() && x.GetRMask() == y.GetRMask());
    Check(x.GetSwitch() == y.GetSwitch() && x.GetDuplicate() == y.GetDuplicate());
    Check(x.GetSettingsFixed() == y.GetSettingsFixed() && x.GetPresetsProgrammed() == y.GetPresetsProgrammed());
    Check(x.GetPresetOffset() == y.GetPresetOffset() && x.GetUnshownValue() == y.GetUnshownValue());
    Check(x.GetCurrentPreset() == y.GetCurrentPreset() && x.GetStoredPreset() == y.GetStoredPreset());
    Check(x.GetMinLevel() == y.GetMinLevel() && x.GetMaxLevel() == y.GetMaxLevel());
    Check(x.GetSwitchLevel() == y.GetSwitchLevel());
    Check(x.GetName() == y.GetName());
  }
  return 0;
}
