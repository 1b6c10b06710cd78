// Arbitrary bytes as a CCF file: the walk must end, within its step bound,
// without reading outside the buffer.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "panelcontent/ir/CcfImport.h"
#include "panelcontent/ir/Crc16Xmodem.h"
#include "project/ByteOrder.h"

namespace {

void ImportAndCheck(const std::vector<BYTE>& file) {
  CCcfImport importer;
  bool ok = importer.ImportCcfData("fuzz", file.data(), file.size());
  if (CCcfImport::GetLastStepCount() > CCcfImport::GetStepLimit(file.size())) {
    std::fprintf(stderr, "walk exceeded its step bound\n");
    std::abort();
  }
  if (ok != (CCcfImport::GetLastResult() == CcfImportResult::Ok)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so that any read past the end is caught.
  std::vector<BYTE> file(data, data + size);
  ImportAndCheck(file);

  // Most mutations break the checksum; mend it so the walk itself is fuzzed.
  if (size < 74) return 0;
  size_t covered = ReadU32BE(file.data() + 40);
  size_t stored = ReadU32BE(file.data() + 16);
  if (covered > size || stored > size - 2) return 0;
  if (stored < covered) return 0;  // the value would change its own checksum
  WriteU16BE(file.data() + stored, Crc16Xmodem(file.data(), covered));
  ImportAndCheck(file);
  return 0;
}
