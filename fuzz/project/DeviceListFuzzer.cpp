// Arbitrary bytes into the device-list reader: the first byte picks the
// project-file version, the rest is the record. A read either succeeds or
// ends with the archive error; a list that was read is stored again, and
// reading that back must give the same bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/base/Archive.h"
#include "platform/base/MessageBox.h"
#include "project/D2Task.h"
#include "project/DeviceData.h"

namespace {

class SilentBoxes : public IMessageBoxService {
 public:
  int Show(const MessageBoxRequest& request) override { return MessageBoxDefaultResult(request.type); }
};

std::vector<BYTE> Store(CDeviceDataCol& list, CTPUserButtons& buttons, int version) {
  CMemFile file;
  CArchive ar(&file, CArchive::store);
  list.Serialize(ar, version);
  buttons.SerializeButtons(ar, version);
  ar.Close();
  return file.GetData();
}

// A record that fails must leave its object empty: never half-loaded.
bool Load(const std::vector<BYTE>& bytes, CDeviceDataCol& list, CTPUserButtons& buttons, int version) {
  CMemFile file(bytes);
  CArchive ar(&file, CArchive::load);
  try {
    list.Serialize(ar, version);
  } catch (const CArchiveException&) {
    if (list.GetCount() != 0) std::abort();
    return false;
  }
  try {
    buttons.SerializeButtons(ar, version);
  } catch (const CArchiveException&) {
    if (buttons.GetCount() != 0) std::abort();
    return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SilentBoxes boxes;
  SetMessageBoxService(&boxes);
  if (size < 1) return 0;
  int version = 1 + data[0] % 6;
  std::vector<BYTE> bytes(data + 1, data + size);

  CDeviceDataCol list;
  CTPUserButtons buttons;
  if (!Load(bytes, list, buttons, version)) return 0;
  // Route a few packets made from the input through the loaded devices.
  for (size_t at = 0; at + 128 <= bytes.size() && at < 1024; at += 97) list.OnPacket(bytes.data() + at, 128);

  std::vector<BYTE> stored = Store(list, buttons, version);
  CDeviceDataCol again;
  CTPUserButtons againButtons;
  if (!Load(stored, again, againButtons, version)) std::abort();
  if (Store(again, againButtons, version) != stored) std::abort();
  return 0;
}
