/*
 * Makes the content a fresh simulated network starts with: bitmaps, fonts, pages and names for two
 * panels, an IR database, DMX scenes and a dimmer's settings. MakeNetworkContent opens a
 * ContentProject and runs the Put functions in turn; Collect then gathers each device's files with
 * its EEPROM image or settings text. Bitmaps, pages and names reach the project through File.
 * Area, channel and preset numbers recur in the pages, names, scenes and dimmer table, so a change
 * in one has to be carried through the others.
 */
#include "tools/varnet-sim/content/NetworkContent.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include "pageeditor/PanelBitmap.h"
#include "pageeditor/SystemFont.h"
#include "pageeditor/TPLCDFontEnum.h"
#include "pageeditor/TPPageEd.h"
#include "pageeditor/TPWidgetFuncData.h"
#include "panelcontent/dmx/DMXDimCh.h"
#include "panelcontent/dmx/DMXIndexData.h"
#include "panelcontent/ir/TPDIRFileInfo.h"
#include "panelcontent/lcd/TPLCDSettings.h"
#include "panelcontent/names/Names.h"
#include "tools/varnet-sim/SimDimmer.h"

namespace varnetsim {

namespace {

constexpr int kPanel = 207;
constexpr int kSecondPanel = 243;
constexpr int kIR = 172;
constexpr int kDimmer = 72;
constexpr int kDimmerBox = 3;
constexpr int kChannels = 12;
constexpr int kPanelWidth = 320;
constexpr int kPanelHeight = 240;
constexpr BYTE kLargeFont = 2;  // the font list numbers the panel's fonts from 2

CDeviceInfo Identity(int code, int box) {
  CDeviceInfo info;
  info.m_nDeviceCode = code;
  info.m_nBox = box;
  info.SetVersion(0x0100, 0);  // the simulated devices' firmware
  return info;
}

// Puts one file with the given bytes into the current project. A refusal at any point gives false,
// which the Put functions pass up to end the whole build.
bool File(int code, int box, const char* name, const std::vector<BYTE>& data) {
  auto file = std::make_unique<CFFile>();
  if (!file->SetDevice(code, box) || !file->SetName(name) || !file->SetMaxLength(1u << 24) ||
      !file->SetData(data.data(), static_cast<DWORD>(data.size())))
    return false;
  // Until AddFile succeeds the unique_ptr owns the file and frees it on return. Calling release()
  // earlier would leak a refused file, and not calling it would free one the project holds.
  if (!GetProjectFiles()->AddFile(file.get(), false)) return false;
  file.release();  // the project owns it now
  return true;
}

// ---- panel bitmaps ---------------------------------------------------------------------------

// A one-bit picture drawn in ink on the panel's white with a few shapes.
class Picture {
 public:
  // m_ink has one flag per pixel, row after row. They start false, which PanelBitmap turns into
  // white.
  Picture(int width, int height)
      : m_w(width), m_h(height), m_ink(static_cast<size_t>(width) * static_cast<size_t>(height), false) {}
  // Ignores points off the picture, so the shapes and text below may run over its edge without
  // checks of their own.
  void Set(int x, int y, bool ink = true) {
    if (x >= 0 && y >= 0 && x < m_w && y < m_h) m_ink[At(x, y)] = ink;
  }
  // x1 and y1 are exclusive: Fill(2, 2, 318, 34) inks columns 2 to 317 and rows 2 to 33. An empty
  // or reversed range draws nothing.
  void Fill(int x0, int y0, int x1, int y1, bool ink = true) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Set(x, y, ink);
  }
  // The right and lower lines sit at x1 - 1 and y1 - 1, so a frame given the picture's full width
  // and height stays inside it.
  void Frame(int x0, int y0, int x1, int y1) {
    Fill(x0, y0, x1, y0 + 1);
    Fill(x0, y1 - 1, x1, y1);
    Fill(x0, y0, x0 + 1, y1);
    Fill(x1 - 1, y0, x1, y1);
  }
  // Distances are taken from the pixel's centre, hence the 0.5: with cx 12, columns 11 and 12 are
  // both half a pixel away and the disc comes out symmetrical.
  void Disc(double cx, double cy, double r, bool ink = true) {
    for (int y = 0; y < m_h; ++y)
      for (int x = 0; x < m_w; ++x)
        if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) Set(x, y, ink);
  }
  // Inks pixels at a distance d with r - width < d <= r, so r is the outer radius and the width
  // grows inward.
  void Ring(double cx, double cy, double r, double width) {
    for (int y = 0; y < m_h; ++y)
      for (int x = 0; x < m_w; ++x) {
        const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
        if (d <= r && d > r - width) Set(x, y);
      }
  }
  // The text in the system font, each pixel scale x scale.
  void Text(int x, int y, const char* text, int scale = 1, bool ink = true) {
    // The move to the next cell is in the loop header, so a character skipped by the range check
    // still leaves a blank cell.
    for (; *text; ++text, x += 6 * scale) {
      const int c = static_cast<unsigned char>(*text);
      if (c < 32 || c > 127) continue;
      // Glyphs follow a 14-byte header, 10 bytes each, beginning with the space: 'A' (65) starts
      // at 14 + 33 * 10 = 344.
      const BYTE* glyph = kSystemFontData + 14 + (c - 32) * 10;
      for (int row = 0; row < 13; ++row)
        for (int col = 0; col < 6; ++col) {
          // The 78 bits of a glyph run on from row to row without padding: row 2, column 1 is bit
          // 13, found in byte 1 under mask 0x04.
          const int bit = row * 6 + col;
          if (glyph[bit / 8] & (0x80 >> (bit % 8)))
            Fill(x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale, ink);
        }
    }
  }
  // The panel bitmap: the 8-byte header, then rows of whole 16-bit units, a
  // set bit white.
  std::vector<BYTE> PanelBitmap() const {
    // Rows are padded to whole 16-bit units: 24 pixels take 2 units, or 4 bytes. The padding bits
    // stay 0, because the loop below visits only pixels within the width.
    const int units = (m_w + 15) / 16;
    const int dataBytes = m_h * units * 2;
    std::vector<BYTE> out(static_cast<size_t>(GetPanelBitmapHeaderSize() + dataBytes), 0);
    if (!PackPanelBitmapHeader(out.data(), m_w, m_h, units, dataBytes)) return {};
    // The buffer starts as zeros, which is black, so only pixels without ink are set. Pixel x = 10
    // is byte 1 of its row, mask 0x20. The offset 8 must agree with GetPanelBitmapHeaderSize().
    for (int y = 0; y < m_h; ++y)
      for (int x = 0; x < m_w; ++x)
        if (!m_ink[At(x, y)])
          out[8 + static_cast<size_t>(y) * static_cast<size_t>(units) * 2 + static_cast<size_t>(x / 8)] |=
              static_cast<BYTE>(0x80 >> (x % 8));
    return out;
  }

