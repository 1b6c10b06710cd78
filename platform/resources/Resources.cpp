/*
 * Keeps resources in memory, by module, and serves them through calls shaped like the Win32 and
 * MFC ones. The Add functions link entries into one process-wide set of tables, and FindResource,
 * LoadResource and LockResource then pass the same entry pointer along as the handle. Strings sit
 * in a map of their own, read by LoadString and AfxLoadString. Toolbars, bitmaps and icons are
 * plain bytes, so the code that packs them and the code that decodes them must agree on the
 * layout. One mutex guards the tables, but lookups use an entry after releasing it, which works
 * because linked entries are not changed or freed.
 */
#include "platform/resources/Resources.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Icon.h"

namespace {

// One resource: bytes, or one of the records.
struct Entry {
  ResourceName type;
  ResourceName name;
  // Holds the content only when the three pointers below are all null; readers test the pointers
  // first.
  std::vector<BYTE> bytes;
  std::shared_ptr<DialogTemplate> dialog;
  std::shared_ptr<MenuTemplate> menu;
  std::shared_ptr<AcceleratorTemplate> accel;
};

struct Tables {
  // Guards every member below. It is not recursive, so the helpers ending in Locked expect the
  // caller to hold it already.
  std::mutex lock;
  // Entries are never freed while the program runs, so handles stay valid;
  // a replaced or removed entry is only unlinked.
  std::vector<std::unique_ptr<Entry>> all;
  // Non-owning pointers into all. Add keeps at most one entry per module, type and name here.
  std::multimap<HINSTANCE, Entry*> byModule;
  // Keyed by module and the low 16 bits of the string id.
  std::map<std::pair<HINSTANCE, UINT>, CString> strings;
  // The module AfxLoadString reads from; LoadString takes its module from the caller instead.
  HINSTANCE resourceHandle = nullptr;
};

Tables& T() {
  static Tables* t = new Tables;  // outlives static destructors of other units
  return *t;
}

Entry* FindLocked(Tables& t, HINSTANCE module, const ResourceName& type, const ResourceName& name) {
  auto range = t.byModule.equal_range(module);
  for (auto it = range.first; it != range.second; ++it)
    if (it->second->type == type && it->second->name == name) return it->second;
  return nullptr;
}

// Stops at the first match, which is enough because Add never links a second one. It also has to
// stop there, since erase invalidates the iterator the loop would advance.
void UnlinkLocked(Tables& t, HINSTANCE module, const ResourceName& type, const ResourceName& name) {
  auto range = t.byModule.equal_range(module);
  for (auto it = range.first; it != range.second; ++it)
    if (it->second->type == type && it->second->name == name) {
      t.byModule.erase(it);
      return;
    }
}

// Unlinking and linking happen under one lock, so another thread sees either the old entry or the
// new one, never neither or both. The entry must be complete on arrival, because readers use it
// without the lock once it is linked.
void Add(HINSTANCE module, std::unique_ptr<Entry> e) {
  Tables& t = T();
  std::lock_guard<std::mutex> g(t.lock);
  UnlinkLocked(t, module, e->type, e->name);
  t.byModule.emplace(module, e.get());
  t.all.push_back(std::move(e));
}

const Entry* Find(HINSTANCE module, const ResourceName& type, const ResourceName& name) {
  Tables& t = T();
  std::lock_guard<std::mutex> g(t.lock);
  return FindLocked(t, module, type, name);
}

// Low byte first whatever the machine's byte order: 0x1234 is stored as 34 12, which GetWord reads
// back.
void PutWord(std::vector<BYTE>& out, WORD v) {
  out.push_back(static_cast<BYTE>(v & 0xFF));
  out.push_back(static_cast<BYTE>(v >> 8));
}
WORD GetWord(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
// Each byte is widened to DWORD before shifting, so a top byte of 0x80 or more does not shift into
// the sign bit of an int.
DWORD GetDword(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
         (static_cast<DWORD>(p[3]) << 24);
}

}  // namespace

ResourceName::ResourceName(LPCSTR name) {
  // A null pointer also counts as an integer resource and becomes id 0, so callers that treat null
  // as an error must test for it first, as FindResource does.
  if (IS_INTRESOURCE(name)) {
    m_id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
    m_isId = true;
  } else if (name[0] == '#') {
    // "#123" names the id 123, as resource names may.
    m_id = static_cast<WORD>(std::strtoul(name + 1, nullptr, 10));
    m_isId = true;
  } else {
    m_text = name;
    m_isId = false;
  }
}

// An id never equals a text name, and text names match without regard to case. "#123" equals the
// id 123 because the constructor has already turned it into one.
bool ResourceName::operator==(const ResourceName& other) const {
  if (m_isId != other.m_isId) return false;
  return m_isId ? m_id == other.m_id : m_text.CompareNoCase(other.m_text) == 0;
}

MenuTemplateItem MenuCommand(UINT id, const char* text, UINT flags) {
  MenuTemplateItem item;
  // Both bits are stripped so that the caller's flags cannot turn a command into a popup or
  // separator.
  item.flags = flags & ~(MF_POPUP | MF_SEPARATOR);
  item.id = id;
  item.text = text;
  return item;
}

MenuTemplateItem MenuSeparator() {
  MenuTemplateItem item;
  item.flags = MF_SEPARATOR;
  return item;
}

MenuTemplateItem MenuPopup(const char* text, std::vector<MenuTemplateItem> items, UINT flags) {
  MenuTemplateItem item;
  item.flags = flags | MF_POPUP;
  item.text = text;
  item.items = std::move(items);
  return item;
}

// Measures the font on a temporary memory DC. The average width of the 52 letters gives the
// horizontal unit and the text height the vertical one, both in pixels.
DialogBaseUnits GetDialogBaseUnitsOf(const char* face, int pointSize, LONG weight) {
  LOGFONT lf;
  // Points become pixels at 96 per inch, so 8 points gives 11. The minus sign asks for that
  // character height rather than a cell height.
  lf.lfHeight = -MulDiv(pointSize, 96, 72);
  lf.lfWeight = weight;
  std::strncpy(lf.lfFaceName, face ? face : "", LF_FACESIZE - 1);
  HFONT font = CreateFontIndirect(&lf);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE size;
  GetTextExtentPoint32(dc, kLetters, 52, &size);
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  // The old font goes back first, because a GDI object should not be deleted while it is selected
  // into a DC.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(font);
  DialogBaseUnits base;
  // For a total of 338 pixels the average is 6.5 and the result is 364 / 52 = 7; for 337 it is 6.
  base.cx = (size.cx + 26) / 52;  // the letters' width / 26, rounded half up
  base.cy = tm.tmHeight;
  // A font that could not be measured still gives usable units.
  if (base.cx <= 0) base.cx = 6;
  if (base.cy <= 0) base.cy = 13;
  return base;
}

DialogBaseUnits GetDialogBaseUnitsOf(const DialogTemplate& dialog) {
  return GetDialogBaseUnitsOf(dialog.fontFace, dialog.pointSize, dialog.fontWeight);
}

// A horizontal dialog unit is a quarter of base.cx and a vertical one an eighth of base.cy. With a
// base of 6 by 13, x = 50 becomes 75 and y = 14 becomes 23 (22.75 rounded). Each edge is rounded
// by itself, so equal widths in dialog units can differ by a pixel.
RECT DialogUnitsToPixels(const RECT& dlu, DialogBaseUnits base) {
  return RECT{MulDiv(dlu.left, base.cx, 4), MulDiv(dlu.top, base.cy, 8), MulDiv(dlu.right, base.cx, 4),
              MulDiv(dlu.bottom, base.cy, 8)};
}

HINSTANCE AfxGetResourceHandle() {
  Tables& t = T();
  std::lock_guard<std::mutex> g(t.lock);
  return t.resourceHandle;
}

void AfxSetResourceHandle(HINSTANCE module) {
  Tables& t = T();
  std::lock_guard<std::mutex> g(t.lock);
  t.resourceHandle = module;
}

// Null is also the initial resource handle, so the two agree until AfxSetResourceHandle is called.
HINSTANCE AfxGetInstanceHandle() { return nullptr; }

void AddStringResources(std::initializer_list<std::pair<UINT, const char*>> strings, HINSTANCE module) {
  for (const auto& s : strings) AddStringResource(s.first, s.second, module);
}

void AddStringResource(UINT id, const char* text, HINSTANCE module) {
  Tables& t = T();
  std::lock_guard<std::mutex> g(t.lock);
  // Ids are cut to 16 bits here and in the lookups, so 65537 and 1 share a slot. A second add
  // replaces the text, and null is stored as an empty string that still counts as found.
  t.strings[{module, id & 0xFFFF}] = text ? text : "";
}

void AddDialogResource(ResourceName name, DialogTemplate dialog, HINSTANCE module) {
  auto e = std::make_unique<Entry>();
  e->type = RT_DIALOG;
  e->name = std::move(name);
  e->dialog = std::make_shared<DialogTemplate>(std::move(dialog));
  Add(module, std::move(e));
}

void AddMenuResource(ResourceName name, MenuTemplate menu, HINSTANCE module) {
  auto e = std::make_unique<Entry>();
  e->type = RT_MENU;
  e->name = std::move(name);
  e->menu = std::make_shared<MenuTemplate>(std::move(menu));
  Add(module, std::move(e));
}

void AddAcceleratorResource(ResourceName name, std::vector<ACCEL> entries, HINSTANCE module) {
  auto e = std::make_unique<Entry>();
  e->type = RT_ACCELERATOR;
  e->name = std::move(name);
  e->accel = std::make_shared<AcceleratorTemplate>();
  e->accel->entries = std::move(entries);
  Add(module, std::move(e));
}

// Writes little-endian words: version, width, height, count, then the ids. Two ids make 8 + 4 = 12
// bytes. ParseToolbarResource reads this layout, so change both together. The count is a WORD,
// which limits ids to 65535.
void AddToolbarResource(ResourceName name, WORD width, WORD height, const std::vector<WORD>& ids,
                        HINSTANCE module) {
  std::vector<BYTE> bytes;
  PutWord(bytes, 1);
  PutWord(bytes, width);
  PutWord(bytes, height);
  PutWord(bytes, static_cast<WORD>(ids.size()));
  for (WORD id : ids) PutWord(bytes, id);
  AddBinaryResource(RT_TOOLBAR, std::move(name), std::move(bytes), module);
}

// Builds a header followed directly by the pixel rows, with no file header. Pixels come in top row
// first as 0xRRGGBB; any that are missing at the end of the vector become black.
std::vector<BYTE> PackedDib24(int width, int height, const std::vector<DWORD>& pixels) {
  // DIB rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16.
  const int stride = (width * 3 + 3) & ~3;
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<DWORD>(stride * height);
  std::vector<BYTE> bmp(sizeof header + header.biSizeImage, 0);
  std::memcpy(bmp.data(), &header, sizeof header);
  for (int y = 0; y < height; ++y) {
    // A positive biHeight means bottom-up rows, so y = 0 lands in the last line of the buffer.
    BYTE* line = bmp.data() + sizeof header + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(stride);
    for (int x = 0; x < width; ++x) {
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
      const DWORD c = at < pixels.size() ? pixels[at] : 0;
      line[x * 3 + 0] = static_cast<BYTE>(c & 0xFF);
      line[x * 3 + 1] = static_cast<BYTE>((c >> 8) & 0xFF);
      line[x * 3 + 2] = static_cast<BYTE>((c >> 16) & 0xFF);
    }
  }
  return bmp;
}

// Appends a one-bit mask to the colour image, giving the layout LoadIconResource takes apart:
// header, colour rows, mask rows. A set mask bit means transparent.
std::vector<BYTE> PackedIcon24(int width, int height, const std::vector<DWORD>& pixels, DWORD transparent) {
  // Transparent pixels are black in the colour image: the mask keeps what
  // lies under them and black changes nothing of it.
  std::vector<DWORD> colors = pixels;
  for (DWORD& c : colors)
    if (c == transparent) c = 0;
  std::vector<BYTE> icon = PackedDib24(width, height, colors);
  // Mask rows hold one bit per pixel, padded to four bytes: widths 1 to 32 take 4 bytes, 33 takes
  // 8.
  const size_t maskStride = (static_cast<size_t>(width) + 31) / 32 * 4;
  const size_t maskAt = icon.size();
  icon.resize(maskAt + maskStride * static_cast<size_t>(height), 0);
  for (int y = 0; y < height; ++y) {
    BYTE* line = icon.data() + maskAt + static_cast<size_t>(height - 1 - y) * maskStride;
    for (int x = 0; x < width; ++x) {
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
      // Tests the original pixels, not colors, where transparent and truly black pixels can no
      // longer be told apart. Pixels past the end of the vector are transparent. The leftmost
      // pixel is the top bit, so x = 10 sets 0x20 in byte 1.
      if (at >= pixels.size() || pixels[at] == transparent) line[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    }
  }
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(icon.data());
  // Icon headers count the colour and mask rows together; LoadIconResource halves the height
  // again.
  header->biHeight = height * 2;
  header->biSizeImage = static_cast<DWORD>(icon.size() - sizeof(BITMAPINFOHEADER));
  return icon;
}

// The bytes may start with the "BM" file header or directly with the info header;
// CreateBitmapFromBmp takes both.
void AddBitmapResource(ResourceName name, std::vector<BYTE> bmpFile, HINSTANCE module) {
  AddBinaryResource(RT_BITMAP, std::move(name), std::move(bmpFile), module);
}

void AddBinaryResource(ResourceName type, ResourceName name, std::vector<BYTE> data, HINSTANCE module) {
  auto e = std::make_unique<Entry>();
  e->type = std::move(type);
  e->name = std::move(name);
  e->bytes = std::move(data);
  Add(module, std::move(e));
}

// Strings are handled apart because they are not entries and have only ids. Other resources are
// just unlinked, so handles found earlier still read the old content.
bool RemoveResource(const ResourceName& type, const ResourceName& name, HINSTANCE module) {
  Tables& t = T();
  std::lock_guard<std::mutex> g(t.lock);
  if (type == ResourceName(RT_STRING)) {
    if (!name.IsId()) return false;
    return t.strings.erase({module, name.Id()}) > 0;
  }
  if (!FindLocked(t, module, type, name)) return false;
  UnlinkLocked(t, module, type, name);
  return true;
}

HRSRC FindResource(HINSTANCE module, LPCSTR name, LPCSTR type) {
  if (!name || !type) return nullptr;
  return FindResourceOf(module, ResourceName(name), ResourceName(type));
}

HRSRC FindResourceOf(HINSTANCE module, const ResourceName& name, const ResourceName& type) {
  // The handle is the entry's own address. LoadResource passes it on unchanged, and LockResource
  // and SizeofResource cast it back, so only handles from here may be given to them.
  return reinterpret_cast<HRSRC>(const_cast<Entry*>(Find(module, type, name)));
}

HGLOBAL LoadResource(HINSTANCE, HRSRC resource) { return reinterpret_cast<HGLOBAL>(resource); }

// For dialogs, menus and accelerators the result points to the in-memory template object, not to a
// packed Win32 template. Other types give their raw bytes.
const void* LockResource(HGLOBAL resource) {
  const auto* e = reinterpret_cast<const Entry*>(resource);
  if (!e) return nullptr;
  if (e->dialog) return e->dialog.get();
  if (e->menu) return e->menu.get();
  if (e->accel) return e->accel.get();
  return e->bytes.data();
}

DWORD SizeofResource(HINSTANCE, HRSRC resource) {
  const auto* e = reinterpret_cast<const Entry*>(resource);
  if (!e) return 0;
  // The size of the object alone; text and items it keeps elsewhere are not counted.
  if (e->dialog) return sizeof(DialogTemplate);
  if (e->menu) return sizeof(MenuTemplate);
  if (e->accel) return sizeof(AcceleratorTemplate);
  return static_cast<DWORD>(e->bytes.size());
}

const DialogTemplate* FindDialogTemplate(const ResourceName& name, HINSTANCE module) {
  const Entry* e = Find(module, RT_DIALOG, name);
  // Also null when the entry was added under RT_DIALOG as plain bytes, since only
  // AddDialogResource fills this pointer.
  return e ? e->dialog.get() : nullptr;
}

const MenuTemplate* FindMenuTemplate(const ResourceName& name, HINSTANCE module) {
  const Entry* e = Find(module, RT_MENU, name);
  return e ? e->menu.get() : nullptr;
}

const AcceleratorTemplate* FindAcceleratorTemplate(const ResourceName& name, HINSTANCE module) {
  const Entry* e = Find(module, RT_ACCELERATOR, name);
  return e ? e->accel.get() : nullptr;
}

// Null for an entry that holds a template record, so a caller never takes its unused byte vector
// for an empty resource.
const std::vector<BYTE>* FindResourceBytes(const ResourceName& type, const ResourceName& name, HINSTANCE module) {
  const Entry* e = Find(module, type, name);
  return e && !e->dialog && !e->menu && !e->accel ? &e->bytes : nullptr;
}

// Returns the length without the terminator. Zero means either a missing or an empty string. With
// maxCount 0, buffer is really the address of a pointer that receives the text, and it is left
// untouched if the id is missing.
int LoadString(HINSTANCE module, UINT id, LPSTR buffer, int maxCount) {
  if (!buffer || maxCount < 0) return 0;
  Tables& t = T();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.strings.find({module, id & 0xFFFF});
  if (it == t.strings.end()) {
    if (maxCount > 0) buffer[0] = '\0';
    return 0;
  }
  const CString& s = it->second;
  if (maxCount == 0) {
    // Strings are never freed once added, so the pointer stays valid.
    *reinterpret_cast<const char**>(buffer) = s.GetString();
    return s.GetLength();
  }
  // One place is kept for the terminator: "Hello" with maxCount 4 gives "Hel" and returns 3.
  int n = std::min(s.GetLength(), maxCount - 1);
  std::memcpy(buffer, s.GetString(), n);
  buffer[n] = '\0';
  return n;
}

// Copies the text while the lock is held. The result tells a missing string (false, out emptied)
// from an empty one (true), which the overload returning CString cannot do.
bool AfxLoadString(UINT id, CString& out) {
  Tables& t = T();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.strings.find({t.resourceHandle, id & 0xFFFF});
  if (it == t.strings.end()) {
    out.Empty();
    return false;
  }
  out = it->second;
  return true;
}

CString AfxLoadString(UINT id) {
  CString s;
  AfxLoadString(id, s);
  return s;
}

// Leaves *out alone unless the whole resource parses. The version is passed on unchecked, and
// bytes after the last id are ignored.
bool ParseToolbarResource(const BYTE* data, size_t size, ToolbarResource* out) {
  if (!data || size < 8 || !out) return false;
  ToolbarResource r;
  r.version = GetWord(data);
  r.width = GetWord(data + 2);
  r.height = GetWord(data + 4);
  WORD count = GetWord(data + 6);
  // The earlier check for 8 bytes keeps this subtraction from wrapping below zero.
  if (size - 8 < static_cast<size_t>(count) * 2) return false;
  for (WORD i = 0; i < count; ++i) r.ids.push_back(GetWord(data + 8 + 2 * i));
  *out = std::move(r);
  return true;
}

bool LoadToolbarResource(const ResourceName& name, ToolbarResource* out, HINSTANCE module) {
  const std::vector<BYTE>* bytes = FindResourceBytes(RT_TOOLBAR, name, module);
  return bytes && ParseToolbarResource(bytes->data(), bytes->size(), out);
}

// Decodes an uncompressed BMP, with or without its file header. Every offset and size is checked
// against the buffer before it is used, and any mismatch returns null.
HBITMAP CreateBitmapFromBmp(const BYTE* data, size_t size) {
  if (!data) return nullptr;
  size_t headerAt = 0;
  size_t bitsAt = 0;
  if (size >= 14 && data[0] == 'B' && data[1] == 'M') {
    headerAt = 14;
    // The file header states where the pixels start. Zero, or no file header, means right after
    // the colour table.
    bitsAt = GetDword(data + 10);
  }
  if (size < headerAt + 40) return nullptr;
  const BYTE* h = data + headerAt;
  const DWORD biSize = GetDword(h);
  // A longer header is accepted and its extra fields skipped. The upper limit also keeps size -
  // tableAt below from wrapping.
  if (biSize < 40 || biSize > size - headerAt) return nullptr;
  const LONG width = static_cast<LONG>(GetDword(h + 4));
  const LONG height = static_cast<LONG>(GetDword(h + 8));
  const WORD planes = GetWord(h + 12);
  const WORD bpp = GetWord(h + 14);
  const DWORD compression = GetDword(h + 16);
  const DWORD clrUsed = GetDword(h + 32);
  if (planes != 1 || compression != BI_RGB) return nullptr;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return nullptr;
  // A negative height means top-down rows. The limits keep the negation and the later size
  // products small enough not to overflow.
  if (width <= 0 || height == 0 || width > 32767 || height > 32767 || height < -32767) return nullptr;
  const size_t maxColors = bpp <= 8 ? (size_t{1} << bpp) : 0;
  // Zero or an oversized count means the full table. At 4 bits, clrUsed 10 gives 10 entries (40
  // bytes) and 0 gives 16. Above 8 bits no table is read.
  const size_t colors = bpp <= 8 ? (clrUsed && clrUsed < maxColors ? clrUsed : maxColors) : 0;
  const size_t tableAt = headerAt + biSize;
  if (colors * 4 > size - tableAt) return nullptr;
  if (bitsAt == 0) bitsAt = tableAt + colors * 4;
  // The pixels may leave a gap after the colour table but may not overlap it. Keeping bitsAt
  // within size makes the subtraction two steps on valid.
  if (bitsAt < tableAt + colors * 4 || bitsAt > size) return nullptr;
  const size_t stride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
  const size_t rows = static_cast<size_t>(height < 0 ? -height : height);
  if (stride * rows > size - bitsAt) return nullptr;
  // A header of the documented size with the full colour table after it.
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + std::max<size_t>(colors, 1) * sizeof(RGBQUAD));
  BITMAPINFOHEADER header;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = bpp;
  header.biCompression = BI_RGB;
  header.biClrUsed = static_cast<DWORD>(colors);
  std::memcpy(info.data(), &header, sizeof header);
  if (colors) std::memcpy(info.data() + sizeof header, data + tableAt, colors * 4);
  return CreateDIBitmap(nullptr, &header, CBM_INIT, data + bitsAt, reinterpret_cast<const BITMAPINFO*>(info.data()),
                        DIB_RGB_COLORS);
}

// Splits the bytes laid out by PackedIcon24 into a colour bitmap and a mask bitmap and joins them
// into an icon. Only 24-bit images up to 256 by 256 are accepted.
HICON LoadIconResource(HINSTANCE module, LPCSTR name) {
  if (!name) return nullptr;
  const std::vector<BYTE>* bytes = FindResourceBytes(RT_ICON, ResourceName(name), module);
  if (!bytes || bytes->size() < sizeof(BITMAPINFOHEADER)) return nullptr;
  BITMAPINFOHEADER header;
  std::memcpy(&header, bytes->data(), sizeof header);
  const LONG width = header.biWidth;
  const LONG height = header.biHeight / 2;
  if (header.biSize != sizeof header || header.biBitCount != 24 || header.biCompression != BI_RGB || width <= 0 ||
      width > 256 || height <= 0 || height > 256)
    return nullptr;
  const size_t colorStride = ((static_cast<size_t>(width) * 24 + 31) / 32) * 4;
  const size_t maskStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
  const size_t colorBytes = colorStride * static_cast<size_t>(height);
  const size_t maskBytes = maskStride * static_cast<size_t>(height);
  // A 16 by 16 icon needs 16 * 48 = 768 colour bytes and 16 * 4 = 64 mask bytes after the header.
  if (bytes->size() - sizeof header < colorBytes + maskBytes) return nullptr;
  // The colour image and the mask as bitmaps of their own.
  std::vector<BYTE> color(sizeof header + colorBytes);
  // The height must be the single one before maskHeader is copied from this header, or both
  // bitmaps would claim twice their rows.
  header.biHeight = height;
  header.biSizeImage = static_cast<DWORD>(colorBytes);
  std::memcpy(color.data(), &header, sizeof header);
  std::memcpy(color.data() + sizeof header, bytes->data() + sizeof header, colorBytes);
  std::vector<BYTE> mask(sizeof header + 2 * sizeof(RGBQUAD) + maskBytes, 0);
  BITMAPINFOHEADER maskHeader = header;
  maskHeader.biBitCount = 1;
  maskHeader.biClrUsed = 2;
  maskHeader.biSizeImage = static_cast<DWORD>(maskBytes);
  std::memcpy(mask.data(), &maskHeader, sizeof maskHeader);
  // Colour 0 stays black from the zero fill and colour 1 becomes white, so set mask bits turn into
  // white, the transparent part.
  const BYTE white[4] = {255, 255, 255, 0};
  std::memcpy(mask.data() + sizeof header + sizeof(RGBQUAD), white, sizeof white);
  std::memcpy(mask.data() + sizeof header + 2 * sizeof(RGBQUAD), bytes->data() + sizeof header + colorBytes,
              maskBytes);
  ICONINFO info;
  info.hbmColor = CreateBitmapFromBmp(color.data(), color.size());
  info.hbmMask = CreateBitmapFromBmp(mask.data(), mask.size());
  HICON icon = info.hbmColor && info.hbmMask ? CreateIconIndirect(&info) : nullptr;
  // Both bitmaps are released whether or not the icon was made, which relies on CreateIconIndirect
  // copying them, as it does in Win32.
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return icon;
}

HBITMAP LoadBitmap(HINSTANCE module, LPCSTR name) {
  if (!name) return nullptr;
  const std::vector<BYTE>* bytes = FindResourceBytes(RT_BITMAP, ResourceName(name), module);
  return bytes ? CreateBitmapFromBmp(bytes->data(), bytes->size()) : nullptr;
}
