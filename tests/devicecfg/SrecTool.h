// Firmware fixtures made by srec_cat from small binary blobs, and srec_cat's
// own reading of them, so the loader is checked against an independent tool.
#pragma once

#include <string>
#include <vector>

#include "platform/base/Types.h"
#include "tests/support/TempDir.h"

class SrecTool {
 public:
  // Writes size bytes of a fixed pseudo-random pattern (seeded) into the
  // temporary folder and returns the path.
  std::string Blob(const char* name, size_t size, unsigned seed);
  std::string Blob(const char* name, const std::vector<BYTE>& bytes);
  // Runs srec_cat with the arguments; true when it succeeded.
  static bool Run(const std::string& args);
  std::string Path(const char* name) const { return m_dir.File(name).str(); }
  // The bytes srec_cat reads from file (format "-motorola" or "-intel") for
  // addresses lo..hi-1, holes as zero.
  std::vector<BYTE> Binary(const std::string& file, const char* format, unsigned lo, unsigned hi);
  // srec_cat's negated 32-bit big-endian sum of the bytes at lo..hi-1.
  DWORD NegativeSum(const std::string& file, const char* format, unsigned lo, unsigned hi);
  // The file's lines.
  static std::vector<std::string> Lines(const std::string& file);
  static void WriteLines(const std::string& file, const std::vector<std::string>& lines);

 private:
  TempDir m_dir;
  int m_serial = 0;
};

std::string Hex(unsigned value);

// S1 records of the bytes from address 0, 16 to a line, with an S9 end
// record: a firmware file made without srec_cat, for hosts that only need
// one that loads.
void WriteS1Records(const std::string& path, const std::vector<BYTE>& data);