 private:
  size_t At(int x, int y) const {
    return static_cast<size_t>(y) * static_cast<size_t>(m_w) + static_cast<size_t>(x);
  }

  int m_w;
  int m_h;
  std::vector<bool> m_ink;
};

// The pages' backdrop: a double frame, a black band at the top for the
// page's title and a rule above the page buttons at the foot.
std::vector<BYTE> Backdrop() {
  Picture p(kPanelWidth, kPanelHeight);
  p.Frame(0, 0, kPanelWidth, kPanelHeight);
  p.Frame(2, 2, kPanelWidth - 2, kPanelHeight - 2);
  // The band covers rows 2 to 33, enough for the 28-row title that PageMaker::Room places at y 4.
  p.Fill(2, 2, kPanelWidth - 2, 34);
  // The rule takes rows 200 and 201, and the pages place their bottom buttons from y 204. Moving
  // either means moving the other.
  p.Fill(2, kPanelHeight - 40, kPanelWidth - 2, kPanelHeight - 38);
  for (int x = 8; x < kPanelWidth - 8; x += 4) p.Set(x, kPanelHeight - 36);
  return p.PanelBitmap();
}

// The name starts at x 32 and takes 6 pixels a character, so 10 characters fit; Set drops whatever
// goes past the edge.
std::vector<BYTE> Logo(const char* name) {
  Picture p(96, 32);
  p.Frame(0, 0, 96, 32);
  p.Ring(16, 16, 12, 2.5);
  p.Disc(16, 16, 5);
  p.Text(32, 9, name);
  return p.PanelBitmap();
}

std::vector<BYTE> Lamp() {
  Picture p(24, 24);
  p.Ring(12, 9, 8, 2);
  p.Fill(8, 17, 16, 19);
  p.Fill(9, 20, 15, 22);
  p.Disc(12, 9, 2.5);
  return p.PanelBitmap();
}

std::vector<BYTE> Arrow(bool up) {
  Picture p(24, 24);
  // Row 0 is empty (12 to 12) and each further row is two pixels wider, up to 22 at row 11. An up
  // arrow fills rows downward from y 3, a down arrow upward from y 20.
  for (int row = 0; row < 12; ++row) {
    const int y = up ? 3 + row : 20 - row;
    p.Fill(12 - row, y, 12 + row, y + 1);
  }
  p.Fill(8, up ? 15 : 3, 16, up ? 22 : 10);
  return p.PanelBitmap();
}

// The pages refer to the backdrop, lamp and arrow files by these same strings, so a file renamed
// here has to be renamed there too.
bool PutBitmaps(int code, int box, const char* siteName) {
  return File(code, box, "BACKDROPBMP_", Backdrop()) && File(code, box, "LOGO____BMP_", Logo(siteName)) &&
         File(code, box, "LAMP____BMP_", Lamp()) && File(code, box, "ARROW_UPBMP_", Arrow(true)) &&
         File(code, box, "ARROW_DNBMP_", Arrow(false));
}

