/*
 * Edits a page held as a run of variable-length records, record 0 being the page and the later
 * ones its widgets. Getters decode one record into a temporary CTPPageOb through ReadObject.
 * Setters go through Update, which stores the changed record into a copy of the bytes and puts
 * that copy back when all steps have worked. Adding and deleting work on the bytes directly and
 * then renumber, because a widget's number is its position. SetFile has to succeed first; until
 * then the object methods fail or return defaults.
 */
#include "pageeditor/TPPageEd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "project/ByteOrder.h"

namespace {

// Offsets of the readable records, from record 0 on, as far as they read
// (at most 512 of them).
std::vector<unsigned> ReadableRecordOffsets(const BYTE* data, unsigned length) {
  // Each record carries its own length, big-endian, at bytes 10 and 11, and adding it leads to the
  // next record: lengths 64 and 80 give offsets 0 and 64, with the next record sought at 144.
  std::vector<unsigned> offsets;
  unsigned pos = 0;
  unsigned long total = 0;
  for (int i = 0; i < kPageMaxIndex && data; ++i) {
    // The position is tested first, since length - pos would wrap if a record claimed more bytes
    // than are left.
    if (pos >= length || !CTPPageOb::IsReadableRecord(data + pos, length - pos)) break;
    offsets.push_back(pos);
    const unsigned recordLength = ReadU16BE(data + pos + 10);
    total += recordLength;
    // The test comes after the offset was added, so the record that crosses the size limit is
    // still listed and the ones behind it are not.
    if (total > kPageMaxSize) break;
    pos += recordLength;
  }
  return offsets;
}

bool IsPageStart(const BYTE* data, unsigned length) {
  return data && length >= 8 && data[0] == '<' && std::memcmp(data, "<page>", 7) == 0;
}

CString ToCrLf(const CString& text) {
  CString out = text;
  out.Replace("\n", "\r\n");
  return out;
}

}  // namespace

// Returns how many records were numbered, and stops at the first one that does not read; bytes
// from there on are left alone.
int RenumberPageRecords(std::vector<BYTE>& page, const CDeviceInfo& owner) {
  int n = 0;
  for (; n < kPageMaxIndex; ++n) {
    CTPPageOb ob;
    ob.SetOwner(owner);
    // Each round finds its record again from the start of the page, because storing the one before
    // may have changed its length or moved the vector's memory.
    if (!ob.AttachData(page.data(), static_cast<unsigned>(page.size()), n)) break;
    ob.SetObjectId(n);
    if (ob.StoreData(page, n)) continue;
    // A record that cannot be stored again (the page would outgrow its limit)
    // keeps its bytes; its number is still its index.
    unsigned offset = 0;
    if (FindPageRecord(page.data(), static_cast<unsigned>(page.size()), n, &offset) == PageWalkResult::Found)
      WriteU16BE(page.data() + offset + 8, static_cast<unsigned>(n));
  }
  return n;
}

std::vector<BYTE> CTPPageEd::CopyData() const {
  return Data();
}

bool CTPPageEd::SetFile(const CFFile* source) {
  // A failed copy returns before the page number and the attached mark are touched. A name without
  // a page number does not fail the call; the number is then -1.
  if (!source || !CopyFrom(source, true)) return false;
  m_pageNumber = ReadPageNumber(source);
  m_attached = true;
  return true;
}

// Compares device and flash name, not contents, so an edited copy still counts as the same file.
bool CTPPageEd::IsSameFile(const CFFile* other) const {
  if (!other || !m_attached) return false;
  int code = 0, box = 0, otherCode = 0, otherBox = 0;
  if (!GetDevice(&code, &box) || !other->GetDevice(&otherCode, &otherBox)) return false;
  // Zero as device code or box never matches, so two files without a device are not taken for the
  // same even if their names agree.
  if (code != otherCode || box != otherBox || code == 0 || box == 0) return false;
  char name[kFlashNameMax + 1] = {};
  char otherName[kFlashNameMax + 1] = {};
  const int length = GetName(name);
  return length == other->GetName(otherName) &&
         std::memcmp(name, otherName, static_cast<size_t>(length)) == 0;
}

bool CTPPageEd::GetPageDevice(int* deviceCode, int* box) const {
  return m_attached && GetDevice(deviceCode, box);
}

