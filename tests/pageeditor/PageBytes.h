// A small writer of page-file bytes for fixtures, written from the record
// tables (big-endian numbers, 32-byte head, version-1 body, version-2 blocks)
// and independent of the editor's own writer.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace pagebytes {

using Bytes = std::vector<std::uint8_t>;

inline void U8(Bytes& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v));
}
inline void U16(Bytes& b, unsigned v) {
  U8(b, (v >> 8) & 0xFF);
  U8(b, v & 0xFF);
}
inline void U24(Bytes& b, unsigned v) {
  U8(b, (v >> 16) & 0xFF);
  U16(b, v & 0xFFFF);
}
inline void U32(Bytes& b, std::uint32_t v) {
  U16(b, v >> 16);
  U16(b, v & 0xFFFF);
}
inline void Raw(Bytes& b, std::initializer_list<unsigned> v) {
  for (unsigned x : v) U8(b, x);
}
// Text in a fixed field, NUL-padded.
inline void Field(Bytes& b, const std::string& s, size_t width) {
  for (size_t i = 0; i < width; ++i) U8(b, i < s.size() ? static_cast<unsigned char>(s[i]) : 0);
}
inline void Append(Bytes& b, const Bytes& more) {
  b.insert(b.end(), more.begin(), more.end());
}

struct Head {
  std::string tag = "<butt>";
  unsigned id = 1;
  unsigned x = 10, y = 20, w = 80, h = 25;
  std::uint32_t attributes = 0;
  std::uint32_t style = 0xE0;
  unsigned gotoCode = 0xFFFF;
  unsigned binding = 255;
  unsigned optionBits = 0;
};

// The 32-byte head with the record length given.
inline Bytes HeadBytes(const Head& h, unsigned length) {
  Bytes b;
  Field(b, h.tag, 8);
  U16(b, h.id);
  U16(b, length);
  U16(b, h.x);
  U16(b, h.y);
  U16(b, h.w);
  U16(b, h.h);
  U32(b, h.attributes);
  U32(b, h.style);
  U16(b, h.gotoCode);
  U8(b, h.binding);
  U8(b, h.optionBits);
  return b;
}

// A version-1 record: head, backdrop name[14], title[80], function number,
// 32-byte function data image.
inline Bytes V1Record(const Head& h, const std::string& backdrop, const std::string& title, unsigned function,
                      const Bytes& image32) {
  Bytes b = HeadBytes(h, 160);
  Field(b, backdrop, 14);
  Field(b, title, 80);
  U16(b, function);
  Bytes image = image32;
  image.resize(32, 0);
  Append(b, image);
  return b;
}

// A block: length (head included), type, payload.
inline Bytes Block(unsigned type, const Bytes& payload) {
  Bytes b;
  U16(b, static_cast<unsigned>(payload.size() + 4));
  U16(b, type);
  Append(b, payload);
  return b;
}

// Title or highlighted title: text, NUL, font id, pad to even.
inline Bytes TextBlock(unsigned type, const std::string& text, unsigned fontId) {
  Bytes p;
  for (char c : text) U8(p, static_cast<unsigned char>(c));
  U8(p, 0);
  U8(p, fontId);
  if ((p.size() + 4) % 2) U8(p, 0);
  return Block(type, p);
}

inline Bytes BackdropBlock(const std::string& name, unsigned x, unsigned y) {
  Bytes p;
  Field(p, name, 12);
  U16(p, x);
  U16(p, y);
  return Block(3, p);
}

// The 20-byte head: base link area, area, channel, join, fade, spare, words.
struct Head20 {
  unsigned baseLinkArea = 0xFFFF, area = 1, channel = 0, join = 255, fade = 200, spare = 0;
  unsigned words[4] = {0x9C00, 0x9C00, 0x9C00, 0x9C00};
};
inline Bytes Head20Bytes(const Head20& h) {
  Bytes b;
  U16(b, h.baseLinkArea);
  U16(b, h.area);
  U16(b, h.channel);
  U8(b, h.join);
  U24(b, h.fade);
  U16(b, h.spare);
  for (unsigned w : h.words) U16(b, w);
  return b;
}

// An action block: code, two image bytes, payload.
inline Bytes ActionBlock(unsigned type, unsigned code, const Bytes& payload, unsigned b6 = 0,
                         unsigned b7 = 0) {
  Bytes p;
  U16(p, code);
  U8(p, b6);
  U8(p, b7);
  Append(p, payload);
  return Block(type, p);
}

// A version-2 record: head, block count, blocks.
inline Bytes V2Record(const Head& h, const std::vector<Bytes>& blocks) {
  size_t length = 34;
  for (const Bytes& b : blocks) length += b.size();
  Bytes r = HeadBytes(h, static_cast<unsigned>(length));
  U16(r, static_cast<unsigned>(blocks.size()));
  for (const Bytes& b : blocks) Append(r, b);
  return r;
}

// The page record as a new page has it.
inline Bytes NewPageRecord() {
  Head h;
  h.tag = "<page>";
  h.id = 0;
  h.x = 10;
  h.y = 10;
  h.w = 100;
  h.h = 45;
  h.style = 0;
  return V1Record(h, "", "", 0, Bytes(32, 0));
}

inline Bytes Page(const std::vector<Bytes>& records) {
  Bytes b;
  for (const Bytes& r : records) Append(b, r);
  return b;
}

}  // namespace pagebytes