// ---- panel font ------------------------------------------------------------------------------

// The system font at twice its size: a fixed-cell font of 12 x 26 with the
// same ranges, every pixel of a glyph four pixels.
std::vector<BYTE> LargeFont() {
  constexpr int kW = 6, kH = 13, kGlyphs = 192;
  constexpr int kBig = 2 * kW * 2 * kH;
  // A cell of 12 x 26 is 312 bits, exactly 39 bytes, where the small glyph takes 10.
  constexpr int kBytes = (kBig + 7) / 8;
  std::vector<BYTE> font(kSystemFontData, kSystemFontData + 14);  // header and ranges
  // The copied header still describes the small font. Bytes 1 and 2 take the new cell width and
  // height and byte 9 the new bytes per glyph, while the ranges carry over unchanged.
  font[1] = 2 * kW;
  font[2] = 2 * kH;
  font[4] = static_cast<BYTE>(-4);
  font[9] = kBytes;
  for (int g = 0; g < kGlyphs; ++g) {
    const BYTE* small = kSystemFontData + 14 + g * 10;
    std::vector<BYTE> big(kBytes, 0);
    for (int y = 0; y < 2 * kH; ++y)
      for (int x = 0; x < 2 * kW; ++x) {
        // Halving both coordinates turns each small pixel into a 2 x 2 block: x 5, y 3 reads bit 1
        // * 6 + 2 = 8 and writes bit 3 * 12 + 5 = 41.
        const int from = (y / 2) * kW + x / 2;
        if (!(small[from / 8] & (0x80 >> (from % 8)))) continue;
        const int to = y * 2 * kW + x;
        big[static_cast<size_t>(to / 8)] |= static_cast<BYTE>(0x80 >> (to % 8));
      }
    font.insert(font.end(), big.begin(), big.end());
  }
  return font;
}

// Adds the font before the font list is written; the pages then refer to it by its number,
// kLargeFont.
bool PutFonts(int code, int box) {
  if (!File(code, box, "LARGE___FNT_", LargeFont())) return false;
  CTPLCDFontEnum list;
  return list.WriteEnumFile(code, box);
}

// ---- pages -----------------------------------------------------------------------------------

struct PresetButton {
  const char* title;
  int preset;
};

// Style bits of a widget: title alignment (bits 0-3), border (4-5), fill (6-7).
constexpr DWORD kPlainLabel = (1u << 6) | (3u << 4);   // no fill, no border
constexpr DWORD kBandTitle = (2u << 6) | (3u << 4);    // white on black, no border
// In the fields above, 0xE0 is fill 3 with border 2, and the low 2 is the title's alignment to the
// right.
constexpr DWORD kPictureLeft = 0xE0 | (1u << 12) | 2;  // a button with its picture left, its title right

// One page being made through the page editor's own operations.
class PageMaker {
 public:
  // m_ok carries the outcome of the steps so far. Once false it stays false and later calls leave
  // the page alone, which lets them be chained without checks until Finish reports the result.
  // Object 0 is the page itself, so its title and backdrop go there.
  PageMaker(int code, int box, int number, const char* title) : m_code(code), m_box(box), m_number(number) {
    char name[16];
    std::snprintf(name, sizeof name, "PAGE%04dPAG_", number);
    CFFile blank;
    m_ok = blank.SetName(name) && blank.SetDeviceInfo(Identity(code, box)) &&
           CTPPageEd::InitNewPage(&blank) && m_page.SetFile(&blank) && m_page.SetText(CString(title), 0) &&
           m_page.SetBackdropName("BACKDROPBMP_", 0, 0);
  }

