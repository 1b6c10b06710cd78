/*
 * Turns one record of a touch-panel page between its big-endian bytes and the fields of an object.
 * Reading walks the length words to the record, clears the object, loads the head and then either
 * a fixed version-1 body or a list of version-2 blocks, and finally decodes function-specific
 * objects. Storing runs the other way: encode, choose the record form, build the new bytes and
 * splice them into a copy of the page. The 32-byte m_image is the shared middle ground, since both
 * body forms and the decoded area link and one touch objects work through it.
 */
#include "pageeditor/TPPageOb.h"

#include <algorithm>
#include <cstring>

#include "pageeditor/V2WidgetSupport.h"
#include "project/ByteOrder.h"
#include "project/FFile.h"

namespace {

// Ties a record tag to its object kind and display name. Both forms of a widget share a kind, so
// the kind alone does not tell the record form.
struct TagEntry {
  const char* tag;
  int kind;
  const char* name;
};
// In the order in which tags are compared.
const TagEntry kTags[] = {
    {"<page>", kKindPage, "Page"},     {"<head>", kKindHeading, "Heading"}, {"<butt>", kKindButton, "Button"},
    {"<but2>", kKindButton, "Button"}, {"<slid>", kKindSlider, "Slider"},   {"<sld2>", kKindSlider, "Slider"},
    {"<keyp>", kKindKeypad, "Keypad"}, {"<text>", kKindText, "Text"},       {"<txt2>", kKindText, "Text"},
    {"<spn2>", kKindOther, "Spin"},
};

// Version-2 tags and their version-1 forms.
const char* const kV1Forms[][2] = {{"<sld2>", "<slid>"}, {"<but2>", "<butt>"}, {"<txt2>", "<text>"}};

// Indexed by function number, so the order must follow the kFunc constants and the table must
// reach kFuncSlider, the bound that GetFunctionName checks.
const char* const kFunctionNames[] = {"No function", "Preset",    "Channel level", "Varnet message",
                                      "Task",        "Event",     "Log off",       "Utils",
                                      "Goto page",   "Area link", "One touch",     "Slider"};

// The eight tag bytes carry no terminator, hence the nine-byte copy. The whole string is compared,
// so any non-zero byte after the '>' makes the tag unknown and gives null.
const TagEntry* FindTag(const char* tag8) {
  char tag[9] = {};
  std::memcpy(tag, tag8, 8);
  for (const TagEntry& e : kTags) {
    if (std::strcmp(tag, e.tag) == 0) return &e;
  }
  return nullptr;
}

// Functions whose data lives in the two actions.
bool IsActionFunction(int f) {
  // Utils, goto page, area link and one touch fall outside this test; for them Decode resets both
  // actions.
  return (f >= kFuncPreset && f <= kFuncLogOff) || f == kFuncSlider;
}

// Takes an offset and not a pointer, because the vector may move its storage whenever a block is
// added.
void Put16(std::vector<BYTE>& out, size_t at, unsigned v) {
  WriteU16BE(out.data() + at, v);
}

// Appends a block head of the given length and type and returns its offset.
size_t AddBlock(std::vector<BYTE>& out, unsigned length, unsigned type) {
  // The length counts the four head bytes. The block is zero-filled, so bytes a writer skips go
  // out as 0. The returned offset stays good after later blocks are added, but a pointer made from
  // it may not.
  const size_t at = out.size();
  out.resize(at + length, 0);
  Put16(out, at, length);
  Put16(out, at + 2, type);
  return at;
}

}  // namespace

// Reaches record n by adding up the length words of the records before it. With two records of 160
// bytes, n = 1 gives offset 160 and n = 2 gives PastEnd. For n = 0 or below no step is taken and
// offset 0 is found, with nothing checked about the record there; callers must test the head
// themselves.
PageWalkResult FindPageRecord(const BYTE* data, unsigned length, int n, unsigned* offset) {
  if (n > kPageMaxIndex) return PageWalkResult::NoRecord;
  if (!data || length == 0) return PageWalkResult::PastEnd;
  unsigned pos = 0;
  unsigned long total = 0;
  for (int i = 0; i < n; ++i) {
    // The whole head must lie inside the data before its length word at offset 10 is read.
    if (static_cast<unsigned long>(pos) + kPageHeadSize32 > length) return PageWalkResult::PastEnd;
    const unsigned recordLength = ReadU16BE(data + pos + 10);
    // A length below the head cannot be a record: the walk cannot step over it.
    if (recordLength < kPageHeadSize32) return PageWalkResult::PastEnd;
    total += recordLength;
    // Equality counts as past the end too: a record that ends exactly where the data ends has no
    // successor.
    if (static_cast<unsigned long>(pos) + recordLength >= length) return PageWalkResult::PastEnd;
    pos += recordLength;
    if (total > kPageMaxSize) return PageWalkResult::TooLong;
  }
  // The offset is set on success only, so callers must look at the result first.
  if (offset) *offset = pos;
  return PageWalkResult::Found;
}

CTPPageOb::CTPPageOb() {
  Clear();
}

