// Any bytes as a ".qnp" project: the read either fills the lists whole or
// throws the archive error, and older-version questions are answered Yes.
#include <cstddef>
#include <cstdint>

#include "platform/base/File.h"
#include "platform/base/MessageBox.h"
#include "project/document/ProjectFile.h"

namespace {
struct AnswerYes : IMessageBoxService {
  int Show(const MessageBoxRequest&) override { return IDYES; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static AnswerYes boxes;
  static bool installed = (SetMessageBoxService(&boxes), true);
  (void)installed;
  CMemFile file(data, static_cast<UINT>(size));
  CDeviceDataCol devices;
  CTPUserButtons buttons;
  try {
    CArchive ar(&file, CArchive::load);
    ReadProjectFile(ar, devices, &buttons);
  } catch (const CException&) {
  }
  return 0;
}
