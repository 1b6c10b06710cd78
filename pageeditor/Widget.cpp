/*
 * Paints one held page object at a time. Draw sets up the device context, works out the scaled
 * rectangle, loads a font and then branches on the tag; the private helpers read the context, zoom
 * and rectangle that Draw left in the members, so they work only while it runs. A button is built
 * up in layers: fill, picture, border, title. The title goes through the panel font's own glyph
 * bitmaps when a font was loaded, else through the font Draw selected.
 */
#include "pageeditor/Widget.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "pageeditor/PanelResources.h"
#include "pageeditor/TPBackdrop.h"
#include "pageeditor/TPLCDFontEnum.h"
#include "pageeditor/WidgetRect.h"
#include "platform/gdi/DcScope.h"
#include "project/FFile.h"
#include "project/OptKRN.h"

namespace {

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr char kFallbackFace[] = "Courier New";
constexpr int kFallbackHeight = 15;
constexpr int kKnobHeight = 11;

enum class Kind { kSlider, kButton, kOther };

// The tag field holds 8 characters with no terminator when it is full.
Kind KindOfTag(const char* tag) {
  static const char* const kSliders[] = {"<slid>", "<sld2>"};
  static const char* const kButtons[] = {"<butt>", "<but2>", "<text>", "<txt2>"};
  // The bounded length check comes first: every known tag has six characters, so the comparisons
  // below never read past the field.
  if (strnlen(tag, 8) != 6) return Kind::kOther;
  for (const char* t : kSliders)
    if (std::memcmp(tag, t, 6) == 0) return Kind::kSlider;
  for (const char* t : kButtons)
    if (std::memcmp(tag, t, 6) == 0) return Kind::kButton;
  return Kind::kOther;
}

// The pattern of the grey fill and the slider knob: single pixels at zoom 1,
// 2 x 2 blocks at every other zoom. The bitmap lives as long as the brush.
class PatternBrush {
 public:
  explicit PatternBrush(float zoom)
      : m_bitmap(LoadPanelPatternBitmap(zoom == 1.0f ? IDB_PATTERN_CHECKER : IDB_PATTERN_BLOCKS)),
        m_brush(m_bitmap ? ::CreatePatternBrush(m_bitmap) : nullptr) {}
  // The brush was made from the bitmap and goes first. The stock brush that Get may return is
  // never deleted here.
  ~PatternBrush() {
    if (m_brush) DeleteObject(m_brush);
    if (m_bitmap) DeleteObject(m_bitmap);
  }
  PatternBrush(const PatternBrush&) = delete;
  PatternBrush& operator=(const PatternBrush&) = delete;
  // A stock grey brush stands in when the resource is missing.
  HBRUSH Get() const { return m_brush ? m_brush : static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)); }

 private:
  // Must stay declared before m_brush: members are initialised in this order, and the brush is
  // created from the bitmap.
  HBITMAP m_bitmap;
  HBRUSH m_brush;
};

}  // namespace

bool CWidget::SetObject(const CTPPageOb* object) {
  if (!object) return false;
  m_object.CopyFrom(*object);
  return true;
}

int CWidget::CountTitleLines(const CString& title) {
  // An empty title counts as one line, and a line feed at the end adds an empty last line.
  int lines = 1;
  for (int i = 0; i < title.GetLength(); ++i) lines += title[i] == '\n';
  return lines;
}

CString CWidget::GetTitleLine(const CString& title, int index) {
  int start = 0;
  for (int seen = 0; seen < index; ++seen) {
    const int feed = title.Find('\n', start);
    if (feed < 0) return CString();
    start = feed + 1;
  }
  int end = start;
  while (end < title.GetLength() && end - start < kMaxLineChars && title[end] != '\n' && title[end] != '\r')
    ++end;
  return title.Mid(start, end - start);
}