// Sets the defaults that hold for whatever a record leaves out. The owner identity is not touched,
// so a re-read object keeps the device that decides its record form.
void CTPPageOb::Clear() {
  static_cast<CPortParams&>(*this) = CPortParams();
  std::memset(m_tag, 0, sizeof m_tag);
  m_objectId = m_recordLength = 0;
  m_x = m_y = m_width = m_height = 0;
  m_attributes = m_style = 0;
  m_gotoCode = 0xFFFF;
  m_binding = 255;
  m_optionBits = 0;
  std::memset(m_title, 0, sizeof m_title);
  std::memset(m_highlighted, 0, sizeof m_highlighted);
  m_hasHighlighted = false;
  m_function = 0;
  // A function number that comes from reading does not count as chosen; this lets BuildRecord tell
  // a plain 0 from one set through SetFunctionNumber.
  m_functionChosen = false;
  std::memset(m_image, 0, sizeof m_image);
  m_areaLink.Reset();
  m_oneTouch.Reset();
  m_actions[0].m_second = false;
  m_actions[0].Reset();
  m_actions[1].m_second = true;
  m_actions[1].Reset();
  m_special = CTPSpecialTarget();
  m_backdrop[0] = Backdrop();
  m_backdrop[1] = Backdrop();
  m_threeValues[0] = 0;
  m_threeValues[1] = 255;
  m_threeValues[2] = 1;
}

// ---- reading ----

bool CTPPageOb::Attach(const CFFile* pageFile, int n) {
  if (!pageFile || n > kPageMaxIndex) return false;
  const BYTE* data = nullptr;
  const unsigned length = pageFile->GetData(&data);
  unsigned offset = 0;
  // Tested before SetOwner so that a failed attach leaves the owner and the fields as they were.
  // ReadRecord tests again because AttachData reaches it without this check.
  if (FindPageRecord(data, length, n, &offset) != PageWalkResult::Found ||
      !IsReadableRecord(data + offset, length - offset))
    return false;
  // The owner's identity decides the record form when the object is stored.
  SetOwner(pageFile->DeviceInfo());
  return ReadRecord(data + offset, length - offset);
}

// Works on a copy of the file data, so the file is written only after the record has been replaced
// successfully.
bool CTPPageOb::Store(CFFile* pageFile, int n) {
  if (!pageFile || n > kPageMaxIndex) return false;
  std::vector<BYTE> page = pageFile->Data();
  if (!StoreData(page, n)) return false;
  return pageFile->SetData(page.data(), static_cast<DWORD>(page.size()));
}

// Reads from plain bytes and sets no owner; a later store judges version-2 support by the identity
// the object already has.
bool CTPPageOb::AttachData(const BYTE* data, unsigned length, int n) {
  unsigned offset = 0;
  if (!data || FindPageRecord(data, length, n, &offset) != PageWalkResult::Found) return false;
  return ReadRecord(data + offset, length - offset);
}

bool CTPPageOb::IsReadableRecord(const BYTE* rec, unsigned available) {
  if (!rec || available < kPageHeadSize32 || rec[0] != '<') return false;
  const unsigned recordLength = ReadU16BE(rec + 10);
  // A record that is not whole inside the data is unreadable; its bytes stay.
  if (recordLength > available) return false;
  // The fifth tag byte marks version 2, as in "<but2>" against "<butt>". Such a record must at
  // least reach its first block, so that the block count at offset 32 can be read.
  if (rec[4] == '2') return recordLength >= kPageV2BodyStart;
  // A version-1 body is read from its fixed offsets whatever the length word
  // says, so those 160 bytes must be there; a length below the head cannot be
  // stored back in place.
  return recordLength >= kPageHeadSize32 && available >= kPageV1RecordSize;
}

bool CTPPageOb::ReadRecord(const BYTE* rec, unsigned available) {
  if (!IsReadableRecord(rec, available)) return false;
  const unsigned recordLength = ReadU16BE(rec + 10);
  const bool v2 = rec[4] == '2';

  // Without this, a block missing from the new record would leave the value of the record read
  // before.
  Clear();
  std::memcpy(m_tag, rec, 8);
  m_objectId = ReadU16BE(rec + 8);
  m_recordLength = static_cast<WORD>(recordLength);
  m_x = ReadU16BE(rec + 12);
  m_y = ReadU16BE(rec + 14);
  m_width = ReadU16BE(rec + 16);
  m_height = ReadU16BE(rec + 18);
  m_attributes = ReadU32BE(rec + 20);
  m_style = ReadU32BE(rec + 24);
  m_gotoCode = ReadU16BE(rec + 28);
  m_binding = rec[30];
  m_optionBits = rec[31];
  if (v2)
    ReadV2Body(rec, recordLength);
  else
    ReadV1Body(rec);
  // Must come last: it needs the function number, image, option bits and attributes, all of which
  // the body may have changed.
  Decode();
  return true;
}

// The body has fixed places: backdrop name at 32, title at 46, function at 126 and the image from
// 128 to the end at 160. It has one backdrop and no highlighted title.
void CTPPageOb::ReadV1Body(const BYTE* rec) {
  std::memcpy(m_backdrop[0].name, rec + 32, 14);
  std::memcpy(m_title, rec + 46, kTitleChars);
  m_function = ReadU16BE(rec + 126);
  std::memcpy(m_image, rec + 128, 32);
  // Version 1 keeps only the high byte of the first port word: an image byte of 0x12 becomes
  // 0x1200. WriteV1 puts that high byte back.
  SetWord(static_cast<WORD>(m_image[0] << 8), 0);
}

