/*
 * Runs the srec_cat program through the shell to make record files from binary blobs and to read
 * them back as plain bytes or as a checksum. The files go into the object's own temporary folder,
 * and a running number gives each result file a fresh name. WriteS1Records builds its file
 * directly and needs no srec_cat.
 */
#include "tests/devicecfg/SrecTool.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

std::string Hex(unsigned value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%X", value);
  return buffer;
}

std::string SrecTool::Blob(const char* name, size_t size, unsigned seed) {
  std::vector<BYTE> bytes(size);
  unsigned state = seed * 2654435761u + 12345u;
  for (BYTE& b : bytes) {
    state = state * 1103515245u + 12345u;
    // Takes bits 16 to 23, because the lowest bits of such a generator repeat after a few steps.
    b = static_cast<BYTE>(state >> 16);
  }
  return Blob(name, bytes);
}

std::string SrecTool::Blob(const char* name, const std::vector<BYTE>& bytes) {
  const CString path = m_dir.File(name);
  TempDir::WriteBytes(path, bytes);
  return path.str();
}

bool SrecTool::Run(const std::string& args) {
  const std::string command = "srec_cat " + args + " 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

std::vector<BYTE> SrecTool::Binary(const std::string& file, const char* format, unsigned lo, unsigned hi) {
  const std::string out = Path(("bin" + std::to_string(++m_serial)).c_str());
  const std::string range = Hex(lo) + " " + Hex(hi);
  // The crop keeps lo to hi-1, the fill turns holes into zeros, and the negative offset moves lo
  // to 0, so the first byte of the output is the one at lo.
  if (!Run(file + " " + format + " -crop " + range + " -fill 0x00 " + range + " -offset -" + Hex(lo) +
           " -o " + out + " -binary")) {
    return {};
  }
  return TempDir::ReadBytes(CString(out));
}

DWORD SrecTool::NegativeSum(const std::string& file, const char* format, unsigned lo, unsigned hi) {
  const std::string out = Path(("sum" + std::to_string(++m_serial)).c_str());
  // The sum is placed at hi, just past the summed range, then cropped out alone and moved to 0,
  // which leaves a file of 4 bytes.
  if (!Run(file + " " + format + " -crop " + Hex(lo) + " " + Hex(hi) + " -Checksum_Negative_Big_Endian " +
           Hex(hi) + " 4 1 -crop " + Hex(hi) + " " + Hex(hi + 4) + " -offset -" + Hex(hi) + " -o " + out +
           " -binary")) {
    return 0xDEADBEEF;
  }
  const std::vector<BYTE> b = TempDir::ReadBytes(CString(out));
  if (b.size() != 4) return 0xDEADBEEF;
  return (DWORD(b[0]) << 24) | (DWORD(b[1]) << 16) | (DWORD(b[2]) << 8) | b[3];
}

std::vector<std::string> SrecTool::Lines(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

void SrecTool::WriteLines(const std::string& file, const std::vector<std::string>& lines) {
  std::ofstream out(file, std::ios::binary);
  for (const std::string& line : lines) out << line << "\n";
}

void WriteS1Records(const std::string& path, const std::vector<BYTE>& data) {
  std::ofstream out(path);
  for (size_t at = 0; at < data.size(); at += 16) {
    const size_t n = std::min<size_t>(16, data.size() - at);
    // The count byte covers two address bytes, n data bytes and the checksum, hence n + 3: a full
    // line has 0x13.
    unsigned sum = static_cast<unsigned>(n + 3) + ((at >> 8) & 0xFF) + (at & 0xFF);
    char line[64];
    std::snprintf(line, sizeof line, "S1%02X%04X", static_cast<unsigned>(n + 3), static_cast<unsigned>(at));
    out << line;
    for (size_t i = 0; i < n; ++i) {
      std::snprintf(line, sizeof line, "%02X", data[at + i]);
      out << line;
      sum += data[at + i];
    }
    // The checksum is the ones' complement of the low byte of the sum.
    std::snprintf(line, sizeof line, "%02X\n", (~sum) & 0xFF);
    out << line;
  }
  out << "S9030000FC\n";
}