  // A widget of the kind with its text; every later call works on it.
  PageMaker& Add(int kind, int x, int y, int w, int h, const char* text, BYTE font = 1) {
    // Needed because the next line assigns m_ok afresh and would otherwise wipe out an earlier
    // failure.
    if (!m_ok) return *this;
    m_ok = m_page.AddWidget(x, y, kind);
    // The new widget is taken to be the last object, so its index is the count less one. Style,
    // Picture, Function and the calls built on them use this index until the next Add.
    m_n = CTPPageEd::GetObjectCount(&m_page) - 1;
    m_ok = m_ok && m_page.SetObjectRect(CRect(x, y, x + w, y + h), m_n) &&
           m_page.SetText(CString(text), m_n) && m_page.SetFontId(font, m_n);
    return *this;
  }
  PageMaker& Style(DWORD style) {
    m_ok = m_ok && m_page.SetStyle(style, m_n);
    return *this;
  }
  PageMaker& Picture(const char* bitmap) {
    m_ok = m_ok && m_page.SetBackdropName(bitmap, m_n, 0);
    return *this;
  }
  // A version-1 function with its parameters.
  PageMaker& Function(int function, const std::function<void(CTPWidgetFuncData&)>& set) {
    CTPWidgetFuncData data;
    set(data);
    // The widget's bytes are read after its function number is set, and ToBytes writes over them,
    // so bytes it leaves alone go back as they were.
    BYTE image[32] = {};
    m_ok = m_ok && m_page.SetFunctionNumber(function, m_n) && m_page.GetFunctionData(image, m_n);
    data.ToBytes(image, function);
    m_ok = m_ok && m_page.SetFunctionData(image, m_n);
    return *this;
  }
  // The lambda captures the arguments by reference, which holds because Function calls it before
  // returning. Level relies on the same.
  PageMaker& Preset(int area, int preset) {
    return Function(kFuncPreset, [&](CTPWidgetFuncData& d) {
      d.m_nArea = area;
      d.m_nPreset = preset;
      d.m_nFade = 2000;
    });
  }
  PageMaker& Level(int area, int channel, int percent) {
    return Function(kFuncChannelLevel, [&](CTPWidgetFuncData& d) {
      d.m_nArea = area;
      d.m_nChannel = channel;
      // The level counts downwards: 100 percent gives 0, 50 percent gives 255 - 127 = 128 and 0
      // percent gives 255.
      d.m_nLevel = 255 - percent * 255 / 100;
      d.m_nFade = 1000;
    });
  }
  PageMaker& Goto(int page) {
    m_ok = m_ok && m_page.SetFunctionNumber(kFuncGotoPage, m_n) &&
           m_page.SetGotoCode(static_cast<WORD>(page), m_n);
    return *this;
  }
  // The mask's top bit stands for area base + 1, the next for base + 2, and so on. Base 0 with
  // 0x40000000 is area 2; base 2 with 0x20000000, the third bit, is area 5.
  PageMaker& Link(int area, int base, DWORD mask) {
    CTPPageObALink link;
    link.SetArea(area);
    link.SetBaseLinkArea(base);
    link.SetLinkMask(mask);
    link.SetBeep(true);
    m_ok = m_ok && m_page.SetFunctionNumber(kFuncAreaLink, m_n) && m_page.SetAreaLink(&link, m_n);
    return *this;
  }

  // The usual widgets of a room page: its title, preset buttons, a slider
  // per channel and the buttons to the other pages.
  PageMaker& Room(int area, const std::vector<PresetButton>& presets,
                  const std::vector<const char*>& channels) {
    // Has to be the first widget on the page, because Title writes to object 1. The text stays
    // empty here until Title fills it.
    Add(kKindText, 8, 4, 304, 28, "", kLargeFont).Style(kBandTitle);
    // Four buttons fit: the fourth covers y 150 to 179, and a fifth, from 186, would run into the
    // page buttons at 204.
    for (size_t i = 0; i < presets.size(); ++i) {
      Add(kKindButton, 10, 42 + static_cast<int>(i) * 36, 104, 30, presets[i].title)
          .Preset(area, presets[i].preset);
      if (i == 0) Style(kPictureLeft).Picture("LAMP____BMP_");
    }
    // Three channels fit: the sliders stand at x 134, 200 and 266, and the third label ends at x
    // 313 of 320. The place in the list gives the channel number, counted from 1.
    for (size_t c = 0; c < channels.size(); ++c) {
      const int x = 134 + static_cast<int>(c) * 66;
      Add(kKindSlider, x, 42, 30, 120, channels[c]).Level(area, static_cast<int>(c) + 1, 100);
      Add(kKindText, x - 17, 164, 64, 16, channels[c]).Style(kPlainLabel);
    }
    return *this;
  }

  bool Finish() {
    // The page reaches the project only in this method, so one with a failed step leaves no file
    // behind.
    if (!m_ok) return false;
    std::vector<BYTE> data = m_page.Data();
    char name[16];
    std::snprintf(name, sizeof name, "PAGE%04dPAG_", m_number);
    return File(m_code, m_box, name, data);
  }

  // The title text's object: the first widget of a room page.
  PageMaker& Title(const char* text) {
    // Leaves m_n alone, so a Style or Picture called next still acts on the widget added last.
    m_ok = m_ok && m_page.SetText(CString(text), 1);
    return *this;
  }

 private:
  CTPPageEd m_page;
  int m_code;
  int m_box;
  int m_number;
  int m_n = 0;
  bool m_ok = false;
};

