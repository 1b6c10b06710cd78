/*
 * Stand-alone helpers for painting, dialog layout, text and hit testing. The two painting helpers
 * take their colours from ktAfxData, which must be set up before they run. ApplyDialogFont
 * compares the old and new font through Measure and rescales the dialog and its direct children by
 * the ratio. StripMenuMnemonics is built on ReplaceSubstring.
 */
#include "uitoolkit/core/DrawRoutines.h"

#include <cstring>
#include <string>

#include "platform/controls/Controls.h"
#include "platform/framework/Wnd.h"
#include "platform/gdi/StylePainter.h"
#include "uitoolkit/core/GlobalData.h"

namespace {
constexpr DWORD kRopSourceWhiteKeepsDestination = 0x00B8074A;  // elsewhere the brush colour
}  // namespace

// Paints the image's silhouette twice, first in the highlight colour one pixel right and down,
// then in the shadow colour at x, y. The second pass covers most of the first and leaves a light
// edge, so the order matters.
void DrawEmbossedImage(CDC* dc, CImageList* images, int index, int x, int y, BOOL colour) {
  if (!dc || !images) return;
  int cx = 0;
  int cy = 0;
  if (!images->GetIconSize(&cx, &cy)) return;
  CDC mem;
  if (!mem.CreateCompatibleDC(dc)) return;
  CBitmap bitmap;
  const BOOL made = colour ? bitmap.CreateCompatibleBitmap(dc, cx, cy) : bitmap.CreateBitmap(cx, cy, 1, 1, nullptr);
  if (!made) return;
  CBitmap* oldBitmap = mem.SelectObject(&bitmap);
  // White marks what the raster operation leaves alone, so parts the transparent draw does not
  // touch keep the target's pixels.
  mem.PatBlt(0, 0, cx, cy, WHITENESS);
  images->Draw(&mem, index, POINT{0, 0}, ILD_TRANSPARENT);

  CBrush hilite(ktAfxData->m_clrBtnHilite);
  CBrush shadow(ktAfxData->m_clrBtnShadow);
  // A monochrome copy reaches the target through its text and background
  // colours: white must stay white and black black for the raster operation.
  const COLORREF oldText = dc->SetTextColor(RGB(0, 0, 0));
  const COLORREF oldBk = dc->SetBkColor(RGB(255, 255, 255));
  CBrush* oldBrush = dc->SelectObject(&hilite);
  dc->BitBlt(x + 1, y + 1, cx, cy, &mem, 0, 0, kRopSourceWhiteKeepsDestination);
  dc->SelectObject(&shadow);
  dc->BitBlt(x, y, cx, cy, &mem, 0, 0, kRopSourceWhiteKeepsDestination);
  // The brushes and the bitmap are destroyed on return, the bitmap before mem, so they must be
  // deselected first.
  dc->SelectObject(oldBrush);
  dc->SetTextColor(oldText);
  dc->SetBkColor(oldBk);
  mem.SelectObject(oldBitmap);
}

void FillDitherRect(CDC* dc, const CRect* rect) {
  if (!dc || !rect) return;
  StylePainter::Checkerboard(dc->m_hDC, *rect, ktAfxData->m_clrBtnHilite, ktAfxData->m_clrBtnFace);
}

namespace {

struct FontMeasure {
  LONG height = 0;
  LONG width = 0;
};

// A null font is measured as the system font, which is what a null WM_GETFONT answer stands for.
FontMeasure Measure(HDC dc, HFONT font) {
  HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  return FontMeasure{tm.tmHeight + tm.tmExternalLeading, tm.tmAveCharWidth};
}

}  // namespace