void CWidget::Draw(CDC* dc, int x0, int y0, float zoom) {
  if (!dc || !dc->GetSafeHdc()) return;
  m_dc = dc;
  m_x0 = x0;
  m_y0 = y0;
  // The raw zoom goes on to the pattern, the backdrop and the text width; all other sizes use the
  // whole step m_z. Zoom 2.7 gives m_z = 2, and 100 gives 64.
  m_zoom = zoom;
  // The view zooms by whole steps; anything below 1 still draws at 1 so
  // that pens and rectangles keep a size.
  m_z = std::max(1, static_cast<int>(std::min(zoom, 64.0f)));

  // The font and pen selected here stay in place for all the helpers: outlines use this pen, and
  // DrawDcTitle measures and writes in this font.
  DcScope scope(*dc);
  scope.Select(CreateFont(kFallbackHeight * m_z, 0, 0, 0, zoom > 1.0f ? FW_BOLD : 0, 0, 0, 0, 0, 0, 0, 0, 0,
                          kFallbackFace),
               DcScope::kDelete);
  scope.Select(CreatePen(PS_SOLID, m_z, kBlue), DcScope::kDelete);

  CRect rect;
  // Clamping happens in panel pixels, before scaling, and touches only the local rectangle, not
  // the object. With x = 10, x0 = 5 and m_z = 2 the left edge lands at 25.
  MakeWidgetRect(&rect, m_object.GetX(), m_object.GetY(), m_object.GetWidth(), m_object.GetHeight(), kKindOther);
  m_left = x0 + m_z * rect.left;
  m_top = y0 + m_z * rect.top;
  m_width = m_z * rect.Width();
  m_height = m_z * rect.Height();

  // Has to come before the switch, as DrawButton picks the way to draw the title by m_fontLoaded.
  LoadFont();
  switch (KindOfTag(m_object.GetTag())) {
    case Kind::kSlider:
      DrawSlider();
      break;
    case Kind::kButton:
      DrawButton();
      break;
    case Kind::kOther:
      dc->Rectangle(m_left, m_top, Right(), Bottom());
      break;
  }

  scope.Restore();
  // Only the per-drawing state is cleared; m_fontLoaded stays for HadPanelFont.
  m_dc = nullptr;
  m_x0 = m_y0 = 1;
  m_zoom = 1.0f;
}

void CWidget::LoadFont() {
  // One CWidget draws many objects in turn, so the result for the previous object must not carry
  // over.
  m_fontLoaded = false;
  const int fontId = m_object.GetFontId();
  int code = 0;
  int box = 0;
  // Number 1 is the default font and 0 marks a reusable record of the list:
  // both are the system font, as the widget's font page shows them.
  if (fontId != 1 && fontId != 0 && m_object.GetOwnerDevice(&code, &box) &&
      CTPLCDFontEnum::DeviceHasFontList(code, box)) {
    CTPLCDFontEnum list;
    CFFile* file = nullptr;
    // Any step that fails leaves the flag false, and the system font is tried next.
    m_fontLoaded = list.ReadForDevice(code, box) && list.GetFontFile(&file, fontId) && m_font.Load(file);
  }
  if (!m_fontLoaded) {
    CFFile system;
    m_fontLoaded = CTPLCDFontEnum::GetSystemFontFile(&system) && m_font.Load(&system);
  }
}

void CWidget::DrawSlider() {
  const int cx = m_left + m_width / 2;
  m_dc->Rectangle(cx - m_z, m_top, cx + m_z, Bottom());
  // Declared before the scope so that it is destroyed after it: GDI does not delete a brush that
  // is still selected.
  PatternBrush pattern(m_zoom);
  DcScope scope(*m_dc);
  scope.Select(pattern.Get());
  m_dc->Rectangle(m_left, Bottom() - kKnobHeight * m_z, Right(), Bottom());
}