// Steps through the counted blocks, each a length word, a type word and a payload. There is no
// function word in this form; the function comes from the first-action block. Damage ends the walk
// early, and what was read up to then stays.
void CTPPageOb::ReadV2Body(const BYTE* rec, unsigned recordLength) {
  const unsigned count = ReadU16BE(rec + 32);
  unsigned pos = kPageV2BodyStart;
  int backdrops = 0;
  bool highlighted = false;
  for (unsigned i = 0; i < count; ++i) {
    if (pos + 4 > recordLength) break;
    const unsigned blockLength = ReadU16BE(rec + pos);
    const unsigned type = ReadU16BE(rec + pos + 2);
    // A block that runs past the record ends the walk. One shorter than its
    // head carries nothing after it; the walk steps on by its length.
    if (pos + blockLength > recordLength) break;
    const BYTE* block = rec + pos;
    const BYTE* payload = block + 4;
    // Guards the unsigned subtraction: a block length of 3 gives a payload of 0 bytes and not a
    // huge number.
    const unsigned size = blockLength > 4 ? blockLength - 4 : 0;
    switch (type) {
      case kBlockTitle:
        ReadTextBlock(payload, size, false);
        break;
      case kBlockHighlightedTitle:
        ReadTextBlock(payload, size, true);
        highlighted = true;
        break;
      case kBlockBackdrop:
        // 20 is the 4-byte head, 12 name bytes and two offset words. The first such block fills
        // slot 0 and later ones slot 1, where the last one wins.
        if (blockLength == 20) {
          Backdrop& b = m_backdrop[backdrops == 0 ? 0 : 1];
          std::memset(b.name, 0, sizeof b.name);
          std::memcpy(b.name, payload, 12);
          b.x = ReadU16BE(payload + 12);
          b.y = ReadU16BE(payload + 14);
          ++backdrops;
        }
        break;
      case kBlockFirstAction:
      case kBlockSecondAction:
        ReadActionBlock(block, blockLength, static_cast<int>(type));
        break;
      case kBlockParameters:
        if (size >= kPageHeadSize) ReadParameterHead(payload);
        break;
      case kBlockSpecialTarget:
        if (size >= 2) {
          m_special.code = ReadU16BE(payload);
          // Codes without values have a payload of just the code word; the other seven fields need
          // 13 bytes and otherwise keep their defaults.
          if (m_special.HasValues() && size >= 13) {
            m_special.mode = ReadU16BE(payload + 2);
            m_special.area = ReadU16BE(payload + 4);
            m_special.maxArea = ReadU16BE(payload + 6);
            m_special.minArea = ReadU16BE(payload + 8);
            m_special.preset = payload[10];
            m_special.maxPreset = payload[11];
            m_special.minPreset = payload[12];
          }
        }
        break;
      case kBlockThreeValues:
        if (size >= 6) {
          for (int v = 0; v < 3; ++v) m_threeValues[v] = ReadU16BE(payload + 2 * v);
        }
        break;
      default:
        break;
    }
    // A block of length 0 does not move on: every further step would read it again.
    if (blockLength == 0) break;
    pos += blockLength;
  }
  if (!highlighted) {
    std::memset(m_highlighted, 0, sizeof m_highlighted);
    m_hasHighlighted = false;
  }
}

// The payload is the text, a zero byte and then the font id. For 'O', 'N', 0, 5 the text length is
// 2 and the font id is the byte at index 3, which is 5.
void CTPPageOb::ReadTextBlock(const BYTE* payload, unsigned size, bool highlighted) {
  char* text = highlighted ? m_highlighted : m_title;
  std::memset(text, 0, kTitleChars + 1);
  unsigned length = 0;
  while (length < static_cast<unsigned>(kTitleChars) && length < size && payload[length] != 0) ++length;
  std::memcpy(text, payload, length);
  // Both titles share this one font byte, so the later block decides. Text that fills its block
  // without a zero byte leaves the font unchanged.
  if (length < size && payload[length] == 0 && length + 1 < size) m_image[19] = payload[length + 1];
  if (highlighted) m_hasHighlighted = true;
}

// Scatters the packed parameter head over the places it has in the version-1 image, so later code
// sees one layout for both forms. Bytes 10 and 11 are skipped. WriteParameterHead is the exact
// inverse; change the two together.
void CTPPageOb::ReadParameterHead(const BYTE* h) {
  std::memcpy(m_image + 12, h + 0, 2);
  std::memcpy(m_image + 14, h + 2, 2);
  std::memcpy(m_image + 28, h + 4, 2);
  m_image[10] = h[6];
  std::memcpy(m_image + 16, h + 7, 3);
  for (int i = 0; i < CPortParams::kCount; ++i) SetWord(ReadU16BE(h + 12 + 2 * i), i);
}