bool PutLobbyPages(int code, int box) {
  // The third argument is the page number that the Goto calls refer to, so renumbering a page
  // means changing the buttons that lead to it.
  PageMaker lobby(code, box, 1, "Lobby");
  lobby.Room(1, {{"Welcome", 1}, {"Evening", 2}, {"Cleaning", 3}, {"Off", 4}}, {"Downlights", "Washers"})
      .Title("Lobby")
      .Add(kKindButton, 10, 204, 96, 28, "Meeting Room")
      .Goto(2)
      .Add(kKindButton, 112, 204, 96, 28, "Garden")
      .Goto(3)
      .Add(kKindButton, 214, 204, 96, 28, "Join Bar")
      .Link(1, 0, 0x40000000u);  // the lobby's area with area 2, the bar
  PageMaker meeting(code, box, 2, "Meeting Room");
  meeting
      .Room(3, {{"Presentation", 1}, {"Meeting", 2}, {"Break", 3}, {"Off", 4}},
            {"Screen end", "Table", "Back"})
      .Title("Meeting Room")
      .Add(kKindButton, 10, 204, 70, 28, "Lobby")
      .Goto(1)
      .Style(kPictureLeft)
      .Picture("ARROW_UPBMP_")
      .Add(kKindButton, 86, 204, 70, 28, "Garden")
      .Goto(3)
      .Add(kKindButton, 162, 204, 148, 28, "Open Partition")
      .Link(3, 2, 0x20000000u);  // area 3 with area 5, the room behind the partition
  PageMaker garden(code, box, 3, "Garden");
  garden.Room(4, {{"Path lights", 1}, {"Feature", 2}, {"All on", 3}, {"Off", 4}}, {"Path", "Fountain"})
      .Title("Garden")
      .Add(kKindText, 130, 182, 180, 16, "Lights go off at dawn")
      .Style(kPlainLabel)
      .Add(kKindButton, 10, 204, 96, 28, "Lobby")
      .Goto(1)
      .Add(kKindButton, 112, 204, 96, 28, "Meeting Room")
      .Goto(2)
      .Add(kKindButton, 214, 204, 96, 28, "Full")
      .Level(4, 1, 100);
  // The three pages are complete before the first is stored; && then stops at the first that
  // failed.
  return lobby.Finish() && meeting.Finish() && garden.Finish();
}

bool PutBarPages(int code, int box) {
  // Each panel numbers its own pages, so Goto(2) here leads to the terrace and not to the meeting
  // room.
  PageMaker bar(code, box, 1, "Bar");
  bar.Room(2, {{"Day", 1}, {"Cocktail", 2}, {"Late", 3}, {"Off", 4}}, {"Counter", "Pendants", "Shelves"})
      .Title("Bar")
      .Add(kKindButton, 10, 204, 96, 28, "Terrace")
      .Goto(2)
      .Add(kKindButton, 112, 204, 198, 28, "Join Lobby")
      .Link(2, 0, 0x80000000u);  // the bar's area with area 1, the lobby
  PageMaker terrace(code, box, 2, "Terrace");
  terrace.Room(6, {{"Dinner", 1}, {"Party", 2}, {"Off", 3}}, {"Heaters", "Festoons"})
      .Title("Terrace")
      .Add(kKindButton, 10, 204, 96, 28, "Bar")
      .Goto(1)
      .Style(kPictureLeft)
      .Picture("ARROW_DNBMP_");
  return bar.Finish() && terrace.Finish();
}

// ---- names, LCD settings ---------------------------------------------------------------------

// A name as the user numbers it: an area, a channel or preset of an area,
// or an event.
struct NameEntry {
  int first;
  int second;
  const char* text;
};

// The kind picks both the file and the numbering: 1 areas, 2 channels, 3 presets, 4 events. Areas
// are stored as given and the others one lower, so {3, 1, "Screen end"} of kind 2 becomes area 3,
// channel 0.
bool PutNames(int code, int box, int kind, const std::vector<NameEntry>& entries) {
  CTPNamesFileInfo names(kind);
  names.Load(Identity(code, box));
  for (const NameEntry& e : entries) {
    CTPName* name = names.AddName(e.text);
    // The files count channels, presets and events from 0.
    name->SetFirst(kind == 4 ? e.first - 1 : e.first);
    name->SetSecond(kind == 2 || kind == 3 ? e.second - 1 : e.second);
  }
  // Serves only to receive the bytes that names.Write produces. File makes the one the project
  // keeps, and this one is freed on return.
  auto file = std::make_unique<CFFile>();
  if (!file->SetDevice(code, box) || !file->SetName(NamesFileName(kind)) || !names.Write(file.get()))
    return false;
  return File(code, box, NamesFileName(kind), file->Data());
}

