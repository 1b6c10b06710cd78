/*
 * Turns a log image into text and back. The seven header bytes stay in the clear; after them,
 * groups of up to seven bytes hold up to eight 7-bit characters, XORed with a key chosen by
 * absolute offset and two header bytes. Decode undoes the XOR and then unpacks, while Append
 * reopens a short last group before packing.
 */
#include "ElgReader.h"

#include <fstream>
#include <iterator>

namespace elg {

namespace {

const int kSteps[6] = {2, 5, 11, 4, 8, 14};
const int kKeys[20] = {79, 18, 179, 119, 8, 197, 106, 41, 225, 61, 148, 80, 27, 216, 102, 242, 44, 133, 71, 174};

// With header bytes 3 and 4 holding 3 and 4, step and start are both 4, so offset 7 uses index (4
// + 28) % 20 = 12.
int KeyAt(const std::vector<BYTE>& file, size_t offset) {
  const int s = kSteps[file[3] % 6];
  const int k0 = file[4] % 20;
  return kKeys[(k0 + s * static_cast<long long>(offset)) % 20];
}

// Characters of one group of up to 7 plain bytes, zeros dropped.
std::string Unpack(const BYTE* bytes, size_t count) {
  unsigned long long v = 0;
  for (size_t j = 0; j < count; ++j) v += static_cast<unsigned long long>(bytes[j]) << (8 * j);
  std::string out;
  for (int k = 0; k < 8; ++k) {
    const char c = static_cast<char>((v >> (7 * k)) % 128);
    if (c != 0) out += c;
  }
  return out;
}

}  // namespace

std::string Decode(const std::vector<BYTE>& file) {
  if (file.size() < 7) return std::string();
  std::vector<BYTE> plain;
  for (size_t p = 7; p < file.size(); ++p) plain.push_back(static_cast<BYTE>(file[p] ^ KeyAt(file, p)));
  std::string text;
  for (size_t i = 0; i < plain.size(); i += 7) {
    const size_t count = plain.size() - i < 7 ? plain.size() - i : 7;
    text += Unpack(&plain[i], count);
  }
  return text;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Decode(bytes);
}

void Append(std::vector<BYTE>& file, const BYTE header[7], const std::string& text) {
  if (file.empty()) file.assign(header, header + 7);
  // Needs at least a complete header here. A size of 17 gives 17 - 10 % 7 = 14, so the last three
  // bytes are reopened.
  const size_t whole = file.size() - (file.size() - 7) % 7;
  std::string chars;
  if (whole != file.size()) {
    BYTE plain[7] = {};
    for (size_t i = whole; i < file.size(); ++i) plain[i - whole] = static_cast<BYTE>(file[i] ^ KeyAt(file, i));
    chars = Unpack(plain, file.size() - whole);
    file.resize(whole);
  }
  chars += text;
  for (size_t i = 0; i < chars.size(); i += 8) {
    unsigned long long v = 0;
    for (size_t k = 0; k < 8 && i + k < chars.size(); ++k)
      v += static_cast<unsigned long long>(static_cast<BYTE>(chars[i + k]) % 128) << (7 * k);
    // High zero bytes are left out, so three characters (21 bits) take three bytes. Seven
    // characters fill all seven bytes only if the last is 0x40 or above; the next append then
    // starts a new group.
    int used = 0;
    for (int j = 0; j < 7; ++j)
      if ((v >> (8 * j)) % 256 != 0) used = j + 1;
    for (int j = 0; j < used; ++j) {
      const size_t offset = file.size();
      file.push_back(0);
      file[offset] = static_cast<BYTE>(((v >> (8 * j)) % 256) ^ KeyAt(file, offset));
    }
  }
}

}  // namespace elg