// An action block has eight bytes before its data: length, type, function code and two bytes kept
// in the image. The code is stored before the data size is checked, so a block that is too short
// gives its function with the values it had before, after a Clear the defaults.
void CTPPageOb::ReadActionBlock(const BYTE* block, unsigned blockLength, int type) {
  if (blockLength < 8) return;
  const int code = ReadU16BE(block + 4);
  // Area link and one touch exist once per object, so they are accepted only in the first-action
  // block.
  if ((code == kFuncAreaLink || code == kFuncOneTouch) && type != kBlockFirstAction) return;
  m_image[3] = block[6];
  m_image[4] = block[7];
  CTPPageObFunc& action = m_actions[type == kBlockSecondAction ? 1 : 0];
  action.m_code = code;
  const BYTE* p = block + 8;
  const unsigned size = blockLength - 8;
  switch (code) {
    case kFuncPreset:
      if (size >= kPageHeadSize + 2) {
        action.ReadActionHead(p);
        action.m_preset = ReadU16BE(p + 20);
      }
      break;
    case kFuncChannelLevel:
      if (size >= kPageHeadSize + 1) {
        action.ReadActionHead(p);
        action.m_level = p[20];
      }
      break;
    case kFuncMessage:
      if (size >= 8) {
        for (int i = 0; i < CPortParams::kCount; ++i) action.m_params.SetWord(ReadU16BE(p + 2 * i), i);
        // A message that does not fit its block reads as the default one.
        if (!action.SetMessage(p + 8, size - 8)) action.SetDefaultMessage();
      }
      break;
    case kFuncTask:
      if (size >= 8) {
        action.m_taskNumberMinus1 = ReadU16BE(p);
        action.m_taskFunction = ReadU16BE(p + 2);
        action.m_taskWords[0] = ReadU16BE(p + 4);
        action.m_taskWords[1] = ReadU16BE(p + 6);
      }
      break;
    case kFuncEvent:
      if (size >= 8) {
        action.m_eventNumber = ReadU16BE(p);
        action.m_eventFunction = ReadU16BE(p + 2);
        action.m_eventWords[0] = ReadU16BE(p + 4);
        action.m_eventWords[1] = ReadU16BE(p + 6);
      }
      break;
    case kFuncLogOff:
      if (size >= 2) action.m_logOffWord = ReadU16BE(p);
      break;
    case kFuncGotoPage:
      if (size >= kPageHeadSize + 2) {
        ReadParameterHead(p);
        m_gotoCode = ReadU16BE(p + 20);
      }
      break;
    case kFuncAreaLink:
      if (size >= kPageHeadSize + 6) {
        ReadParameterHead(p);
        // The flag bits move to other places in the option byte: 0x80, 0x40, 0x20 and 0x10 become
        // 0x02, 0x01, 0x04 and 0x08. Flags of 0xA0 therefore give option bits of 0x06, and WriteV2
        // turns them back.
        const BYTE flags = p[20];
        BYTE bits = 0;
        if (flags & 0x80) bits |= 0x02;
        if (flags & 0x40) bits |= 0x01;
        if (flags & 0x20) bits |= 0x04;
        if (flags & 0x10) bits |= 0x08;
        m_optionBits = bits;
        std::memcpy(m_image + 24, p + 22, 4);
      }
      break;
    case kFuncOneTouch:
      if (size >= kPageHeadSize + 10) {
        ReadParameterHead(p);
        // The top three bits hold a number, of which 1 and 2 have an option bit; the next two are
        // plain flags. For 0x58 the number is 2, giving 0x20, and the flags add 0x80 and 0x40, so
        // the option bits are 0xE0.
        const BYTE flags = p[20];
        BYTE bits = 0;
        switch (flags >> 5) {
          case 1:
            bits = 0x10;
            break;
          case 2:
            bits = 0x20;
            break;
          default:
            bits = 0x00;
            break;
        }
        if (flags & 0x10) bits |= 0x80;
        if (flags & 0x08) bits |= 0x40;
        m_optionBits = bits;
        std::memcpy(m_image + 30, p + 23, 2);
        m_image[11] = p[25];
        std::memcpy(m_image + 20, p + 26, 2);
        std::memcpy(m_image + 22, p + 28, 2);
      }
      break;
    case kFuncSlider:
      if (size >= kPageHeadSize + 2) {
        action.ReadActionHead(p);
        action.m_sliderMinLevel = p[20];
        action.m_sliderMaxLevel = p[21];
      }
      break;
    default:
      break;
  }
  // Only the first action names the object's function. Codes between kFuncLogOff and kFuncAreaLink
  // are left out, so a goto-page block fills the goto code but leaves the function number alone.
  if (type == kBlockFirstAction &&
      ((code >= kFuncPreset && code <= kFuncLogOff) || (code >= kFuncAreaLink && code <= kFuncSlider)))
    m_function = static_cast<WORD>(code);
}

// Fills the object that belongs to the current function and resets the others, so that no settings
// of another function linger after a read.
void CTPPageOb::Decode() {
  if (m_function == kFuncOneTouch)
    m_oneTouch.Decode(m_image, m_optionBits, *this);
  else
    m_oneTouch.Reset();
  if (m_function == kFuncAreaLink)
    m_areaLink.Decode(m_image, m_optionBits, m_attributes, *this);
  else
    m_areaLink.Reset();
  if (IsActionFunction(m_function)) {
    // Attribute bit 0x08 is held once in the record but copied to both actions; Encode joins the
    // copies again.
    const bool toggle = (m_attributes & 0x08u) != 0;
    m_actions[0].m_toggle = toggle;
    m_actions[1].m_toggle = toggle;
  } else {
    m_actions[0].Reset();
    m_actions[1].Reset();
  }
}

// ---- writing ----

void CTPPageOb::Encode() {
  // The reverse of Decode: the current function's object goes back into the shared image, bits and
  // attributes before any bytes are written.
  if (m_function == kFuncOneTouch) m_oneTouch.Encode(m_image, m_optionBits, m_attributes, *this);
  if (m_function == kFuncAreaLink) m_areaLink.Encode(m_image, m_optionBits, m_attributes, *this);
  if (IsActionFunction(m_function)) {
    // The log-off function has no option bits of its own to clear.
    if (m_function != kFuncLogOff) m_optionBits = 0;
    // If the second action is written, its toggle wins over that of the first. First off and
    // second on therefore sets bit 0x08.
    bool toggle = m_actions[0].m_toggle;
    if (m_actions[1].IsWritten()) toggle = m_actions[1].m_toggle;
    m_attributes = toggle ? (m_attributes | 0x08u) : (m_attributes & ~0x08u);
  }
}

bool CTPPageOb::OwnerSupportsV2() const {
  return OwnerSupportsV2Widgets(m_identity);
}

