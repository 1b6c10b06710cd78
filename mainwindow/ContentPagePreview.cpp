// The drawn previews: a touch-panel page with its backdrop and widgets, a
// panel bitmap, and a panel font as a glyph table or as a listing.
#include <algorithm>

#include "mainwindow/ContentPage.h"
#include "mainwindow/ViewDefault.h"
#include "pageeditor/TPBackdrop.h"
#include "pageeditor/TPLCDFont.h"
#include "pageeditor/TPPageOb.h"
#include "pageeditor/Widget.h"
#include "panelcontent/lcd/ui/TPLCD.h"
#include "project/FFile.h"

namespace {
constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 240;
constexpr int kCodes = 256;
constexpr int kTableColumns = 32;
// Header lines of the font listing lie this far apart.
constexpr int kHeaderStep = 16;

// The zoom scales the panel screen but not the margin: at zoom 2 the total is 640 by 480 plus
// kPageOrigin on every side.
SIZE PageTotal(int z) { return SIZE{kScreenWidth * z + 2 * kPageOrigin, kScreenHeight * z + 2 * kPageOrigin}; }
}  // namespace

// ---- Touch-panel page -------------------------------------------------------------------

void CViewPageVeskPage::DrawContent(CDC* dc) {
  const CSelObj* selection = m_pView->GetSelection();
  CFFile* file = m_pView->GetSelectedFile();
  // When this fails, control still reaches the tracker calls at the end.
  if (selection && (selection->GetKind() & SELKIND_FLASHFILE) && file) {
    const int z = CViewDefault::ZoomFactor();
    CTPLCD::DrawScreenOutline(dc, kPageOrigin, kPageOrigin, z);
    int code = 0;
    int box = 0;
    if (file->GetDataLength() == 0) {
      dc->TextOut(1, 15, "No data to display, possibly page not loaded");
    } else if (file->GetDevice(&code, &box)) {
      // The editor follows the project on every paint.
      m_pView->GetPageEditor().SetFile(file);
      // A true result ends the paint here, before the backdrop, the widgets and the tracker are
      // drawn.
      if (m_pView->FitScrollTotal(PageTotal(z))) return;
      CTPPageOb page;
      char label[16] = {};
      // Object 0 of the file supplies the label by which the backdrop bitmap is found; the widgets
      // follow from object 1.
      if (page.Attach(file, 0) && page.GetLabel(label, 0)) {
        if (const CFFile* backdrop = CTPBackdrop::FindBitmapFile(code, box, label)) {
          CRect size;
          int x = kPageOrigin;
          int y = kPageOrigin;
          if (CTPBackdrop::GetBitmapRect(backdrop, &size)) {
            // A smaller bitmap is centred: 200 pixels wide at zoom 2 moves x by 2 * 60 = 120.
            // Halving before scaling keeps the offset on a whole panel pixel. A bitmap as large as
            // the screen or larger starts at the page origin, as does one whose size cannot be
            // read.
            if (size.Width() < kScreenWidth) x += z * ((kScreenWidth - size.Width()) / 2);
            if (size.Height() < kScreenHeight) y += z * ((kScreenHeight - size.Height()) / 2);
          }
          CTPBackdrop drawer;
          drawer.SetZoom(static_cast<float>(z));
          drawer.Draw(dc, backdrop, x, y, true);
        }
      }
      // Drawn after the backdrop and before the widgets, so the grid lies between them.
      m_pView->GetAlignmentGrid().Draw(dc, kPageOrigin, kPageOrigin, static_cast<float>(z));
      CWidget widget;
      // The number of objects is not asked for; the first index that cannot be attached ends the
      // loop.
      for (int n = 1;; ++n) {
        CTPPageOb object;
        if (!object.Attach(file, n)) break;
        // The widget is given the address of an object that lives for one turn of the loop, so it
        // must be drawn in the same turn.
        widget.SetObject(&object);
        widget.Draw(dc, kPageOrigin, kPageOrigin, static_cast<float>(z));
      }
    }
  }
  // The tracker is adjusted to the scroll position before it is drawn, and drawn last so that it
  // lies on top of the widgets.
  m_pView->TrackerFollowsScroll();
  m_pView->GetTracker().Draw(dc);
}

// ---- Panel bitmap -----------------------------------------------------------------------

