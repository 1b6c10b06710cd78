// Builds project-file records byte by byte, straight from the record tables:
// 32-bit little-endian numbers, archive texts, raw bytes. It shares no code
// with the records it checks, so the two can disagree.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/Archive.h"

class TableWriter {
 public:
  TableWriter& U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) m_bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  TableWriter& I32(std::int32_t v) { return U32(static_cast<std::uint32_t>(v)); }
  TableWriter& Byte(std::uint8_t v) {
    m_bytes.push_back(v);
    return *this;
  }
  TableWriter& Raw(const std::vector<std::uint8_t>& v) {
    m_bytes.insert(m_bytes.end(), v.begin(), v.end());
    return *this;
  }
  TableWriter& Chars(const std::string& s) {
    m_bytes.insert(m_bytes.end(), s.begin(), s.end());
    return *this;
  }
  // A string and its terminating zero.
  TableWriter& CharsZ(const std::string& s) { return Chars(s).Byte(0); }
  TableWriter& Fill(size_t count, std::uint8_t v) {
    m_bytes.insert(m_bytes.end(), count, v);
    return *this;
  }
  // An archive text: one length byte below 255, else 0xFF and 16 bits below
  // 0xFFFE, else 0xFF 0xFFFF and 32 bits; then the characters.
  TableWriter& Text(const std::string& s) {
    if (s.size() < 0xFF) {
      Byte(static_cast<std::uint8_t>(s.size()));
    } else if (s.size() < 0xFFFE) {
      Byte(0xFF).Byte(static_cast<std::uint8_t>(s.size())).Byte(static_cast<std::uint8_t>(s.size() >> 8));
    } else {
      Byte(0xFF).Byte(0xFF).Byte(0xFF).U32(static_cast<std::uint32_t>(s.size()));
    }
    return Chars(s);
  }
  TableWriter& Append(const TableWriter& other) { return Raw(other.m_bytes); }

  const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }
  size_t Size() const { return m_bytes.size(); }

 private:
  std::vector<std::uint8_t> m_bytes;
};

// What our records write, captured through a real archive.
inline std::vector<BYTE> StoreWith(const std::function<void(CArchive&)>& write) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    write(ar);
    ar.Close();
  }
  return file.GetData();
}

// Reads bytes through a real archive; returns true when the whole input was
// consumed without an archive error.
inline bool LoadWith(const std::vector<BYTE>& bytes, const std::function<void(CArchive&)>& read,
                     bool* consumedAll = nullptr) {
  CMemFile file(bytes);
  CArchive ar(&file, CArchive::load);
  try {
    read(ar);
  } catch (const CArchiveException&) {
    return false;
  }
  if (consumedAll) *consumedAll = ar.GetBytesLeft() == 0;
  return true;
}