// Decides the form from function, tag and owner. A "<but2>" preset button goes out as "<butt>"
// when the owner lacks version-2 support, while a "<butt>" with an area link becomes "<but2>".
bool CTPPageOb::ChooseV2() const {
  // Area link, one touch and slider buttons need blocks, so this comes before the tag and owner
  // tests and overrides both.
  if (m_function > kFuncGotoPage && GetKind() == kKindButton) return true;
  if (!IsV2Tag()) return false;
  for (const auto& form : kV1Forms) {
    if (std::memcmp(m_tag, form[0], 6) == 0) return OwnerSupportsV2();
  }
  return true;  // a version-2 tag without a version-1 form
}

// Finds the function code in the first-action block of an old version-2 record, using the same
// walk and code ranges as reading. Returns 0 for a version-1 record, a damaged one or a code that
// does not name a function.
int CTPPageOb::RestorableFunction(const BYTE* rec, unsigned length) {
  if (!rec || length < kPageV2BodyStart || rec[4] != '2') return 0;
  const unsigned recordLength = std::min<unsigned>(length, ReadU16BE(rec + 10));
  const unsigned count = recordLength >= kPageV2BodyStart ? ReadU16BE(rec + 32) : 0;
  unsigned pos = kPageV2BodyStart;
  for (unsigned i = 0; i < count; ++i) {
    if (pos + 4 > recordLength) break;
    const unsigned blockLength = ReadU16BE(rec + pos);
    if (pos + blockLength > recordLength) break;
    if (ReadU16BE(rec + pos + 2) == kBlockFirstAction) {
      // Four head bytes and the code word must be present.
      if (blockLength < 6) return 0;
      const int code = ReadU16BE(rec + pos + 4);
      return ((code >= kFuncPreset && code <= kFuncLogOff) || (code >= kFuncAreaLink && code <= kFuncSlider))
                 ? code
                 : 0;
    }
    if (blockLength == 0) break;
    pos += blockLength;
  }
  return 0;
}

void CTPPageOb::BuildRecord(std::vector<BYTE>& out, const BYTE* oldRecord, unsigned oldLength) {
  // A version-2 object whose function is 0 without having been set so takes the function back from
  // the bytes it replaces. This must happen before Encode and ChooseV2, since both depend on
  // m_function.
  if (m_function == 0 && IsV2Tag() && !m_functionChosen) {
    if (const int restored = RestorableFunction(oldRecord, oldLength))
      m_function = static_cast<WORD>(restored);
  }
  Encode();
  const size_t start = out.size();
  out.resize(start + kPageHeadSize32, 0);
  // This pointer must not be used after WriteV1 or WriteV2 is called, as both resize the vector.
  // The length word and byte 31 are left for them to fill.
  BYTE* h = out.data() + start;
  std::memcpy(h, m_tag, 8);
  WriteU16BE(h + 8, m_objectId);
  WriteU16BE(h + 12, m_x);
  WriteU16BE(h + 14, m_y);
  WriteU16BE(h + 16, m_width);
  WriteU16BE(h + 18, m_height);
  WriteU32BE(h + 20, m_attributes);
  WriteU32BE(h + 24, m_style);
  WriteU16BE(h + 28, m_gotoCode);
  h[30] = m_binding;
  if (ChooseV2())
    WriteV2(out, start);
  else
    WriteV1(out, start);
}

// Turns the tag back to its version-1 form in the object as well as in the bytes, so the object
// matches what was stored.
void CTPPageOb::WriteV1(std::vector<BYTE>& out, size_t start) {
  for (const auto& form : kV1Forms) {
    if (std::memcmp(m_tag, form[0], 6) == 0) std::memcpy(m_tag, form[1], 6);
  }
  out.resize(start + kPageV1RecordSize, 0);
  BYTE* r = out.data() + start;
  std::memcpy(r, m_tag, 6);
  WriteU16BE(r + 10, kPageV1RecordSize);
  r[31] = m_optionBits;
  std::memcpy(r + 32, m_backdrop[0].name, 14);
  std::memcpy(r + 46, m_title, kTitleChars);
  WriteU16BE(r + 126, m_function);
  std::memcpy(r + 128, m_image, 32);
  // Overwrites the first image byte with the high byte of port word 0: 0x1234 is stored as 0x12
  // and reads back as 0x1200.
  r[128] = HIBYTE(GetWord(0));
  m_recordLength = kPageV1RecordSize;
}

void CTPPageOb::WriteParameterHead(BYTE* h) const {
  std::memcpy(h + 0, m_image + 12, 2);
  std::memcpy(h + 2, m_image + 14, 2);
  std::memcpy(h + 4, m_image + 28, 2);
  h[6] = m_image[10];
  std::memcpy(h + 7, m_image + 16, 3);
  h[10] = h[11] = 0;
  for (int i = 0; i < CPortParams::kCount; ++i) WriteU16BE(h + 12 + 2 * i, GetWord(i));
}