void CViewPageVeskBMP::DrawContent(CDC* dc) {
  m_pView->HideTracker();
  const CSelObj* selection = m_pView->GetSelection();
  const CFFile* file = m_pView->GetSelectedFile();
  if (!selection || !(selection->GetKind() & SELKIND_FLASHFILE) || !file) return;
  if (file->GetDataLength() == 0) {
    dc->TextOut(1, 15, "No data to display, possibly file not loaded");
    return;
  }
  int code = 0;
  int box = 0;
  // Only the success of the call matters here; the code and box are not used further.
  if (!file->GetDevice(&code, &box)) return;
  const int z = CViewDefault::ZoomFactor();
  // The size changes without ending this paint: the bitmap is drawn at once.
  m_pView->FitScrollTotal(PageTotal(z));
  CTPBackdrop drawer;
  drawer.SetZoom(static_cast<float>(z));
  drawer.Draw(dc, file, kPageOrigin, kPageOrigin, true);
}

// ---- Panel font -------------------------------------------------------------------------

std::vector<CString> CViewPageVeskFont::HeaderLines(const CTPLCDFont& font) {
  std::vector<CString> lines;
  CString line;
  const std::vector<BYTE>& data = font.Data();
  // Index 2 is read below, so at least three bytes are needed; shorter data shows both sizes as 0.
  const int cellWidth = data.size() > 2 ? data[1] : 0;
  const int cellHeight = data.size() > 2 ? data[2] : 0;
  lines.emplace_back("Font Data");
  line.Format("Flags=%d", static_cast<int>(font.GetFlags()));
  lines.push_back(line);
  line.Format("BBxs=%d,BBys=%d,BBxb=%d,BByb=%d", cellWidth, cellHeight, font.GetBBxb(), font.GetBByb());
  lines.push_back(line);
  int size = 0;
  // Values that cannot be read leave out their line, so the header varies in length. The glyph
  // listing uses the number of lines returned to place its first row.
  if (font.GetCharBitmapSize(0, &size)) {
    line.Format("BMSize=%d", size);
    lines.push_back(line);
  }
  line.Format("MaxWidth=%d", font.GetMaxWidth());
  lines.push_back(line);
  line.Format("MaxHeight=%d", font.GetMaxHeight());
  lines.push_back(line);
  int pos = 0;
  if (font.GetCharDataPos(&pos)) {
    line.Format("Char Data Pos=%04x", pos);
    lines.push_back(line);
  }
  if (font.GetTableIndex(&pos)) {
    line.Format("Table index=%04x", pos);
    lines.push_back(line);
  }
  line.Format("GapX=%d,GapY=%d", font.GetGapX(), font.GetGapY());
  lines.push_back(line);
  line.Format("NumChars=%d", static_cast<int>(font.GetNumChars()));
  lines.push_back(line);
  line.Format("NumRanges=%d", static_cast<int>(font.GetNumRanges()));
  lines.push_back(line);
  // Lists at most three ranges, numbered from 1, even when NumRanges shows more.
  for (int r = 0; r < static_cast<int>(font.GetNumRanges()) && r < 3; ++r) {
    int first = 0;
    int last = 0;
    font.GetRange(r, &first, &last);
    line.Format("Range %d, 1st=%d, last=%d, 1st=0x%02x, last=0x%02x", r + 1, first, last, first, last);
    lines.push_back(line);
  }
  return lines;
}

bool CViewPageVeskFont::GlyphLine(const CTPLCDFont& font, int code, CString* line) {
  BYTE first[1] = {0};
  int length = 1;
  int offset = 0;
  int width = 0;
  int height = 0;
  BYTE box[4] = {};
  // The offset, the size and the box are all required. Without any one of them the code gets no
  // line.
  if (!font.GetCharDataOffset(code, &offset) || !font.GetCharSize(code, &width, &height) ||
      !font.GetCharBox(code, box))
    return false;
  // Only the first data byte is shown. If it cannot be read the line is still made, with 00 in its
  // place.
  if (!font.GetCharData(code, first, &length) || length < 1) first[0] = 0;
  // Codes outside printable ASCII appear as a blank; a zero passed to %c would put a terminator in
  // the middle of the text.
  const int shown = code >= 0x20 && code <= 0x7E ? code : ' ';
  // The last two box bytes are signed offsets, so 0xFE is shown as -2 and not as 254.
  line->Format("Char=%d(%02xhex),\"%c\", %02x, Inx=%04x, w=%d, h=%d, bbx=%d, bby=%d", code, code, shown, first[0],
               offset, width, height, static_cast<signed char>(box[2]), static_cast<signed char>(box[3]));
  return true;
}