// Both panels get the same names. The channel names repeat the slider labels of the pages and the
// entries of kDimmerChannels, so the three have to change together.
bool PutSiteNames(int code, int box) {
  return PutNames(code, box, 1,
                  {{1, 0, "Lobby"},
                   {2, 0, "Bar"},
                   {3, 0, "Meeting Room"},
                   {4, 0, "Garden"},
                   {5, 0, "Annexe"},
                   {6, 0, "Terrace"}}) &&
         PutNames(code, box, 2,
                  {{1, 1, "Downlights"},
                   {1, 2, "Washers"},
                   {2, 1, "Counter"},
                   {2, 2, "Pendants"},
                   {2, 3, "Shelves"},
                   {3, 1, "Screen end"},
                   {3, 2, "Table"},
                   {3, 3, "Back"},
                   {4, 1, "Path"},
                   {4, 2, "Fountain"}}) &&
         PutNames(code, box, 3,
                  {{1, 1, "Welcome"},
                   {1, 2, "Evening"},
                   {1, 3, "Cleaning"},
                   {1, 4, "Off"},
                   {3, 1, "Presentation"},
                   {3, 2, "Meeting"},
                   {3, 3, "Break"},
                   {3, 4, "Off"}}) &&
         PutNames(code, box, 4, {{1, 0, "Opening"}, {2, 0, "Closing"}, {3, 0, "Night watch"}});
}

std::vector<BYTE> PanelEeprom(int startPage) {
  std::vector<BYTE> image(8192, 0xFF);  // an erased EEPROM but for what the panel set
  CTPLCDSettings lcd;
  // Decoding the erased image gives the settings their starting values. Encode later writes into
  // the same image, so bytes it does not touch remain 0xFF.
  lcd.Decode(image.data(), image.size());
  lcd.SetContrastPercent(70);
  lcd.SetBrightness(90);
  lcd.SetInactiveBrightness(20);
  lcd.SetStartPage(startPage);
  lcd.SetTimeout(300);
  lcd.SetPasswordMask(0);
  lcd.SetBeepEnabled(true);
  lcd.SetRotationNormal(true);
  // An empty image tells MakeNetworkContent that the settings could not be made.
  if (!lcd.Encode(image.data(), image.size())) return {};
  return image;
}

// ---- the IR device ---------------------------------------------------------------------------

// A remote control's code in the Pronto form: 38 kHz, a lead-in, the
// address and command bits with their complements, a stop bit, and the
// repeat burst.
std::string RemoteCode(int address, int command) {
  // 0022 and 0002 are hexadecimal counts of the pairs that follow: 34 sent once (lead-in, 32 bits,
  // stop) and 2 for the repeat. Changing the number of bits means changing the first count as
  // well.
  std::string text = "0000 006D 0022 0002 0157 00AC";
  // From the lowest byte up: address, its complement, command, its complement. Address 0x30 with
  // command 0x10 gives 0xEF10CF30. Both must lie within 0 to 255, or they would spill into the
  // next byte.
  const unsigned bits = static_cast<unsigned>(address) | (static_cast<unsigned>(~address & 0xFF) << 8) |
                        (static_cast<unsigned>(command) << 16) |
                        (static_cast<unsigned>(~command & 0xFF) << 24);
  // Bits go out lowest first. A 1 differs from a 0 only in its longer gap, 0041 against 0016.
  for (int i = 0; i < 32; ++i) text += (bits >> i) & 1 ? " 0015 0041" : " 0015 0016";
  text += " 0015 0689 0157 0056 0015 0E94";
  return text;
}

bool PutIRDatabase() {
  const CDeviceInfo device = Identity(kIR, 1);
  CTPDIRFileInfo db;
  // The files are created and then read back, so the models and components below are added to a
  // loaded database.
  db.CreateFiles(device);
  db.Read(device);
  if (!db.IsLoaded()) return false;
  struct Model {
    const char* name;
    const char* description;
    int address;
    std::vector<const char*> operations;
  };
  const std::vector<Model> models = {
      {"Projector", "Meeting room projector", 0x30, {"Power On", "Power Off", "HDMI 1", "HDMI 2", "Freeze"}},
      {"Screen", "Motorised screen", 0x41, {"Down", "Up", "Stop"}},
      {"Lobby TV",
       "Television in the lobby",
       0x07,
       {"Power", "Volume Up", "Volume Down", "Mute", "Channel Up", "Channel Down"}},
      {"Music", "Background music amplifier", 0x5A, {"Power", "Volume Up", "Volume Down", "Source"}},
  };
  std::vector<CTPDIRModel*> made;
  for (const Model& m : models) {
    CTPDIRModel* model = db.AddModel(m.name, m.description);
    // Commands count up from 0x10 within each model, so the order of the operations decides their
    // codes: HDMI 1, the projector's third, gets 0x12.
    int command = 0x10;
    for (const char* op : m.operations)
      db.AddOperation(model, op)->SetCodeFromHex(RemoteCode(m.address, command++).c_str());
    // Kept in the order of the models list, because a Component names its model by its place
    // there.
    made.push_back(model);
  }
  struct Component {
    const char* name;
    int model;
    int output;
    int power;
  };
  for (const Component& c : std::vector<Component>{{"Meeting projector", 0, 0, 2},
                                                   {"Meeting screen", 1, 1, 1},
                                                   {"Lobby TV", 2, 2, 1},
                                                   {"Bar music", 3, 4, 3}}) {
    CTPDIRComponent* component = db.AddComponent(c.name);
    // Turns the place in the list into the id the database gave the model: Bar music has 3, which
    // is the fourth model, Music.
    component->m_nModelId = made[static_cast<size_t>(c.model)]->m_nId;
    component->m_nOutput = c.output;
    component->m_nPowerType = c.power;
  }
  db.UpdateModelsInUse();
  return db.Save(TRUE);
}