// A name that starts with PAGE0012 gives 12; one that does not start with PAGE and a number gives
// -1.
int CTPPageEd::ReadPageNumber(const CFFile* file) {
  if (!file) return -1;
  char name[kFlashNameMax + 1] = {};
  file->GetName(name);
  int number = 0;
  // The width keeps the number to four characters.
  return std::sscanf(name, "PAGE%04d", &number) == 1 ? number : -1;
}

// Replaces the file's data with a single record, the page itself as record 0, so the new page has
// no widgets.
bool CTPPageEd::InitNewPage(CFFile* file) {
  if (!file) return false;
  BYTE record[kPageV1RecordSize];
  CTPPageOb ob;
  ob.SetOwner(file->DeviceInfo());
  return ob.InitRecord(record, kKindPage, 0) && file->SetData(record, kPageV1RecordSize);
}

// The page record is counted too: a page with three widgets gives 4, and its widgets are numbers 1
// to 3.
int CTPPageEd::GetObjectCount(const CFFile* file) {
  if (!file) return 0;
  const BYTE* data = nullptr;
  const unsigned length = file->GetData(&data);
  if (length == 0 || !IsPageStart(data, length)) return 0;
  const size_t count = ReadableRecordOffsets(data, length).size();
  // A page whose records 0 to 511 all read counts as none.
  return count >= static_cast<size_t>(kPageMaxIndex) ? 0 : static_cast<int>(count);
}

// The common gate of the object methods: no file set, no data or a record that does not read all
// end here with false, and the callers turn that into their own default.
bool CTPPageEd::ReadObject(CTPPageOb& ob, int n) const {
  if (!m_attached) return false;
  const BYTE* data = nullptr;
  const unsigned length = GetData(&data);
  if (length == 0) return false;
  ob.SetOwner(DeviceInfo());
  return ob.AttachData(data, length, n);
}

// The change works on a decoded record and may return false to call the edit off. The store goes
// into a copy of the page, so a record that cannot be stored leaves the file as it was. Record n
// keeps its position, hence nothing is renumbered here.
template <class Change>
bool CTPPageEd::Update(int n, Change change) {
  CTPPageOb ob;
  if (!ReadObject(ob, n) || !change(ob)) return false;
  std::vector<BYTE> page = CopyData();
  if (!ob.StoreData(page, n)) return false;
  return SetData(page.data(), static_cast<DWORD>(page.size()));
}

int CTPPageEd::HitTest(int x, int y, bool fromTop) const {
  if (!m_attached) return -1;
  const int count = GetObjectCount(this);
  CTPPageOb ob;
  if (fromTop) {
    // Where widgets 3 and 5 overlap, this direction gives 5 and the other gives 3. Record 0 is
    // left out of both loops because the page is the fallback below.
    for (int i = count - 1; i > 0 && ReadObject(ob, i); --i) {
      if (ob.HitRect(x, y)) return i;
    }
  } else {
    for (int i = 1; i < count && ReadObject(ob, i); ++i) {
      if (ob.HitRect(x, y)) return i;
    }
  }
  // Both far edges count as on the page, so x equal to kPanelWidth still gives 0; -1 means outside
  // the panel.
  return (x >= 0 && x <= kPanelWidth && y >= 0 && y <= kPanelHeight) ? 0 : -1;
}

bool CTPPageEd::GetObjectRect(CRect* out, int n) const {
  CTPPageOb ob;
  // The page record is refused here; its rectangle comes from GetPageRect.
  if (n <= 0 || !out || !ReadObject(ob, n)) return false;
  MakeWidgetRect(out, ob.GetX(), ob.GetY(), ob.GetWidth(), ob.GetHeight(), kKindButton);
  return true;
}

bool CTPPageEd::SetObjectRect(CRect rect, int n) {
  if (n == 0) return false;
  return Update(n, [&](CTPPageOb& ob) {
    // The limits depend on the widget's kind, which is known once Update has read the record. The
    // rectangle was passed by value, so the caller's own stays as it is.
    ClampWidgetRect(&rect, ob.GetKind());
    ob.SetRect(rect.left, rect.top, rect.right, rect.bottom);
    return true;
  });
}

int CTPPageEd::GetObjectKind(int n) const {
  CTPPageOb ob;
  return ReadObject(ob, n) ? ob.GetKind() : -1;
}

