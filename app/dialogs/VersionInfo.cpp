#include "app/dialogs/VersionInfo.h"

#include <cstring>

#include "platform/resources/Resources.h"

namespace {

void PutWord(std::vector<BYTE>& out, WORD v) {
  out.push_back(static_cast<BYTE>(v));
  out.push_back(static_cast<BYTE>(v >> 8));
}
void PutDword(std::vector<BYTE>& out, DWORD v) {
  PutWord(out, static_cast<WORD>(v));
  PutWord(out, static_cast<WORD>(v >> 16));
}
DWORD GetDword(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
         static_cast<DWORD>(p[3]) << 24;
}

constexpr DWORD kFixedInfoSignature = 0xFEEF04BD;
constexpr size_t kFixedInfoSize = 52;
// Where the fixed information starts: after the 6-byte header and the key,
// on the next 4-byte boundary.
constexpr size_t kFixedInfoOffset = 40;

}  // namespace

std::vector<BYTE> BuildVersionResource(WORD major, WORD minor, WORD third, WORD build) {
  std::vector<BYTE> out;
  const size_t total = kFixedInfoOffset + kFixedInfoSize;
  PutWord(out, static_cast<WORD>(total));
  PutWord(out, static_cast<WORD>(kFixedInfoSize));  // the value's length
  PutWord(out, 0);                                  // binary value
  for (const char* k = "VS_VERSION_INFO";; ++k) {
    PutWord(out, static_cast<WORD>(static_cast<unsigned char>(*k)));
    if (!*k) break;
  }
  while (out.size() < kFixedInfoOffset) out.push_back(0);
  PutDword(out, kFixedInfoSignature);
  PutDword(out, 0x00010000);  // structure version 1.0
  PutDword(out, static_cast<DWORD>(major) << 16 | minor);
  PutDword(out, static_cast<DWORD>(third) << 16 | build);
  PutDword(out, static_cast<DWORD>(major) << 16 | minor);  // the product version is the file's
  PutDword(out, static_cast<DWORD>(third) << 16 | build);
  PutDword(out, 0x3F);        // flags mask
  PutDword(out, 0);           // flags
  PutDword(out, 0x00040004);  // 32-bit program for the windowing system
  PutDword(out, 1);           // an application
  PutDword(out, 0);           // no sub-type
  PutDword(out, 0);           // no date
  PutDword(out, 0);
  return out;
}

void AddVersionResource(WORD major, WORD minor, WORD third, WORD build) {
  AddBinaryResource(kVersionResourceType, kVersionResourceId,
                    BuildVersionResource(major, minor, third, build));
}

CVersionInfo::CVersionInfo() {
  HINSTANCE module = AfxGetResourceHandle();
  HRSRC found = FindResourceOf(module, kVersionResourceId, kVersionResourceType);
  if (!found) return;
  HGLOBAL loaded = LoadResource(module, found);
  if (!loaded) return;
  const auto* data = static_cast<const BYTE*>(LockResource(loaded));
  const DWORD size = SizeofResource(module, found);
  if (!data || size < 6) return;
  const WORD valueLength = static_cast<WORD>(data[2] | data[3] << 8);
  if (valueLength == 0) return;
  // The fixed information follows the key on a 4-byte boundary of the
  // resource: 36 bytes in, moved on while bit 2 of the offset is set (40).
  // Counted from the resource's start, not from its address in memory, so
  // where the bytes happen to lie does not move the fields.
  size_t offset = 36;
  while ((offset & 4) != 0) ++offset;
  // The file version lies 8 bytes into the fixed information; a resource
  // too short to hold it is not read past its end.
  if (offset + 16 > size) return;
  const DWORD high = GetDword(data + offset + 8);
  const DWORD low = GetDword(data + offset + 12);
  m_nMajor = high >> 16;
  m_nMinor = high & 0xFFFF;
  m_nThird = low >> 16;
  m_nBuild = low & 0xFFFF;
  m_bValid = true;
}