void CWidget::DrawButton() {
  const DWORD style = m_object.GetStyle();
  const int fill = static_cast<int>((style >> 6) & 3);
  const int border = static_cast<int>((style >> 4) & 3);
  // Filling and picture drawing may change the background colour; it is put back before the title
  // is written.
  const COLORREF background = m_dc->GetBkColor();
  {
    DcScope scope(*m_dc);
    // With a hollow brush the border rectangle below draws only its outline and leaves the fill
    // and picture visible.
    scope.Select(GetStockObject(HOLLOW_BRUSH));
    const RECT area = {m_left, m_top, Right(), Bottom()};
    if (fill == kFillGrey) {
      PatternBrush pattern(m_zoom);
      FillRect(*m_dc, &area, pattern.Get());
    } else if (fill == kFillBlack || fill == kFillWhite) {
      m_dc->FillSolidRect(&area, fill == kFillBlack ? kBlack : kWhite);
    }

    DrawPicture();

    // Flat and double borders both get this single outline; the 3D border adds to it.
    if (border != kBorderNone) m_dc->Rectangle(m_left, m_top, Right(), Bottom());
    if (border == kBorder3D) {
      // At zoom 1 this puts the second line two pixels in from the right and bottom, right beside
      // the outline, so those edges look thicker.
      const int d = m_z + 1;
      m_dc->MoveTo(m_left, Bottom() - d);
      m_dc->LineTo(Right() - d, Bottom() - d);
      m_dc->LineTo(Right() - d, m_top);
      // The light inner edge at the left and top goes only on grey and black fills; on white it
      // would not show.
      if (fill == kFillGrey || fill == kFillBlack) {
        DcScope light(*m_dc);
        light.Select(CreatePen(PS_SOLID, m_z, kWhite), DcScope::kDelete);
        m_dc->MoveTo(m_left + m_z, Bottom() - 2 * m_z);
        m_dc->LineTo(m_left + m_z, m_top + m_z);
        m_dc->LineTo(Right() - 2 * m_z, m_top + m_z);
      }
    }
  }
  m_dc->SetBkColor(background);

  if ((style & 3) == kAlignHidden || m_object.GetText().IsEmpty()) return;
  if (m_fontLoaded)
    DrawPanelTitle(fill);
  else
    DrawDcTitle();
}

void CWidget::DrawPicture() {
  char name[15] = {};
  if (!m_object.GetLabel(name, 0) || name[0] == '\0') return;
  int ox = 0;
  int oy = 0;
  m_object.GetLabelOffsets(&ox, &oy, 0);
  int code = 0;
  int box = 0;
  // The picture is looked up by name among the owner device's files, so an object without an owner
  // shows none.
  if (!m_object.GetOwnerDevice(&code, &box)) return;
  const CFFile* file = CTPBackdrop::FindBitmapFile(code, box, name);
  CRect bitmap;
  if (!CTPBackdrop::GetBitmapRect(file, &bitmap)) return;
  const int bw = m_z * bitmap.Width();
  const int bh = m_z * bitmap.Height();

  // The starting value is the centred position, which the cases below replace. The margins of 2
  // are device pixels and do not grow with the zoom.
  int px = m_left + m_width / 2 - bw / 2;
  switch ((m_object.GetStyle() >> 12) & 3) {
    case kAlignLeft:
      px = m_left + 2;
      break;
    case kAlignRight:
      px = m_left + m_width - bw - 2;
      break;
    default:  // centre, and 3, which has no position of its own
      break;
  }
  int py = m_top + m_height / 2 - bh / 2;
  switch ((m_object.GetStyle() >> 14) & 3) {
    case kVAlignTop:
      py = m_top + 2;
      break;
    case kVAlignBottom:
      py = m_top + m_height - bh - 2;
      break;
    default:
      break;
  }
  px += ox;
  py += oy;

  // The picture, with its frame, is clipped to the widget; it maps its
  // pixels as a fresh memory context would, white on black.
  DcScope scope(*m_dc);
  // Saving first lets the narrower clip area and the colours end with the scope. Otherwise objects
  // drawn later would be clipped to this widget.
  scope.Save();
  m_dc->IntersectClipRect(m_left, m_top, Right(), Bottom());
  m_dc->SetBkColor(kWhite);
  m_dc->SetTextColor(kBlack);
  scope.Select(GetStockObject(WHITE_BRUSH));
  CTPBackdrop backdrop;
  backdrop.SetZoom(m_zoom);
  backdrop.Draw(m_dc, file, px, py, true);
}