bool CTPPageEd::GetKindName(CString* out, int n) const {
  CTPPageOb ob;
  return ReadObject(ob, n) && ob.GetKindName(out);
}

bool CTPPageEd::IsV2Object(int n) const {
  CTPPageOb ob;
  return ReadObject(ob, n) && ob.IsV2Tag();
}

bool CTPPageEd::AddWidget(int x, int y, int kind) {
  CTPPageOb page;
  if (!m_attached || !ReadObject(page, 0)) return false;
  const int count = GetObjectCount(this);
  // A count of 0 stands for a page that does not read and also for one that is full, so both are
  // refused here. The size test keeps room for the new fixed-size record.
  if (count == 0 || GetDataLength() + kPageV1RecordSize > kPageMaxSize) return false;
  if (kind != kKindSlider && kind != kKindButton && kind != kKindText) return false;

  std::vector<BYTE> data = CopyData();
  const std::vector<unsigned> offsets =
      ReadableRecordOffsets(data.data(), static_cast<unsigned>(data.size()));
  // The new record follows the last readable one, so that it gets the next
  // object number; bytes that do not read as records stay behind it.
  const unsigned at = offsets.back() + ReadU16BE(data.data() + offsets.back() + 10);
  CTPPageOb ob;
  ob.SetOwner(DeviceInfo());
  BYTE record[kPageV1RecordSize];
  if (!ob.InitRecord(record, kind, count)) return false;
  // The insertion shifts all later bytes, so offsets taken before it no longer hold behind this
  // point.
  data.insert(data.begin() + at, record, record + kPageV1RecordSize);

  // The object is attached to the record at its place in the page, so that the settings below
  // start from it and StoreData writes them back under the same number.
  if (!ob.AttachData(data.data(), static_cast<unsigned>(data.size()), count)) return false;
  // Negative points would wrap in the unsigned record fields.
  x = std::max(x, 0);
  y = std::max(y, 0);
  if (kind == kKindSlider) {
    // The limits keep the 25 by 80 slider on the panel: x = 310 becomes 295, and its right edge is
    // 295 + 25 = 320. The lowest top is 160, with the bottom at 240.
    ob.SetRect(std::min(x, 295), std::min(y, 160), std::min(x, 295) + 25, std::min(y, 160) + 80);
    ob.SetStyle(0x400F3);
  } else if (kind == kKindButton && ob.IsV2Tag()) {
    // For a widget of 80 by 25 the limits are 320 - 80 = 240 and 240 - 25 = 215.
    ob.SetRect(std::min(x, 240), std::min(y, 215), std::min(x, 240) + 80, std::min(y, 215) + 25);
    ob.SetStyle(0xE0);
  } else {
    // Same size and far limits as above, but these widgets start at 1 at the least, so a drop at
    // 0, 0 lands at 1, 1.
    const int left = std::clamp(x, 1, 240);
    const int top = std::clamp(y, 1, 215);
    ob.SetRect(left, top, left + 80, top + 25);
    ob.SetStyle(0xE0);
  }
  CString name;
  ob.GetKindName(&name);
  // Record 0 is the page, so the old count is the new widget's number: the first widget's text
  // ends in 1.
  ob.SetText(CString::Formatted("%s %d", name, count));
  // Number 1 is the default font of the device's font list, so a new widget shows whatever font
  // holds that number.
  ob.SetFontId(1);
  if (kind == kKindSlider) {
    // The function number is set on the record and in its first action, so that the two agree when
    // the record is stored.
    ob.SetFunctionNumber(kFuncSlider);
    CTPPageObFunc& action = ob.Action(0);
    action.m_code = kFuncSlider;
    action.m_sliderMinLevel = 0;
    action.m_sliderMaxLevel = 255;
  }
  if (!ob.StoreData(data, count)) return false;
  // Works on the local copy; the file changes with the SetData that follows, so a failure before
  // it leaves the page untouched.
  RenumberPageRecords(data, DeviceInfo());
  return SetData(data.data(), static_cast<DWORD>(data.size()));
}