namespace {

void WriteTextBlock(std::vector<BYTE>& out, unsigned type, const char* text, BYTE fontId) {
  const unsigned length = static_cast<unsigned>(strnlen(text, CTPPageOb::kTitleChars));
  // Head, text, zero byte and font id, rounded up to an even length. "ON" gives 8 bytes; "OFF"
  // needs 9 and gets 10, with a zero at the end. The font id sits right after the zero byte, where
  // ReadTextBlock looks for it.
  const unsigned blockLength = (4 + length + 2 + 1) & ~1u;
  const size_t at = AddBlock(out, blockLength, type);
  std::memcpy(out.data() + at + 4, text, length);
  out[at + 4 + length + 1] = fontId;
}

void WriteActionBlock(std::vector<BYTE>& out, const CTPPageObFunc& a, unsigned type) {
  // A message whose start byte gives no length goes out as the default one,
  // as it would read back.
  static const BYTE kDefaultMessage[] = {0x1C, 0x01, 0x64, 0x00, 0x00, 0x00, 0xFF};
  const BYTE* message = a.m_message;
  unsigned messageLength = a.m_code == kFuncMessage ? a.GetMessageLength() : 0;
  if (a.m_code == kFuncMessage && messageLength == 0) {
    message = kDefaultMessage;
    messageLength = sizeof kDefaultMessage;
  }
  // Eight bytes are enough for a block with a code and no data, which is what an unlisted code
  // gets. Preset, level and slider add a 20-byte action head and two bytes.
  unsigned length = 8;
  switch (a.m_code) {
    case kFuncPreset:
    case kFuncChannelLevel:
    case kFuncSlider:
      length = 30;
      break;
    case kFuncMessage:
      // 16 covers the block's first eight bytes and the port words; the message follows, padded to
      // an even length. Seven message bytes give 24, as do eight.
      length = (16 + messageLength + 1) & ~1u;
      break;
    case kFuncTask:
    case kFuncEvent:
      length = 16;
      break;
    case kFuncLogOff:
      length = 10;
      break;
    default:
      break;
  }
  const size_t at = AddBlock(out, length, type);
  BYTE* b = out.data() + at;
  WriteU16BE(b + 4, static_cast<unsigned>(a.m_code));
  BYTE* p = b + 8;
  switch (a.m_code) {
    case kFuncPreset:
      a.WriteActionHead(p);
      WriteU16BE(p + 20, a.m_preset);
      break;
    case kFuncChannelLevel:
      a.WriteActionHead(p);
      p[20] = a.m_level;
      break;
    case kFuncSlider:
      a.WriteActionHead(p);
      p[20] = a.m_sliderMinLevel;
      p[21] = a.m_sliderMaxLevel;
      break;
    case kFuncMessage:
      for (int i = 0; i < CPortParams::kCount; ++i) WriteU16BE(p + 2 * i, a.m_params.GetWord(i));
      std::memcpy(p + 8, message, messageLength);
      break;
    case kFuncTask:
      WriteU16BE(p, a.m_taskNumberMinus1);
      WriteU16BE(p + 2, a.m_taskFunction);
      WriteU16BE(p + 4, a.m_taskWords[0]);
      WriteU16BE(p + 6, a.m_taskWords[1]);
      break;
    case kFuncEvent:
      WriteU16BE(p, a.m_eventNumber);
      WriteU16BE(p + 2, a.m_eventFunction);
      WriteU16BE(p + 4, a.m_eventWords[0]);
      WriteU16BE(p + 6, a.m_eventWords[1]);
      break;
    case kFuncLogOff:
      WriteU16BE(p, a.m_logOffWord);
      break;
    default:
      break;
  }
}

}  // namespace

// Appends the blocks after the fixed part and counts them on the way. The title block is written
// even when empty, because it also carries the font id.
void CTPPageOb::WriteV2(std::vector<BYTE>& out, size_t start) {
  m_tag[4] = '2';
  out[start + 4] = '2';
  // Option bits do not travel in the head of this form; area link and one touch carry them as
  // flags in their own block.
  out[start + 31] = 0;
  out.resize(start + kPageV2BodyStart, 0);
  unsigned count = 0;
  WriteTextBlock(out, kBlockTitle, m_title, m_image[19]);
  ++count;
  // The second title is stored only where it can be used: with the toggle attribute or on an area
  // link. In other cases it stays in the object but not in the record.
  if (((m_attributes & 0x08u) || m_function == kFuncAreaLink) && m_hasHighlighted) {
    WriteTextBlock(out, kBlockHighlightedTitle, m_highlighted, m_image[19]);
    ++count;
  }
  for (const Backdrop& b : m_backdrop) {
    if (b.name[0] == 0) continue;
    const size_t at = AddBlock(out, 20, kBlockBackdrop);
    // A 12-character name fills its field without a terminator; the reader copies it into a
    // cleared buffer.
    std::memcpy(out.data() + at + 4, b.name, strnlen(b.name, 12));
    Put16(out, at + 16, static_cast<unsigned>(b.x));
    Put16(out, at + 18, static_cast<unsigned>(b.y));
    ++count;
  }
  if (m_actions[0].IsWritten()) {
    WriteActionBlock(out, m_actions[0], kBlockFirstAction);
    ++count;
  }
  if (m_actions[1].IsWritten()) {
    WriteActionBlock(out, m_actions[1], kBlockSecondAction);
    ++count;
  }
  if (m_function == kFuncAreaLink) {
    // 34 is the eight leading bytes, the 20-byte parameter head, the flag byte, a zero byte and
    // four image bytes.
    const size_t at = AddBlock(out, 34, kBlockFirstAction);
    BYTE* b = out.data() + at;
    WriteU16BE(b + 4, kFuncAreaLink);
    WriteParameterHead(b + 8);
    BYTE flags = 0;
    if (m_optionBits & 0x02) flags |= 0x80;
    if (m_optionBits & 0x01) flags |= 0x40;
    if (m_optionBits & 0x04) flags |= 0x20;
    if (m_optionBits & 0x08) flags |= 0x10;
    b[28] = flags;
    std::memcpy(b + 30, m_image + 24, 4);
    ++count;
  }
  if (m_function == kFuncOneTouch) {
    const size_t at = AddBlock(out, 38, kBlockFirstAction);
    BYTE* b = out.data() + at;
    WriteU16BE(b + 4, kFuncOneTouch);
    b[6] = m_image[3];
    b[7] = m_image[4];
    WriteParameterHead(b + 8);
    // If both option bits are set, 0x20 wins. The layout of this block must match the one touch
    // case in ReadActionBlock.
    const unsigned function = (m_optionBits & 0x20) ? 2 : (m_optionBits & 0x10) ? 1 : 0;
    BYTE flags = static_cast<BYTE>(function << 5);
    if (m_optionBits & 0x80) flags |= 0x10;
    if (m_optionBits & 0x40) flags |= 0x08;
    b[28] = flags;
    std::memcpy(b + 31, m_image + 30, 2);
    b[33] = m_image[11];
    std::memcpy(b + 34, m_image + 20, 2);
    std::memcpy(b + 36, m_image + 22, 2);
    ++count;
  }
  // A code of 0xFFFF means there is no special target, and no block is written.
  if (m_special.code != 0xFFFF) {
    const bool values = m_special.HasValues();
    const size_t at = AddBlock(out, values ? 17 : 6, kBlockSpecialTarget);
    BYTE* b = out.data() + at;
    WriteU16BE(b + 4, m_special.code);
    if (values) {
      WriteU16BE(b + 6, m_special.mode);
      WriteU16BE(b + 8, m_special.area);
      WriteU16BE(b + 10, m_special.maxArea);
      WriteU16BE(b + 12, m_special.minArea);
      b[14] = m_special.preset;
      b[15] = m_special.maxPreset;
      b[16] = m_special.minPreset;
    }
    ++count;
  }
  // Count and length are known only now. They are written through a fresh data pointer, since the
  // added blocks may have moved the bytes.
  const size_t length = out.size() - start;
  WriteU16BE(out.data() + start + 32, count);
  WriteU16BE(out.data() + start + 10, static_cast<unsigned>(length));
  m_recordLength = static_cast<WORD>(length);
}