void CWidget::DrawPanelTitle(int fill) {
  const DWORD style = m_object.GetStyle();
  const CString title = m_object.GetText();
  // This is the index of the last line, not a count: three lines give 2, and the limit gives 20.
  const int last = std::min(CountTitleLines(title) - 1, kMaxLines - 1);
  const bool fixed = m_font.GetFlags() == 0;
  const COptKRN* options = GetAppOptions();
  const bool frames = options && (options->GetTBA() & kTbaGlyphFrames) != 0;
  CTPBackdrop backdrop;
  backdrop.SetZoom(m_zoom);
  backdrop.SetInvert(fill == kFillBlack);
  int mWidth = 0;
  int mHeight = 0;
  m_font.GetCharSize('M', &mWidth, &mHeight);
  const int lh = m_z * m_font.GetMaxHeight();
  std::vector<BYTE> glyph;

  for (int i = 0; i <= last; ++i) {
    const CString line = GetTitleLine(title, i);
    const int w = m_font.GetTextWidth(line, m_zoom);
    int x = m_left + m_width / 2 - w / 2;
    if ((style & 3) == kAlignLeft) x = m_left + 2;
    if ((style & 3) == kAlignRight) x = m_left + m_width - w;
    // A line wider than the widget starts at its left edge and runs over on the right.
    int pen = std::max(x, m_left);
    // Centres the block of lines. With height 50, lh = 10 and three lines, the offsets are 10, 20
    // and 30, leaving 10 free above and below.
    int y = m_top + m_height / 2 - (lh * last) / 2 - lh / 2 + i * lh;
    if (((style >> 2) & 3) == kVAlignTop) y = m_top + 2 + i * lh;
    if (((style >> 2) & 3) == kVAlignBottom) y = m_top + m_height - 2 * m_z - (last + 1 - i) * lh;
    // The height of 'M' sets one baseline for the whole line, so glyphs of different heights line
    // up.
    const int baseline = y + m_z * mHeight;

    for (int c = 0; c < line.GetLength(); ++c) {
      // Without the cast, characters above 127 would be negative where char is signed.
      const int ch = static_cast<unsigned char>(line[c]);
      int cw = 0;
      int chh = 0;
      int xoff = 0;
      int yoff = 0;
      if (!m_font.GetCharSize(ch, &cw, &chh) || !m_font.GetCharOffset(ch, &xoff, &yoff)) continue;
      if (m_font.HasChar(ch) && m_font.RenderCharBitmap(ch, &glyph)) {
        // A negative yoff drops a glyph below the baseline: with m_z = 1, baseline 40, chh = 9 and
        // yoff = -2, it covers rows 33 to 41.
        const int glyphTop = fixed ? baseline - m_z * chh : baseline - m_z * (chh + yoff);
        backdrop.DrawBitmapData(m_dc, glyph.data(), glyph.size(), pen, glyphTop, frames);
      } else if (!fixed) {
        continue;
      }
      pen += m_z * (cw + xoff);
    }
  }
}

void CWidget::DrawDcTitle() {
  const DWORD style = m_object.GetStyle();
  const CString title = m_object.GetText();
  const int last = std::min(CountTitleLines(title) - 1, kMaxLines - 1);
  // Places lines as DrawPanelTitle does, but from the measured size of each line and with no
  // bottom margin. A centred line that is too wide starts left of the widget.
  for (int i = 0; i <= last; ++i) {
    const CString line = GetTitleLine(title, i);
    const SIZE extent = m_dc->GetTextExtent(line);
    int x = m_left + m_width / 2 - extent.cx / 2;
    if ((style & 3) == kAlignLeft) x = m_left + 2;
    if ((style & 3) == kAlignRight) x = m_left + m_width - extent.cx;
    int y = m_top + m_height / 2 + extent.cy * i - extent.cy * last / 2 - extent.cy / 2;
    if (((style >> 2) & 3) == kVAlignTop) y = m_top + 2 + extent.cy * i;
    if (((style >> 2) & 3) == kVAlignBottom) y = m_top + m_height - extent.cy * (last + 1 - i);
    m_dc->TextOut(x, y, line);
  }
}