// ---- the dimmer and the DMX content of the panel that drives it -----------------------------

// The dimmer's channels: name, area and the channel's number in its area.
struct DimmerChannel {
  const char* name;
  int area;
  int channel;
};
// Entry i describes the dimmer's channel i + 1. PutDmxContent and DimmerSettings both read this
// table, which keeps the panel's DMX data in step with the dimmer's own settings.
const DimmerChannel kDimmerChannels[kChannels] = {
    {"Downlights", 1, 1}, {"Washers", 1, 2},    {"Counter", 2, 1}, {"Pendants", 2, 2},
    {"Shelves", 2, 3},    {"Screen end", 3, 1}, {"Table", 3, 2},   {"Back", 3, 3},
    {"Path", 4, 1},       {"Fountain", 4, 2},   {"Heaters", 6, 1}, {"Festoons", 6, 2},
};

bool PutDmxContent(int code, int box) {
  const CDeviceInfo device = Identity(code, box);
  CTPDMXDimChs dimmer;
  dimmer.SetChannelCount(kChannels);
  if (!dimmer.NewDimmerFile(device)) return false;
  dimmer.ReadDimmerFile(device);
  // The loop below uses kChannels entries without testing the pointers, so the size has to match
  // first.
  if (!dimmer.IsLoaded() || dimmer.GetSize() != kChannels) return false;
  for (int c = 0; c < kChannels; ++c) {
    CTPDMXDimCh* channel = dimmer.GetChannel(c);
    channel->SetName(kDimmerChannels[c].name);
    channel->SetArea(kDimmerChannels[c].area);
    channel->SetChannel(kDimmerChannels[c].channel);
  }
  dimmer.SetDeviceName("12 Channel Dimmer Box 3");
  // The scenes first: the dimmer data lists them.
  if (!CTPDMXIndexData::CreateSceneIndex(code, box)) return false;
  CTPDMXIndexData index;
  if (!index.Load(code, box)) return false;
  struct SceneSpec {
    const char* name;
    int area;
    int preset;
    int base;
  };
  // The last number is the level for the channels of the scene's own area: Lobby welcome puts
  // channels 1 and 2 at 230 and the other ten at 25.
  const SceneSpec scenes[] = {{"Lobby welcome", 1, 1, 230}, {"Lobby evening", 1, 2, 150},
                              {"Bar cocktail", 2, 2, 110},  {"Bar late", 2, 3, 60},
                              {"Presentation", 3, 1, 40},   {"Garden night", 4, 1, 180}};
  int number = 1;
  for (const SceneSpec& s : scenes) {
    auto scene = std::make_unique<CTPDMXScene>();
    scene->SetNumber(number++);
    scene->SetArea(s.area);
    scene->SetPreset(s.preset);
    scene->SetName(s.name);
    // The scene's own area at its level, the rest of the site dimmed low.
    for (int c = 1; c <= kChannels; ++c)
      scene->SetLevel(c, kDimmerChannels[c - 1].area == s.area ? s.base : 25);
    // The scene is released only once the index has accepted it; on failure the unique_ptr still
    // frees it.
    if (!index.AddScene(scene.get())) return false;
    scene.release();
  }
  if (!index.WriteSceneIndex()) return false;
  dimmer.WriteDimmerFile();
  return FindProjectFile(code, box, dimmerfile::kFileName) != nullptr;
}

// The dimmer's settings: each channel in its area, four presets (full,
// evening, low, off) and the levels the lobby stands at.
std::string DimmerSettings() {
  // This dimmer exists only to have its settings written out as text, so the format of that text
  // stays in SimDimmer.
  SimDimmer dimmer(kDimmer, kDimmerBox, kChannels);
  // As levels these become 255, 153, 63 and 0; the integer division drops the fraction of 63.75.
  const int presetPercent[] = {100, 60, 25, 0};
  for (int c = 1; c <= kChannels; ++c) {
    // The first call stores the channel's area, the second its number within that area.
    dimmer.Set(1, 0, c, static_cast<std::uint32_t>(kDimmerChannels[c - 1].area));
    dimmer.Set(1, 1, c, static_cast<std::uint32_t>(kDimmerChannels[c - 1].channel));
    for (int p = 1; p <= 4; ++p)
      dimmer.Set(3, 3, c, static_cast<std::uint32_t>(presetPercent[p - 1] * 255 / 100), p);
  }
  // Channels 1 and 2 are the lobby's Downlights and Washers, left at 100 and 60 percent.
  dimmer.SetLevel(1, 255);
  dimmer.SetLevel(2, 153);
  return dimmer.SettingsText();
}