bool CTPPageEd::DeleteWidget(int n) {
  CTPPageOb ob;
  if (!m_attached || n <= 0 || !ReadObject(ob, n)) return false;
  const int count = GetObjectCount(this);
  // The record may read and still not be a countable widget, as on a page that does not start with
  // the page tag or is full.
  if (count <= 0 || count <= n) return false;
  std::vector<BYTE> data = CopyData();
  unsigned offset = 0;
  if (FindPageRecord(data.data(), static_cast<unsigned>(data.size()), n, &offset) != PageWalkResult::Found)
    return false;
  const unsigned length = ReadU16BE(data.data() + offset + 10);
  // The length comes from the record itself, so it is checked against the data before it sets the
  // range to erase.
  if (offset >= data.size() || offset + length > data.size()) return false;
  data.erase(data.begin() + offset, data.begin() + offset + length);

  // Bindings name widgets by object number: those of the deleted widget
  // become "no binding", later ones move down with their widgets.
  const std::vector<unsigned> offsets =
      ReadableRecordOffsets(data.data(), static_cast<unsigned>(data.size()));
  // Starts at 1 because the page record's binding is left alone. The offsets are taken after the
  // erase and hold until the renumbering, which may store records at a new length; the bindings
  // therefore have to be changed first.
  for (size_t i = 1; i < offsets.size(); ++i) {
    // Deleting widget 3 turns the bindings 2, 3 and 4 into 2, 255 and 3.
    BYTE& binding = data[offsets[i] + 30];
    if (binding == 255) continue;
    if (binding == n)
      binding = 255;
    else if (binding > n)
      --binding;
  }
  RenumberPageRecords(data, DeviceInfo());
  return SetData(data.data(), static_cast<DWORD>(data.size()));
}

bool CTPPageEd::RenumberObjects() {
  if (!m_attached || GetDataLength() == 0) return false;
  std::vector<BYTE> data = CopyData();
  RenumberPageRecords(data, DeviceInfo());
  // A page that was already in order counts as success without being written.
  return data == Data() || SetData(data.data(), static_cast<DWORD>(data.size()));
}

bool CTPPageEd::IsObject(int n) const {
  CTPPageOb ob;
  return ReadObject(ob, n);
}

bool CTPPageEd::GetText(CString* out, int n) const {
  CTPPageOb ob;
  if (!out || !ReadObject(ob, n)) return false;
  *out = ToCrLf(ob.GetText());
  return true;
}

bool CTPPageEd::SetText(const CString& text, int n) {
  // The result of the record's SetText is passed on, so a text it refuses leaves the page
  // unchanged.
  return Update(n, [&](CTPPageOb& ob) { return ob.SetText(text); });
}

bool CTPPageEd::GetHighlightedTitle(CString* out, int n) const {
  CTPPageOb ob;
  if (!out || !ReadObject(ob, n)) return false;
  // The title is given just for records with attribute bit 0x08 or the area link function; for
  // others the call fails even though the record reads.
  if (!(ob.GetAttributes() & 0x08u) && ob.GetFunctionNumber() != kFuncAreaLink) return false;
  *out = ToCrLf(ob.GetHighlightedTitle().Left(CTPPageOb::kHighlightedKeep));
  return true;
}

bool CTPPageEd::SetHighlightedTitle(const CString& text, int n) {
  return Update(n, [&](CTPPageOb& ob) { return ob.SetHighlightedTitle(text); });
}

bool CTPPageEd::HasHighlightedTitle(BYTE* out, int n) const {
  CTPPageOb ob;
  if (!out || !ReadObject(ob, n)) return false;
  *out = ob.HasHighlightedTitle() ? 1 : 0;
  return true;
}

bool CTPPageEd::SetHasHighlightedTitle(bool present, int n) {
  return Update(n, [&](CTPPageOb& ob) {
    ob.SetHasHighlightedTitle(present);
    return true;
  });
}

bool CTPPageEd::GetBackdropName(char* buf15, int n, int which) const {
  CTPPageOb ob;
  return buf15 && ReadObject(ob, n) && ob.GetLabel(buf15, which);
}

bool CTPPageEd::SetBackdropName(const char* name, int n, int which) {
  // The middle argument tells the record whether it is a widget or the page, which is record 0.
  return Update(n, [&](CTPPageOb& ob) { return ob.SetLabel(name, n != 0, which); });
}