void CViewPageVeskFont::DrawContent(CDC* dc) {
  m_pView->HideTracker();
  const CSelObj* selection = m_pView->GetSelection();
  const CFFile* file = m_pView->GetSelectedFile();
  if (!selection || !file) return;
  CTPLCDFont font;
  if (!font.Load(file)) return;
  if (CViewDefault::ViewMode() == kViewGraphic) {
    DrawGlyphTable(dc, font);
  } else {
    DrawGlyphListing(dc, font);
  }
}

void CViewPageVeskFont::DrawGlyphTable(CDC* dc, const CTPLCDFont& font) {
  const int z = CViewDefault::ZoomFactor();
  const int w = font.GetMaxWidth();
  const int h = font.GetMaxHeight();
  // The arrows and the wheel move by rows and columns of glyphs.
  const SIZE cell{std::max(1, (w + 1) * z), std::max(1, (h + 1) * z)};
  // The total allows w + 2 per column while the glyphs are placed w + 1 apart. For w = 8 at zoom 1
  // that is 320 against 288, which leaves a margin on the right; the height works the same way.
  if (m_pView->FitScrollTotal(SIZE{kTableColumns * (w + 2) * z, (kCodes / kTableColumns) * (h + 2) * z}, cell)) return;
  CTPBackdrop drawer;
  drawer.SetZoom(static_cast<float>(z));
  RECT visible{};
  dc->GetClipBox(&visible);
  for (int code = 0; code < kCodes; ++code) {
    // Code 65 falls in column 1 of row 2. With w = 8, h = 16 and zoom 2 it is drawn at x = 19 and
    // y = 69.
    const int x = (code % kTableColumns) * (w + 1) * z + 1;
    const int y = (code / kTableColumns) * (h + 1) * z + 1;
    // Rows of glyphs off screen are not rendered.
    if (y > visible.bottom || y + (h + 2) * z < visible.top) continue;
    CFFile glyph;
    // A code that cannot be rendered leaves its cell empty, and the other glyphs keep their
    // places.
    if (font.RenderCharBitmap(code, &glyph)) drawer.Draw(dc, &glyph, x, y, true);
  }
}

void CViewPageVeskFont::DrawGlyphListing(CDC* dc, const CTPLCDFont& font) {
  const int z = CViewDefault::ZoomFactor();
  const int w = font.GetMaxWidth();
  const int h = font.GetMaxHeight();
  const int bytes = font.GetMaxCharBitmapSize();
  CFont listing;
  MakeListingFont(&listing);
  CFont* old = dc->SelectObject(&listing);
  const int m = dc->GetTextExtent("M", 1).cx;
  // The arrows and the wheel move by glyph rows and characters.
  if (m_pView->FitScrollTotal(SIZE{(3 * bytes + 16) * m + w, 266 * (h + 2) * z},
                              SIZE{std::max(1, m), std::max(1, (h + 2) * z)})) {
    // The listing font is local, so this early return has to put the old font back too.
    dc->SelectObject(old);
    return;
  }
  const std::vector<CString> header = HeaderLines(font);
  for (size_t i = 0; i < header.size(); ++i) dc->TextOut(1, static_cast<int>(i) * kHeaderStep, header[i]);
  // One row per glyph, each as high as the largest glyph at the zoom.
  const int rowHeight = std::max(1, (h + 2) * z);
  // The first glyph row lies below the header: 14 lines take 224 pixels, and with rows of 18 that
  // gives 224 / 18 + 1 = 13, or y 234.
  int row = kHeaderStep * static_cast<int>(header.size()) / rowHeight + 1;
  if (bytes > 0) {
    RECT visible{};
    dc->GetClipBox(&visible);
    CTPBackdrop drawer;
    drawer.SetZoom(static_cast<float>(z));
    std::vector<BYTE> buffer(static_cast<size_t>(bytes));
    for (int code = 0; code < kCodes; ++code) {
      // GetCharData receives the length by address, so it is set to the full buffer size again for
      // each code.
      int length = bytes;
      // A code without data takes no row, so the rows close up, unlike the cells of the glyph
      // table.
      if (!font.GetCharData(code, buffer.data(), &length)) continue;
      // The row is counted before the visibility test; otherwise the positions would depend on how
      // far the view is scrolled.
      const int y = row++ * rowHeight;
      if (y > visible.bottom || y + rowHeight < visible.top) continue;
      CString line;
      if (!GlyphLine(font, code, &line)) continue;
      // The text starts to the right of the widest glyph at this zoom, so the texts line up in one
      // column.
      dc->TextOut((w + 4) * z, y, line);
      CFFile glyph;
      if (font.RenderCharBitmap(code, &glyph)) drawer.Draw(dc, &glyph, 2, y, false);
    }
  }
  dc->SelectObject(old);
}