void ApplyDialogFont(CWnd* dialog, CFont* font) {
  if (!dialog || !font || !IsWindow(dialog->GetSafeHwnd())) return;
  const HWND hwnd = dialog->GetSafeHwnd();
  HDC dc = GetDC(hwnd);
  const FontMeasure oldFont = Measure(dc, reinterpret_cast<HFONT>(SendMessage(hwnd, WM_GETFONT, 0, 0)));
  const FontMeasure newFont = Measure(dc, static_cast<HFONT>(*font));
  ReleaseDC(hwnd, dc);
  const auto newFontParam = reinterpret_cast<WPARAM>(static_cast<HFONT>(*font));
  // A font without metrics cannot scale anything: the font is given, the layout kept.
  const bool scale = oldFont.height > 0 && oldFont.width > 0;

  if (scale) {
    RECT client;
    RECT window;
    GetClientRect(hwnd, &client);
    GetWindowRect(hwnd, &window);
    const LONG cw = client.right - client.left;
    const LONG ch = client.bottom - client.top;
    // Only the client area is scaled, while the frame keeps its size. A client width of 300 with
    // average character widths 6 and 7 grows by 300 * 7 / 6 - 300 = 50, and the window moves left
    // by 25 to stay centred.
    const LONG growX = cw * newFont.width / oldFont.width - cw;
    const LONG growY = ch * newFont.height / oldFont.height - ch;
    RECT moved{window.left - growX / 2, window.top - growY / 2, 0, 0};
    moved.right = moved.left + (window.right - window.left) + growX;
    moved.bottom = moved.top + (window.bottom - window.top) + growY;
    // GetWindowRect gives screen coordinates, but MoveWindow expects a child's position in its
    // parent's client coordinates.
    if (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD) {
      HWND parent = GetParent(hwnd);
      MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&moved), 2);
    }
    MoveWindow(hwnd, moved.left, moved.top, moved.right - moved.left, moved.bottom - moved.top, TRUE);
  }
  SendMessage(hwnd, WM_SETFONT, newFontParam, TRUE);

  for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    SendMessage(child, WM_SETFONT, newFontParam, TRUE);
    if (!scale) continue;
    RECT r;
    GetWindowRect(child, &r);
    char cls[32] = {};
    GetClassName(child, cls, sizeof cls);
    // A combo box's window rectangle covers only the closed control, while the height given to
    // MoveWindow also sets the room for the list. Without the dropped rectangle the list would
    // lose its height.
    if (CString(cls).CompareNoCase("COMBOBOX") == 0) {
      RECT dropped{};
      SendMessage(child, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
      r.right = dropped.right;
      r.bottom = dropped.bottom;
    }
    MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
    // Edges are scaled rather than sizes, so controls that touch still touch after rounding. At
    // 7/6 a right edge of 85 and a neighbour's left edge of 85 both become 99.
    r.left = r.left * newFont.width / oldFont.width;
    r.right = r.right * newFont.width / oldFont.width;
    r.top = r.top * newFont.height / oldFont.height;
    r.bottom = r.bottom * newFont.height / oldFont.height;
    MoveWindow(child, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  }
}

// The search resumes behind the inserted text, so a replacement that contains the search string
// cannot loop: "a" to "aa" turns "aba" into "aabaa" and returns 2. A null replacement deletes the
// matches.
int ReplaceSubstring(CString& text, LPCTSTR find, LPCTSTR replacement) {
  if (!find || !*find) return 0;
  const std::string with = replacement ? replacement : "";
  const size_t findLength = std::strlen(find);
  std::string s = text.GetString();
  int count = 0;
  for (size_t at = s.find(find); at != std::string::npos; at = s.find(find, at + with.size())) {
    s.replace(at, findLength, with);
    ++count;
  }
  if (count) text = CString(s.c_str(), static_cast<int>(s.size()));
  return count;
}

void StripMenuMnemonics(CString& text) {
  if (text.Find("&&") != -1) {
    // Doubled ampersands are parked so that the removal of single ones misses them, then put back
    // still doubled: "Save && &Exit" becomes "Save && Exit".
    ReplaceSubstring(text, "&&", "^^");
    ReplaceSubstring(text, "&", "");
    ReplaceSubstring(text, "^^", "&&");
  } else {
    ReplaceSubstring(text, "&", "");
  }
}

// Takes the point in the parent's client coordinates and returns the topmost match, since
// GetWindow walks the children from the top of the Z order. Children with the ID 0xFFFF, usual for
// static labels, are passed over.
HWND FindVisibleChildAt(HWND parent, POINT point) {
  ClientToScreen(parent, &point);
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (static_cast<WORD>(GetDlgCtrlID(child)) == 0xFFFF) continue;
    // Tests the child's own style bit, so the result does not depend on whether the parent is
    // shown, as IsWindowVisible would.
    if (!(GetWindowLong(child, GWL_STYLE) & WS_VISIBLE)) continue;
    RECT r;
    GetWindowRect(child, &r);
    if (PtInRect(&r, point)) return child;
  }
  return nullptr;
}