// 0 also stands for a record that does not read; callers who must tell the two apart can ask
// IsObject. The same goes for the other getters that return their value directly with 0 as
// default.
DWORD CTPPageEd::GetAttributes(int n) const {
  CTPPageOb ob;
  return ReadObject(ob, n) ? ob.GetAttributes() : 0;
}

bool CTPPageEd::SetAttributes(DWORD attributes, int n) {
  return Update(n, [&](CTPPageOb& ob) {
    ob.SetAttributes(attributes);
    return true;
  });
}

DWORD CTPPageEd::GetStyle(int n) const {
  CTPPageOb ob;
  return ReadObject(ob, n) ? ob.GetStyle() : 0;
}

bool CTPPageEd::SetStyle(DWORD style, int n) {
  return Update(n, [&](CTPPageOb& ob) {
    ob.SetStyle(style);
    return true;
  });
}

DWORD CTPPageEd::GetPageRights() const {
  // The rights have no field of their own: they are the style word of record 0, so SetStyle on
  // record 0 changes them too.
  return GetStyle(0);
}
bool CTPPageEd::SetPageRights(DWORD rights) {
  return SetStyle(rights, 0);
}

bool CTPPageEd::GetPageRect(CRect* out) const {
  CTPPageOb ob;
  if (!out || !ReadObject(ob, 0)) return false;
  out->SetRect(ob.GetX(), ob.GetY(), ob.GetX() + ob.GetWidth(), ob.GetY() + ob.GetHeight());
  return true;
}

// Takes the edges as given; the limits that SetObjectRect applies to widgets are not applied here.
bool CTPPageEd::SetPageRect(int left, int top, int right, int bottom) {
  return Update(0, [&](CTPPageOb& ob) {
    ob.SetRect(left, top, right, bottom);
    return true;
  });
}

BYTE CTPPageEd::GetOptionBits(int n) const {
  CTPPageOb ob;
  return ReadObject(ob, n) ? ob.GetOptionBits() : 0;
}

bool CTPPageEd::SetOptionBits(BYTE bits, int n) {
  return Update(n, [&](CTPPageOb& ob) {
    ob.SetOptionBits(bits);
    return true;
  });
}

int CTPPageEd::GetObjectId(int n) const {
  CTPPageOb ob;
  return ReadObject(ob, n) ? ob.GetObjectId() : 0;
}

// An id that differs from the record's position does not last: AddWidget, DeleteWidget and
// RenumberObjects set it back to the position.
bool CTPPageEd::SetObjectId(int id, int n) {
  return Update(n, [&](CTPPageOb& ob) {
    ob.SetObjectId(id);
    return true;
  });
}

BYTE CTPPageEd::GetBinding(int n) const {
  CTPPageOb ob;
  return ReadObject(ob, n) ? ob.GetBinding() : 0;
}

// The value is the object number of another widget, or 255 for none. DeleteWidget keeps these
// numbers in step with the widgets.
bool CTPPageEd::SetBinding(BYTE binding, int n) {
  return Update(n, [&](CTPPageOb& ob) {
    ob.SetBinding(binding);
    return true;
  });
}

WORD CTPPageEd::GetGotoCode(int n) const {
  CTPPageOb ob;
  return ReadObject(ob, n) ? ob.GetGotoCode() : 0;
}

bool CTPPageEd::SetGotoCode(WORD code, int n) {
  return Update(n, [&](CTPPageOb& ob) {
    ob.SetGotoCode(code);
    return true;
  });
}

int CTPPageEd::GetFunctionNumber(int n) const {
  CTPPageOb ob;
  return ReadObject(ob, n) ? ob.GetFunctionNumber() : 0;
}

bool CTPPageEd::SetFunctionNumber(int number, int n) {
  return Update(n, [&](CTPPageOb& ob) {
    ob.SetFunctionNumber(number);
    return true;
  });
}

// Looks the name up from the number alone and reads no record, but still requires that a file was
// set.
bool CTPPageEd::GetFunctionName(CString* out, int functionNumber) const {
  return m_attached && CTPPageOb::GetFunctionName(out, functionNumber);
}

bool CTPPageEd::GetFunctionData(BYTE* out32, int n) const {
  CTPPageOb ob;
  if (!out32 || !ReadObject(ob, n)) return false;
  // Copies 32 bytes whatever the function, so the caller's buffer must hold that many;
  // SetFunctionData expects as many in return.
  std::memcpy(out32, ob.GetFunctionData(), 32);
  return true;
}