// Gathers what one device starts with. The panels pass an EEPROM image, the dimmer a settings text
// and the IR device neither, which leaves those pieces empty.
DeviceContent Collect(ContentProject& project, int code, int box, std::vector<BYTE> eeprom = {},
                      std::string settings = {}) {
  DeviceContent content;
  content.code = static_cast<std::uint8_t>(code);
  content.box = static_cast<std::uint16_t>(box);
  content.eeprom = std::move(eeprom);
  content.settings = std::move(settings);
  const CFFiles* files = project.Files().GetDeviceFiles(code, box);
  for (int i = 0; i < ProjectFileCount(files); ++i) {
    const CFFile* file = ProjectFileAt(files, i);
    // The name is the key, so a second file of the same name would replace the first.
    content.files[file->GetName().GetString()] = file->Data();
  }
  return content;
}

}  // namespace

// Adds the device when the project lacks it, so merely asking for a device's files makes it known.
CFFiles* ContentProject::GetDeviceFiles(int code, int box) {
  CFFiles* files = m_files.GetDeviceFiles(code, box);
  return files ? files : m_files.AddDevice(code, box);
}

bool ContentProject::AddFile(CFFile* file, bool updateViews) {
  int code = 0, box = 0;
  // Refuses a null file or one with no device set; the file then remains the caller's.
  if (!file || !file->GetDevice(&code, &box)) return false;
  // Called for its effect alone: a new device is added before its first file is.
  GetDeviceFiles(code, box);
  return m_files.AddFile(file, updateViews);
}

// Gives null for an unknown device or name and, unlike GetDeviceFiles, adds nothing.
CFFile* ContentProject::GetProjectFile(int code, int box, const char* name) {
  CFFiles* files = m_files.GetDeviceFiles(code, box);
  int index = -1;
  return files && files->FindByName(name, &index) ? files->GetFile(index) : nullptr;
}

// Returns one entry per device in the order of the Collect calls, or an empty list with the reason
// in error, which may be null.
std::vector<DeviceContent> MakeNetworkContent(std::string* error) {
  ContentProject project;
  // Has to stand before the first step runs: File goes through GetProjectFiles() while Collect
  // reads this project, and the scope joins the two.
  ContentProject::Scope scope(project);
  // The steps put no file on the dimmer, so this loop is what makes it known to the project before
  // Collect asks for it.
  for (const auto& [code, box] : {std::pair{kPanel, 2}, {kIR, 1}, {kSecondPanel, 5}, {kDimmer, kDimmerBox}})
    project.GetDeviceFiles(code, box);
  struct Step {
    const char* what;
    std::function<bool()> make;
  };
  const Step steps[] = {
      {"the first panel's bitmaps", [] { return PutBitmaps(kPanel, 2, "Lobby"); }},
      {"the first panel's fonts", [] { return PutFonts(kPanel, 2); }},
      {"the first panel's pages", [] { return PutLobbyPages(kPanel, 2); }},
      {"the first panel's names", [] { return PutSiteNames(kPanel, 2); }},
      {"the second panel's bitmaps", [] { return PutBitmaps(kSecondPanel, 5, "Bar"); }},
      {"the second panel's fonts", [] { return PutFonts(kSecondPanel, 5); }},
      {"the second panel's pages", [] { return PutBarPages(kSecondPanel, 5); }},
      {"the second panel's names", [] { return PutSiteNames(kSecondPanel, 5); }},
      {"the first panel's DMX dimmer data and scenes", [] { return PutDmxContent(kPanel, 2); }},
      {"the IR database", [] { return PutIRDatabase(); }},
  };
  std::vector<DeviceContent> out;
  // The first failure ends the build and names its step, so a half-made network is not returned.
  for (const Step& step : steps) {
    if (!step.make()) {
      if (error) *error = std::string("cannot make ") + step.what;
      return {};
    }
  }
  // Both panels start on their page 1, the Lobby on the first and the Bar on the second.
  const std::vector<BYTE> firstEeprom = PanelEeprom(1);
  const std::vector<BYTE> secondEeprom = PanelEeprom(1);
  if (firstEeprom.empty() || secondEeprom.empty()) {
    if (error) *error = "cannot make the panels' LCD settings";
    return {};
  }
  out.push_back(Collect(project, kPanel, 2, firstEeprom));
  out.push_back(Collect(project, kIR, 1));
  out.push_back(Collect(project, kSecondPanel, 5, secondEeprom));
  out.push_back(Collect(project, kDimmer, kDimmerBox, {}, DimmerSettings()));
  return out;
}

}  // namespace varnetsim