// Replaces record n and keeps the bytes around it. The page is swapped in as the last step, so a
// refusal leaves it unchanged, although the object itself may already have been altered by
// BuildRecord.
bool CTPPageOb::StoreData(std::vector<BYTE>& page, int n) {
  if (n > kPageMaxIndex || page.size() > kPageMaxSize) return false;
  unsigned offset = 0;
  const unsigned total = static_cast<unsigned>(page.size());
  if (FindPageRecord(page.data(), total, n, &offset) != PageWalkResult::Found) return false;
  const BYTE* old = page.data() + offset;
  if (old[0] != '<' || total - offset < kPageHeadSize32) return false;
  const unsigned oldLength = ReadU16BE(old + 10);
  // Only a record that lies whole inside the data can be replaced.
  if (oldLength < kPageHeadSize32 || oldLength > total - offset) return false;

  std::vector<BYTE> record;
  record.reserve(kPageV1RecordSize);
  // The old bytes still lie inside the page, so the page must not change before this call is done.
  BuildRecord(record, old, oldLength);
  // The new record may differ in length: replacing 160 bytes by 200 in a 500-byte page gives 540,
  // and the size limit applies to that sum.
  const size_t newTotal = total - oldLength + record.size();
  if (newTotal > kPageMaxSize) return false;
  std::vector<BYTE> result;
  result.reserve(newTotal);
  result.insert(result.end(), page.begin(), page.begin() + offset);
  result.insert(result.end(), record.begin(), record.end());
  result.insert(result.end(), page.begin() + offset + oldLength, page.end());
  page.swap(result);
  return true;
}

// Writes a blank record into a buffer that must hold kPageV1RecordSize bytes. A version-2 tag gets
// the same length; its block count is 0, so it reads as a record without blocks. Headings, keypads
// and other kinds are refused before the buffer is touched.
bool CTPPageOb::InitRecord(BYTE* rec, int kind, int objectId) const {
  if (!rec) return false;
  const bool v2 = OwnerSupportsV2();
  const char* tag = nullptr;
  switch (kind) {
    case kKindSlider:
      tag = v2 ? "<sld2>" : "<slid>";
      break;
    case kKindButton:
      tag = v2 ? "<but2>" : "<butt>";
      break;
    case kKindText:
      tag = v2 ? "<txt2>" : "<text>";
      break;
    case kKindPage:
      tag = "<page>";
      break;
    default:
      return false;
  }
  std::memset(rec, 0, kPageV1RecordSize);
  std::memcpy(rec, tag, 6);
  WriteU16BE(rec + 8, static_cast<unsigned>(objectId));
  WriteU16BE(rec + 10, kPageV1RecordSize);
  // A new object starts at 10, 10 with a size of 100 by 45. The goto code and binding below are
  // the same defaults that Clear sets.
  WriteU16BE(rec + 12, 10);
  WriteU16BE(rec + 14, 10);
  WriteU16BE(rec + 16, 100);
  WriteU16BE(rec + 18, 45);
  WriteU16BE(rec + 28, 0xFFFF);
  rec[30] = 255;
  return true;
}

// ---- fields ----

bool CTPPageOb::GetOwnerDevice(int* deviceCode, int* box) const {
  const int code = m_identity.m_nDeviceCode;
  const int b = m_identity.m_nBox;
  // The device code must fit a byte and the box a word; otherwise neither output is changed.
  if (code < 0 || code > 255 || b < 0 || b > 65535) return false;
  if (deviceCode) *deviceCode = code;
  if (box) *box = b;
  return true;
}

// Copies at most eight bytes and zeroes the rest, which FindTag relies on. A null pointer leaves
// an empty tag, whose kind is kKindOther.
void CTPPageOb::SetTag(const char* tag8) {
  std::memset(m_tag, 0, sizeof m_tag);
  if (tag8) std::memcpy(m_tag, tag8, strnlen(tag8, 8));
}

