// Reads the input as a name file; what is read must survive a write and a
// second read (texts cut at 62 characters), and a file that the whole-file
// check passes must be written back byte for byte: the check and the reader
// agree on what a good file is.
#include <cstdint>
#include <cstdlib>

#include "panelcontent/names/Names.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CFFile input;
  input.SetName("A_NAMES_DAT_");
  if (size > 0 && !input.SetData(data, static_cast<DWORD>(size))) return 0;
  CTPNamesFileInfo first(1);
  first.Read(&input);
  CFFile output;
  output.SetName("A_NAMES_DAT_");
  if (!first.Write(&output)) return 0;
  if (CheckNamesFile(data, size, nullptr)) Check(output.Data() == input.Data());
  CTPNamesFileInfo second(1);
  second.Read(&output);
  CTPNames& x = first.GetNames();
  CTPNames& y = second.GetNames();
  Check(x.GetSize() == y.GetSize());
  for (INT_PTR i = 0; i < x.GetSize(); ++i) {
    Check(x.GetName(i)->GetFirst() == y.GetName(i)->GetFirst());
    Check(x.GetName(i)->GetSecond() == y.GetName(i)->GetSecond());
    Check(x.GetName(i)->GetName().Left(CTPName::kMaxTextLength) == y.GetName(i)->GetName());
  }
  return 0;
}
