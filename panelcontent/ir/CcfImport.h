// Import of the IR codes of a remote-control configuration file (CCF): one
// model per CCF device, macro group or home device that holds codes.
#pragma once

#include "panelcontent/ir/TPDIRModel.h"
#include "platform/base/Types.h"

// Why the last import failed.
enum class CcfImportResult {
  Ok,
  Unreadable,        // the file could not be opened or read
  ChecksumMismatch,  // the stored checksum does not match; nothing imported
  OutOfBounds,       // a reference, record, string or list reaches past the end
  Cycle,             // a list or timer refers back to itself
  TooComplex,        // the walk took more steps than the file can justify
};

class CCcfImport {
 public:
  CCcfImport() = default;
  ~CCcfImport() = default;

  // fileName names the models; path locates the file. False when the file is
  // unreadable, its checksum is wrong or its structure is broken.
  bool ImportCcf(const char* fileName, const char* path);
  // The same walk over bytes already in memory.
  bool ImportCcfData(const char* fileName, const BYTE* data, size_t size);

  // The result of the last import; owned by the importer, replaced by the next.
  static CTPDIRModels& GetModels();
  static CcfImportResult GetLastResult();
  // The number of walk steps the last import took (each bounded by the file size).
  static size_t GetLastStepCount();
  // The most steps a file of that size may take before the walk gives up.
  static size_t GetStepLimit(size_t fileSize);
};