int CTPPageOb::GetKind() const {
  const TagEntry* e = FindTag(m_tag);
  return e ? e->kind : kKindOther;
}

// Unlike GetKind, this tells an unknown tag apart: it returns false, whereas "<spn2>" gives "Spin"
// though both have kind kKindOther.
bool CTPPageOb::GetKindName(CString* out) const {
  const TagEntry* e = FindTag(m_tag);
  if (!e) return false;
  if (out) *out = e->name;
  return true;
}

bool CTPPageOb::GetFunctionName(CString* out, int number) {
  if (number < 0 || number > kFuncSlider) return false;
  if (out) *out = kFunctionNames[number];
  return true;
}

// The record holds a size and not the far corner: left 10 and right 110 give a width of 100.
// Values are cut to 16 bits, so callers must pass ordered corners within that range.
void CTPPageOb::SetRect(int left, int top, int right, int bottom) {
  m_x = static_cast<WORD>(left);
  m_y = static_cast<WORD>(top);
  m_width = static_cast<WORD>(right - left);
  m_height = static_cast<WORD>(bottom - top);
}

bool CTPPageOb::HitRect(int x, int y) const {
  // The right and bottom edges belong to the object: x = 10 with width 100 is hit from 10 up to
  // and including 110.
  return x >= m_x && y >= m_y && x <= m_x + m_width && y <= m_y + m_height;
}

// The toggle bit is passed on to the actions and the area link because Encode takes the bit from
// the actions; setting m_attributes alone would be undone at the next store.
void CTPPageOb::SetAttributes(DWORD attributes) {
  m_attributes = attributes;
  const bool toggle = (attributes & 0x08u) != 0;
  m_actions[0].m_toggle = toggle;
  m_actions[1].m_toggle = toggle;
  m_areaLink.SetToggle(toggle);
}

CString CTPPageOb::GetText() const {
  return CString(m_title, static_cast<int>(strnlen(m_title, kTitleChars)));
}

namespace {
// Refuses overlong text before touching the target, counting carriage returns too. Shorter text is
// cut to keep characters with the carriage returns dropped, so "A\r\nB" becomes "A\nB". As dest
// holds kTitleChars + 1 bytes, keep must not exceed kTitleChars.
bool CopyText(char* dest, const CString& text, int keep) {
  if (text.GetLength() > CTPPageOb::kTextRefuse) return false;
  std::memset(dest, 0, CTPPageOb::kTitleChars + 1);
  int length = 0;
  for (int i = 0; i < text.GetLength() && length < keep; ++i) {
    if (text[i] != '\r') dest[length++] = text[i];
  }
  return true;
}
}  // namespace

bool CTPPageOb::SetText(const CString& text) {
  return CopyText(m_title, text, kTitleKeep);
}

void CTPPageOb::SetHasHighlightedTitle(bool present) {
  m_hasHighlighted = present;
  // Taking the title away also erases its text, so turning it on again starts with an empty one.
  if (!present) std::memset(m_highlighted, 0, sizeof m_highlighted);
}

CString CTPPageOb::GetHighlightedTitle() const {
  return CString(m_highlighted, static_cast<int>(strnlen(m_highlighted, kTitleChars)));
}

bool CTPPageOb::SetHighlightedTitle(const CString& text) {
  if (!CopyText(m_highlighted, text, kHighlightedKeep)) return false;
  // Empty text does not clear the flag: an object can have a highlighted title that is blank.
  // SetHasHighlightedTitle(false) removes it.
  if (m_highlighted[0] != 0) m_hasHighlighted = true;
  return true;
}

bool CTPPageOb::GetLabel(char* buf15, int which) const {
  if (!buf15 || which < 0 || which > 1 || m_tag[0] != '<') return false;
  const char* name = m_backdrop[which].name;
  const size_t length = strnlen(name, 14);
  // The buffer must hold 15 bytes. An empty name still clears it and returns false, while a bad
  // argument or an object without a tag leaves it untouched.
  std::memset(buf15, 0, 15);
  std::memcpy(buf15, name, length);
  return length > 0;
}

bool CTPPageOb::GetLabelOffsets(int* x, int* y, int which) const {
  if (which < 0 || which > 1 || m_tag[0] != '<') return false;
  if (x) *x = m_backdrop[which].x;
  if (y) *y = m_backdrop[which].y;
  return true;
}

bool CTPPageOb::SetLabel(const char* name, bool widget, int which) {
  if (which < 0 || which > 1) return false;
  const char* n = name ? name : "";
  // Looking at 13 characters is enough to tell a name that fits the 12 bytes of a backdrop block
  // from one that is too long.
  const size_t length = strnlen(n, 13);
  if (length > 12) return false;
  Backdrop& b = m_backdrop[which];
  std::memset(b.name, 0, sizeof b.name);
  std::memcpy(b.name, n, length);
  if (widget) b.x = b.y = 1;
  return true;
}

// Marks the number as a deliberate choice, so that a 0 set here is stored as 0 and not replaced by
// the function of the old record.
void CTPPageOb::SetFunctionNumber(int number) {
  m_function = static_cast<WORD>(number);
  m_functionChosen = true;
  if (number == kFuncNone) m_actions[0].Reset();
}

// Replaces only the raw image. The port words and the decoded area link and one touch objects keep
// their values, as Decode is not run here.
void CTPPageOb::SetFunctionData(const BYTE* data32) {
  if (data32) std::memcpy(m_image, data32, 32);
}