bool CTPPageEd::SetFunctionData(const BYTE* data32, int n) {
  if (!data32) return false;
  return Update(n, [&](CTPPageOb& ob) {
    ob.SetFunctionData(data32);
    return true;
  });
}

bool CTPPageEd::GetFontId(int* out, int n) const {
  CTPPageOb ob;
  if (!out || !ReadObject(ob, n)) return false;
  *out = ob.GetFontId();
  return true;
}

// The id is a byte, so font numbers from 0 to 255 can be stored in a widget, although the font
// list itself can count higher.
bool CTPPageEd::SetFontId(BYTE id, int n) {
  return Update(n, [&](CTPPageOb& ob) {
    ob.SetFontId(id);
    return true;
  });
}

bool CTPPageEd::GetPortParams(CPortParams* out, int n) const {
  CTPPageOb ob;
  if (!out || !ReadObject(ob, n)) return false;
  out->CopyWords(ob);
  return true;
}

bool CTPPageEd::SetPortParams(const CPortParams* params, int n) {
  if (!params) return false;
  return Update(n, [&](CTPPageOb& ob) {
    ob.CopyWords(*params);
    // Area link and one touch write their own words over the record's:
    // they take the new words too, so that these are what is stored.
    ob.AreaLink().CopyWords(*params);
    ob.OneTouch().CopyWords(*params);
    return true;
  });
}

bool CTPPageEd::GetAreaLink(CTPPageObALink* out, int n) const {
  CTPPageOb ob;
  // The caller gets a copy; changes to it reach the page through SetAreaLink.
  if (!out || !ReadObject(ob, n)) return false;
  *out = ob.AreaLink();
  return true;
}

bool CTPPageEd::SetAreaLink(const CTPPageObALink* link, int n) {
  if (!link) return false;
  return Update(n, [&](CTPPageOb& ob) {
    ob.AreaLink() = *link;
    return true;
  });
}

bool CTPPageEd::GetOneTouch(CTPPageObOT* out, int n) const {
  CTPPageOb ob;
  if (!out || !ReadObject(ob, n)) return false;
  *out = ob.OneTouch();
  return true;
}

bool CTPPageEd::SetOneTouch(const CTPPageObOT* oneTouch, int n) {
  if (!oneTouch) return false;
  return Update(n, [&](CTPPageOb& ob) {
    ob.OneTouch() = *oneTouch;
    return true;
  });
}

bool CTPPageEd::GetAction(CTPPageObFunc* out, int n) const {
  CTPPageOb ob;
  if (!out || !ReadObject(ob, n)) return false;
  *out = ob.Action(0);
  return true;
}

bool CTPPageEd::SetAction(const CTPPageObFunc* action, int n) {
  if (!action) return false;
  return Update(n, [&](CTPPageOb& ob) {
    ob.Action(0) = *action;
    // The copied action brings its own mark along. Resetting it lets an action read with
    // GetSecondAction be stored as the first one.
    ob.Action(0).m_second = false;
    return true;
  });
}

bool CTPPageEd::GetSecondAction(CTPPageObFunc* out, int n) const {
  CTPPageOb ob;
  if (!out || !ReadObject(ob, n)) return false;
  *out = ob.Action(1);
  return true;
}

bool CTPPageEd::SetSecondAction(const CTPPageObFunc* action, int n) {
  if (!action) return false;
  return Update(n, [&](CTPPageOb& ob) {
    ob.Action(1) = *action;
    // The reverse of SetAction: whatever the caller's copy says, the action in this place is
    // marked as the second.
    ob.Action(1).m_second = true;
    return true;
  });
}

bool CTPPageEd::GetSpecialTarget(CTPSpecialTarget* out, int n) const {
  CTPPageOb ob;
  if (!out || !ReadObject(ob, n)) return false;
  *out = ob.SpecialTarget();
  return true;
}

bool CTPPageEd::SetSpecialTarget(const CTPSpecialTarget* target, int n) {
  if (!target) return false;
  return Update(n, [&](CTPPageOb& ob) {
    // Replaces the whole target, so to change one part, read it with GetSpecialTarget, alter it
    // and pass it back.
    ob.SpecialTarget() = *target;
    return true;
  });
}
