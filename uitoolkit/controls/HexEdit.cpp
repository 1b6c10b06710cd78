/*
 * Shows and edits a block of bytes as address, hex and character columns. The model holds the
 * bytes, caret, selection and scroll offset and decides what input means; the control turns window
 * messages into model calls and then brings the window into line. That second step runs in a fixed
 * order: measure the font cell if the layout flag is set, update the scroll bars, place the caret,
 * repaint. The system caret exists only while the control has the focus, and is remade when its
 * size must change. Clipboard commands and the context menu work on the same model selection.
 */
#include "uitoolkit/controls/HexEdit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/controls/Menu.h"
#include "platform/framework/DC.h"
#include "platform/framework/FrameworkIds.h"
#include "platform/gdi/Icon.h"
#include "platform/window/Clipboard.h"
#include "platform/window/ScrollBar.h"
#include "platform/window/Wheel.h"
#include "uitoolkit/controls/ControlResources.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/MemDC.h"
#include "uitoolkit/core/ResourceSwitch.h"
#include "uitoolkit/menus/CoolMenu.h"
#include "uitoolkit/menus/PopupMenu.h"

IMPLEMENT_DYNAMIC(CKTHexEdit, CWnd)

BEGIN_MESSAGE_MAP(CKTHexEdit, CWnd)
  ON_COMMAND(ID_EDIT_CLEAR, &CKTHexEdit::OnEditClear)
  ON_COMMAND(ID_EDIT_COPY, &CKTHexEdit::OnEditCopy)
  ON_COMMAND(ID_EDIT_CUT, &CKTHexEdit::OnEditCut)
  ON_COMMAND(ID_EDIT_PASTE, &CKTHexEdit::OnEditPaste)
  ON_COMMAND(ID_EDIT_SELECT_ALL, &CKTHexEdit::OnEditSelectAll)
  ON_COMMAND(ID_EDIT_UNDO, &CKTHexEdit::OnEditUndo)
  ON_WM_CHAR()
  ON_WM_KEYDOWN()
  ON_WM_PAINT()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
  ON_WM_SIZE()
  ON_WM_VSCROLL()
  ON_WM_HSCROLL()
  ON_MESSAGE(WM_GETDLGCODE, &CKTHexEdit::OnGetDlgCode)
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_CONTEXTMENU()
  ON_MESSAGE(WM_MOUSEWHEEL, &CKTHexEdit::OnMouseWheel)
END_MESSAGE_MAP()

namespace {
constexpr int kCaretWidth = 2;  // the caret in the hex and character columns
bool Held(int vk) {
  // The high bit of the key state means the key is down, which makes the value negative.
  return GetKeyState(vk) < 0;
}
}  // namespace

CKTHexEdit::CKTHexEdit() {
  m_clrWindow = ktAfxData->m_clrWindow;
  m_clrWindowDisabled = ktAfxData->m_clrBtnFace;
  m_clrText = ktAfxData->m_clrWindowText;
  m_clrTextDisabled = ktAfxData->m_clrGrayText;
  m_clrSelText = ktAfxData->m_clrHighlightText;
  m_clrSelTextDisabled = ktAfxData->m_clrHighlightText;
  m_clrSelBack = ktAfxData->m_clrHighlight;
  m_clrSelBackDisabled = ktAfxData->m_clrBtnShadow;
  // Registering the same name gives the same format number in every process, so binary data can be
  // pasted between programs.
  m_cfBinary = RegisterClipboardFormat("BinaryData");
  ResetFont();
}

CKTHexEdit::~CKTHexEdit() {
  // The window goes while the model and font still exist, because destroying it sends messages
  // that reach the handlers here.
  if (m_hWnd) DestroyWindow();
}

BOOL CKTHexEdit::PreCreateWindow(CREATESTRUCT& cs) {
  if (m_bHScroll) cs.style |= WS_HSCROLL;
  if (m_bVScroll) cs.style |= WS_VSCROLL;
  return CWnd::PreCreateWindow(cs);
}

BOOL CKTHexEdit::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                        void* context) {
  if (m_bHScroll) style |= WS_HSCROLL;
  if (m_bVScroll) style |= WS_VSCROLL;
  if (!CWnd::Create(className, windowName, style, rect, parent, id, context)) return FALSE;
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(m_font)), FALSE);
  CRect client;
  GetClientRect(&client);
  // The model needs both the client size and the cell size before UpdateScrollBars can ask it for
  // rows and pages.
  m_model.SetClientSize(client.Width(), client.Height());
  Relayout();
  UpdateScrollBars();
  return TRUE;
}

void CKTHexEdit::ResetFont() {
  LOGFONT lf;
  // A negative height asks for the height of the characters, without the internal leading of the
  // cell.
  lf.lfHeight = -12;
  std::strcpy(lf.lfFaceName, "Courier New");
  SetEditFont(&lf);
}

void CKTHexEdit::SetEditFont(const LOGFONT* font) {
  if (!font) return;
  m_font.DeleteObject();
  m_font.CreateFontIndirect(font);
  m_bLayoutChanged = TRUE;
  // Before the window exists there is no device context to measure with, so only the font and the
  // layout flag are set. The constructor comes through here that way.
  if (m_hWnd) {
    Relayout();
    UpdateScrollBars();
    RepositionCaret(m_model.Caret());
    Invalidate(FALSE);
  }
}

void CKTHexEdit::SetEditFont(CFont* font) {
  LOGFONT lf;
  // Builds a font of its own from the description, so the caller's font object is not held.
  if (font && font->GetLogFont(&lf)) SetEditFont(&lf);
}

// The cell is the width of '0' by the height of "0" in the control's font.
void CKTHexEdit::Relayout() {
  // Without a window the layout flag stays set, and the measuring is done by the first later call
  // that finds it.
  if (!m_hWnd) return;
  CClientDC dc(this);
  CFont* old = dc.SelectObject(&m_font);
  const SIZE cell = dc.GetTextExtent("0", 1);
  // The font must not stay selected in the device context, since SetEditFont deletes it later.
  dc.SelectObject(old);
  m_model.SetMetrics(cell.cx, cell.cy);
  m_bLayoutChanged = FALSE;
}

void CKTHexEdit::SetData(const BYTE* data, int length, int limit) {
  m_model.SetData(data, length, limit);
  m_bLayoutChanged = TRUE;
  if (!m_hWnd) return;
  UpdateScrollBars();
  RepositionCaret(0);
  Invalidate(FALSE);
}

int CKTHexEdit::GetData(BYTE* out, int capacity) const {
  return m_model.GetData(out, capacity);
}

void CKTHexEdit::SetOptions(BOOL address, BOOL hex, BOOL ascii, BOOL wide) {
  m_model.SetOptions(address != FALSE, hex != FALSE, ascii != FALSE, wide != FALSE);
  m_bLayoutChanged = TRUE;
  if (!m_hWnd) return;
  UpdateScrollBars();
  RepositionCaret(m_model.Caret());
  Invalidate(FALSE);
}

void CKTHexEdit::SetBytesPerRow(int count) {
  m_model.SetBytesPerRow(count);
  m_bLayoutChanged = TRUE;
  if (!m_hWnd) return;
  UpdateScrollBars();
  RepositionCaret(m_model.Caret());
  Invalidate(FALSE);
}

DWORD CKTHexEdit::SetAddressBase(DWORD base) {
  m_bLayoutChanged = TRUE;
  const DWORD old = m_model.SetAddressBase(base);
  if (m_hWnd) Invalidate(FALSE);
  return old;
}

void CKTHexEdit::SetSelection(int start, int end) {
  m_model.SetSelection(start, end);
  if (!m_hWnd) return;
  Invalidate(FALSE);
  if (::GetFocus() == m_hWnd) {
    // Select all and dragging destroy the caret, so a new one is made before it is placed.
    MakeCaret();
    RepositionCaret(m_model.Caret());
  }
}

void CKTHexEdit::MakeCaret() {
  // A caret's size is fixed when it is created, so a change of column or font needs a new one. The
  // new caret starts hidden; a RepositionCaret call must follow to place and show it.
  DestroyCaret();
  const bool address = m_model.CaretArea() == HexEditModel::kAddress && m_model.ShowAddress();
  // On the address the caret is a block over all its characters: with 7-pixel cells, 28 pixels for
  // 4 characters or 56 for 8. Elsewhere it is a thin bar.
  m_nCaretWidth = address ? (m_model.WideAddress() ? 8 : 4) * m_model.CharWidth() : kCaretWidth;
  m_nCaretHeight = m_model.LineHeight();
  CreateCaret(m_hWnd, nullptr, m_nCaretWidth, m_nCaretHeight);
}

void CKTHexEdit::RepositionCaret(int offset) {
  // Without the focus nothing happens, and the model's caret is not moved either. OnSetFocus
  // places the caret from the model when the focus returns.
  if (!m_hWnd || ::GetFocus() != m_hWnd) return;
  if (m_bLayoutChanged) Relayout();
  m_model.SetCaret(offset, m_model.CaretArea());
  const POINT p = m_model.CaretPoint();
  CRect client;
  GetClientRect(&client);
  SetCaretPos(p.x, p.y);
  const CRect caret(p.x, p.y, p.x + m_nCaretWidth, p.y + m_nCaretHeight);
  // The caret shows only when it fits whole. With 14-pixel lines in a client 100 high, the row at
  // 84 ends at 98 and shows it; the row at 98 would end at 112 and hides it.
  const bool inside = caret.left >= client.left && caret.top >= client.top && caret.right <= client.right &&
                      caret.bottom <= client.bottom;
  if (inside && m_bShowCaret && !m_bSelecting)
    ShowCaret(m_hWnd);
  else
    HideCaret(m_hWnd);
}

// Vertical unit: rows. The range covers every row of the data and the row
// where typing appends; a page is the rows that fit.
void CKTHexEdit::UpdateScrollBars() {
  if (!m_hWnd) return;
  if (m_bLayoutChanged) Relayout();
  if (m_bVScroll) {
    SCROLLINFO si;
    // The last flag greys the vertical bar when all rows fit instead of removing it, so the client
    // width does not jump.
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    si.nMin = 0;
    // The bar's last position is the maximum less the page plus one: 100 rows with a page of 20
    // give a maximum of 99 and a last position of 80, which puts the final row at the bottom.
    si.nMax = m_model.TotalRows() - 1;
    si.nPage = static_cast<UINT>(m_model.ScreenRows());
    si.nPos = m_model.TopRow();
    SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
  }
  if (m_bHScroll) {
    CRect client;
    GetClientRect(&client);
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = m_model.TotalWidth();
    si.nPage = 1;
    si.nPos = 0;
    SetScrollInfo(m_hWnd, SB_HORZ, &si, TRUE);
    EnableScrollBar(m_hWnd, SB_HORZ, m_model.TotalWidth() >= client.Width() ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
  }
}

void CKTHexEdit::AfterEdit() {
  // Makes UpdateScrollBars measure again before it reads row counts from the model.
  m_bLayoutChanged = TRUE;
  UpdateScrollBars();
  RepositionCaret(m_model.Caret());
  Invalidate(FALSE);
}

void CKTHexEdit::OnChar(UINT ch, UINT, UINT) {
  if (!IsWindowEnabled() || !m_model.HasData() || ch == '\t') return;
  if (Held(VK_CONTROL)) {
    // With Ctrl held, a letter arrives as its place in the alphabet: C is 3, V 22, X 24 and Z 26.
    // Ctrl+Z is swallowed; other codes go on to the model.
    switch (ch) {
      case 3:
        if (m_model.HasSelection()) OnEditCopy();
        return;
      case 22: OnEditPaste(); return;
      case 24:
        if (m_model.HasSelection()) OnEditCut();
        return;
      case 26: return;
      default: break;
    }
  }
  switch (m_model.TypeChar(ch)) {
    case HexEditModel::Typed::Beep: MessageBeep(0); break;
    case HexEditModel::Typed::Changed: AfterEdit(); break;
    case HexEditModel::Typed::Ignored: break;
  }
}

void CKTHexEdit::MoveFocusToSibling(bool previous) {
  HWND parent = ::GetParent(m_hWnd);
  if (!parent) return;
  HWND h = m_hWnd;
  // Walks the siblings in Z order until one is visible, enabled and a tab stop. Coming back to
  // this window ends the walk, so with no such sibling the focus stays here.
  for (;;) {
    h = ::GetWindow(h, previous ? GW_HWNDPREV : GW_HWNDNEXT);
    if (!h) h = ::GetWindow(m_hWnd, previous ? GW_HWNDLAST : GW_HWNDFIRST);  // wraps round
    if (!h || h == m_hWnd) return;
    const DWORD style = static_cast<DWORD>(GetWindowLong(h, GWL_STYLE));
    if ((style & WS_TABSTOP) && ::IsWindowVisible(h) && ::IsWindowEnabled(h)) {
      ::SetFocus(h);
      return;
    }
  }
}

void CKTHexEdit::OnKeyDown(UINT vk, UINT, UINT) {
  // While the flag is set, OnVScroll leaves the caret alone. The former value is put back, not
  // FALSE, so a nested use does not clear an outer one.
  const BOOL savedInScroll = m_bInScroll;
  m_bInScroll = TRUE;
  // Taken before the model handles the key, to tell afterwards whether the view scrolled or the
  // caret changed column and so needs another size.
  const int oldTop = m_model.Top();
  const int oldArea = m_model.CaretArea();
  switch (m_model.KeyDown(vk, Held(VK_SHIFT), Held(VK_CONTROL))) {
    case HexEditModel::Key::Ignored: break;
    case HexEditModel::Key::Beep: MessageBeep(0); break;
    case HexEditModel::Key::FocusNext: MoveFocusToSibling(false); break;
    case HexEditModel::Key::FocusPrev: MoveFocusToSibling(true); break;
    case HexEditModel::Key::Handled:
      if (oldArea != m_model.CaretArea()) MakeCaret();
      if (oldTop != m_model.Top()) UpdateScrollBars();
      AfterEdit();
      break;
  }
  m_bInScroll = savedInScroll;
}

// The row number gives the place on screen and the offset the place in the data. The whole row is
// drawn plain first, then its selected part is drawn over it.
void CKTHexEdit::PaintRow(CDC* dc, int row, int offset, int selFrom, int selTo) const {
  std::string address;
  std::string hex;
  std::string chars;
  m_model.RowText(offset, &address, &hex, &chars);
  const int cw = m_model.CharWidth();
  const int y = row * m_model.LineHeight();
  if (m_model.ShowAddress()) dc->TextOut(0, y, address.c_str(), static_cast<int>(address.size()));
  if (m_model.ShowHex()) dc->TextOut(m_model.HexX(), y, hex.c_str(), static_cast<int>(hex.size()));
  if (m_model.ShowChars()) dc->TextOut(m_model.CharsX(), y, chars.c_str(), static_cast<int>(chars.size()));
  // The selected bytes of the caret's column again, on the selection colour.
  const int from = std::max(selFrom, offset) - offset;
  // Cuts the selection to this row. With 16 bytes a row, offset 32 and a selection from 40 to 60,
  // the row's part runs from 8 to 16. A row outside the selection gets an end not above its start
  // and stops below.
  const int to = std::min(selTo, offset + m_model.BytesPerRow()) - offset;
  if (to <= from) return;
  const bool enabled = IsWindowEnabled();
  const COLORREF oldText = dc->SetTextColor(enabled ? m_clrSelText : m_clrSelTextDisabled);
  const COLORREF oldBack = dc->SetBkColor(enabled ? m_clrSelBack : m_clrSelBackDisabled);
  if (m_model.CaretArea() == HexEditModel::kChars) {
    if (m_model.ShowChars()) {
      const int x = m_model.CharsX() + from * cw;
      const CRect r(x, y, x + (to - from) * cw, y + m_model.LineHeight());
      dc->ExtTextOut(x, y, ETO_OPAQUE, &r, chars.c_str() + from, static_cast<UINT>(to - from), nullptr);
    }
  } else if (m_model.ShowHex()) {
    const int x = m_model.HexX() + 3 * from * cw;
    // Each byte takes three cells, two digits and a gap, and the gap after the last byte is left
    // out. Bytes 8 to 16 start at cell 24 and cover 23 cells.
    const int count = 3 * (to - from) - 1;
    const CRect r(x, y, x + count * cw, y + m_model.LineHeight());
    dc->ExtTextOut(x, y, ETO_OPAQUE, &r, hex.c_str() + 3 * from, static_cast<UINT>(count), nullptr);
  }
  // The next row is drawn with whatever colours are left in the device context.
  dc->SetTextColor(oldText);
  dc->SetBkColor(oldBack);
}

void CKTHexEdit::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  const bool enabled = IsWindowEnabled();
  CKTMemDC dc(&paint, client, enabled ? m_clrWindow : m_clrWindowDisabled);
  if (m_bLayoutChanged) Relayout();
  if (!m_model.HasData()) return;
  CFont* oldFont = dc.SelectObject(&m_font);
  dc.SetBkMode(OPAQUE);
  dc.SetTextColor(enabled ? m_clrText : m_clrTextDisabled);
  dc.SetBkColor(enabled ? m_clrWindow : m_clrWindowDisabled);
  int selFrom = 0;
  int selTo = 0;
  // Equal ends make PaintRow skip its selection pass.
  if (!m_model.Normalised(&selFrom, &selTo)) selFrom = selTo = 0;
  // Only the rows on screen are drawn; a row is drawn while its offset is within the data.
  const int rows = m_model.ScreenRows() + 1;
  for (int row = 0; row < rows; ++row) {
    const int offset = m_model.Top() + row * m_model.BytesPerRow();
    // An offset equal to the length still gets its row. With 32 bytes at 16 a row, offsets 0, 16
    // and 32 are drawn and 48 stops the loop; the row at 32 is empty and is where typing appends.
    if (offset > m_model.Length()) break;
    PaintRow(&dc, row, offset, selFrom, selTo);
  }
  dc.SelectObject(oldFont);
}

void CKTHexEdit::OnSetFocus(CWnd*) {
  // A message queue has a single caret, so it is made on gaining the focus and destroyed on losing
  // it.
  MakeCaret();
  RepositionCaret(m_model.Caret());
}

void CKTHexEdit::OnKillFocus(CWnd*) {
  DestroyCaret();
}

void CKTHexEdit::OnSize(UINT, int cx, int cy) {
  m_model.SetClientSize(cx, cy);
  if (m_bAutoWidth) {
    // The number of bytes that fit depends on the cell width, so a stale cell must be measured
    // before the model is asked.
    if (m_bLayoutChanged) Relayout();
    m_model.SetBytesPerRow(m_model.AutoBytesPerRow());
  }
  m_bLayoutChanged = TRUE;
  UpdateScrollBars();
  RepositionCaret(m_model.Caret());
  Invalidate(FALSE);
}

void CKTHexEdit::OnVScroll(UINT code, UINT, CWnd*) {
  // The model scrolls by byte offset while the bar counts rows, hence the factor. No limit is
  // applied here: a line up from offset 0 with 16 bytes a row hands the model -16.
  const int bpr = m_model.BytesPerRow();
  const int oldTop = m_model.Top();
  // Only paging and jumps to either end move the caret, and only outside keyboard and wheel
  // handling; line steps and the thumb clear this.
  bool caretFollows = !m_bInScroll;
  switch (code) {
    case SB_LINEUP:
      m_model.SetTop(oldTop - bpr);
      caretFollows = false;
      break;
    case SB_LINEDOWN:
      m_model.SetTop(oldTop + bpr);
      caretFollows = false;
      break;
    case SB_PAGEUP: m_model.SetTop(oldTop - m_model.ScreenRows() * bpr); break;
    case SB_PAGEDOWN: m_model.SetTop(oldTop + m_model.ScreenRows() * bpr); break;
    case SB_TOP: m_model.SetTop(0); break;
    case SB_BOTTOM: m_model.SetTop(m_model.MaxTop()); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO si;
      // The track position is asked for because the scroll message itself carries only 16 bits,
      // too few for long data. Row 1000 at 16 bytes a row becomes offset 16000.
      si.fMask = SIF_TRACKPOS;
      GetScrollInfo(m_hWnd, SB_VERT, &si);
      m_model.SetTop(si.nTrackPos * bpr);
      caretFollows = false;
      break;
    }
    default: return;
  }
  // Paging carries the caret along with the view; it stays within the data.
  if (caretFollows) m_model.SetCaret(m_model.Caret() + m_model.Top() - oldTop, m_model.CaretArea());
  UpdateScrollBars();
  RepositionCaret(m_model.Caret());
  Invalidate(FALSE);
  // Paints at once, so the rows keep up with the thumb while it is dragged.
  UpdateWindow();
}

LRESULT CKTHexEdit::OnMouseWheel(WPARAM wParam, LPARAM) {
  // Rows (or pages) as the desktop sets a notch; the caret stays where it is.
  const WheelSteps steps = TakeWheelSteps(m_hWnd, SB_VERT, WM_MOUSEWHEEL, wParam);
  const BOOL saved = m_bInScroll;
  m_bInScroll = TRUE;
  const UINT code = steps.pages ? (steps.count > 0 ? SB_PAGEDOWN : SB_PAGEUP)
                                : (steps.count > 0 ? SB_LINEDOWN : SB_LINEUP);
  // Each step is a full scroll of one row or page. A count of 0 does nothing, whatever code was
  // chosen.
  for (int i = std::abs(steps.count); i > 0; --i) OnVScroll(code, 0, nullptr);
  m_bInScroll = saved;
  return 0;
}

void CKTHexEdit::OnLButtonDown(UINT flags, POINT point) {
  SetFocus();
  if (!m_model.HasData()) return;
  // Read before the caret moves, because a click with Shift selects from the old caret to the new
  // place.
  const int previous = m_model.Caret();
  int offset = 0;
  int area = 0;
  if (!m_model.HitTest(point, &offset, &area)) return;
  const int oldArea = m_model.CaretArea();
  m_model.SetCaret(offset, area);
  if (area != oldArea) MakeCaret();
  // In the hex column the byte under the pointer belongs to the selection, so its end goes one
  // further. With the caret at 4, a Shift click on byte 9 selects 4 to 10 there, but 4 to 9 in the
  // character column.
  const bool hexArea = area == HexEditModel::kHigh || area == HexEditModel::kLow;
  if (flags & MK_SHIFT) {
    m_model.SetSelection(previous, std::min(offset + (hexArea ? 1 : 0), m_model.Length()));
  } else {
    POINT screen = point;
    ::ClientToScreen(m_hWnd, &screen);
    // DragDetect waits until the mouse leaves the drag rectangle or the button is released. A
    // plain click therefore ends in the other branch and only clears the selection.
    if (Held(VK_LBUTTON) && DragDetect(m_hWnd, screen)) {
      // The empty selection marks the fixed end from which OnMouseMove extends.
      m_model.SetSelection(offset, offset);
      m_bSelecting = TRUE;
      // Capture keeps mouse moves coming from outside the window, which scrolling during the drag
      // depends on.
      SetCapture(m_hWnd);
      HideCaret(m_hWnd);
    } else {
      m_model.ClearSelection();
    }
  }
  RepositionCaret(m_model.Caret());
  Invalidate(FALSE);
}

void CKTHexEdit::OnMouseMove(UINT flags, POINT point) {
  if (!(flags & MK_LBUTTON) || !m_bSelecting || !m_model.HasSelection()) return;
  CRect client;
  GetClientRect(&client);
  // Above or below the client each move scrolls one row, and the point is pulled back to the edge
  // so the hit test finds the row now there.
  if (point.y < 0) {
    m_model.SetTop(m_model.Top() - m_model.BytesPerRow());
    point.y = 0;
    UpdateScrollBars();
  } else if (point.y >= client.bottom) {
    m_model.SetTop(m_model.Top() + m_model.BytesPerRow());
    point.y = std::max(client.bottom - 1, 0);
    UpdateScrollBars();
  }
  int offset = 0;
  int area = 0;
  const int oldEnd = m_model.SelEnd();
  // Over the address column the selection keeps its last end.
  if (m_model.HitTest(point, &offset, &area) && area != HexEditModel::kAddress) {
    const bool hexArea = area == HexEditModel::kHigh || area == HexEditModel::kLow;
    m_model.SetSelection(m_model.SelStart(), std::min(offset + (hexArea ? 1 : 0), m_model.Length()));
    m_model.SetCaret(offset, m_model.CaretArea());
  }
  DestroyCaret();
  if (oldEnd != m_model.SelEnd()) Invalidate(FALSE);
}

void CKTHexEdit::OnLButtonUp(UINT, POINT) {
  if (!m_bSelecting) return;
  // Cleared before the caret is placed, since RepositionCaret keeps it hidden while this is set.
  m_bSelecting = FALSE;
  if (GetCapture() == m_hWnd) ReleaseCapture();
  // The caret, hidden while the selection was dragged, comes back at the selection's end: the
  // editor keeps the keyboard and must show where typing goes.
  if (::GetFocus() == m_hWnd) {
    MakeCaret();
    RepositionCaret(m_model.Caret());
  }
}

void CKTHexEdit::OnEditCopy() {
  int from = 0;
  int to = 0;
  // With nothing selected the clipboard keeps what it has.
  if (!m_model.Normalised(&from, &to)) return;
  const std::string text = m_model.SelectionText();
  if (!OpenClipboard(m_hWnd)) return;
  // Both formats go on in one opening, so a paste can take the exact bytes or fall back to the
  // text.
  EmptyClipboard();
  HGLOBAL binary = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(to - from));
  if (binary) {
    std::memcpy(GlobalLock(binary), m_model.Bytes() + from, static_cast<size_t>(to - from));
    GlobalUnlock(binary);
    // Once the call succeeds the system owns the block, so it is not freed here.
    SetClipboardData(m_cfBinary, binary);
  }
  // The extra byte holds the terminating zero that the text format requires.
  HGLOBAL chars = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (chars) {
    std::memcpy(GlobalLock(chars), text.c_str(), text.size() + 1);
    GlobalUnlock(chars);
    SetClipboardData(CF_TEXT, chars);
  }
  CloseClipboard();
}

void CKTHexEdit::OnEditCut() {
  if (!IsWindowEnabled()) return;
  // Must come first, while the selected bytes are still unchanged in the model.
  OnEditCopy();
  m_model.ClearSelected();
  AfterEdit();
}

void CKTHexEdit::OnEditClear() {
  if (!IsWindowEnabled()) return;
  m_model.ClearSelected();
  AfterEdit();
}

// "BinaryData" is taken with its exact length; text up to its terminating zero.
void CKTHexEdit::OnEditPaste() {
  if (!IsWindowEnabled() || !m_model.HasData()) return;
  if (!OpenClipboard(m_hWnd)) return;
  // The block stays the clipboard's: it is unlocked but not freed, and must be used before the
  // clipboard is closed.
  auto block = static_cast<HGLOBAL>(GetClipboardData(m_cfBinary));
  bool text = false;
  if (!block) {
    block = static_cast<HGLOBAL>(GetClipboardData(CF_TEXT));
    text = true;
  }
  if (block) {
    const auto* bytes = static_cast<const BYTE*>(GlobalLock(block));
    size_t size = GlobalSize(block);
    // The search is bounded by the block's size, so text without a terminating zero is not read
    // past its end.
    if (bytes && text) size = strnlen(reinterpret_cast<const char*>(bytes), size);
    if (bytes && size > 0) m_model.Paste(bytes, static_cast<int>(std::min<size_t>(size, 0x7FFFFFF0)));
    GlobalUnlock(block);
  }
  CloseClipboard();
  AfterEdit();
}

void CKTHexEdit::OnEditSelectAll() {
  m_model.SetSelection(0, m_model.Length());
  // No caret exists from here until the next MakeCaret, for example when a selection is set or the
  // focus returns.
  DestroyCaret();
  Invalidate(FALSE);
}

void CKTHexEdit::EnableContextItems(HMENU popup) const {
  const bool selection = m_model.HasSelection();
  // If another program holds the clipboard open, its formats are not checked and Paste stays
  // enabled.
  bool pasteable = true;
  if (OpenClipboard(m_hWnd)) {
    pasteable = IsClipboardFormatAvailable(CF_TEXT) || IsClipboardFormatAvailable(m_cfBinary);
    CloseClipboard();
  }
  auto enable = [popup](UINT id, bool on) { EnableMenuItem(popup, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
  enable(ID_EDIT_UNDO, false);
  enable(ID_EDIT_CUT, selection);
  enable(ID_EDIT_COPY, selection);
  enable(ID_EDIT_CLEAR, selection);
  enable(ID_EDIT_PASTE, pasteable);
}

// The caller owns the popup returned and must destroy it. Removing it first matters because
// destroying a menu also destroys the submenus still attached. Null means the menu or its popup
// was not found.
HMENU CKTHexEdit::MakeContextMenu() const {
  CKTResourceSwitch resources;
  EnsureKTControlResources();
  HMENU menu = LoadMenu(ktAfxData->m_hResModule, MAKEINTRESOURCE(IDR_KT_HEXEDIT_MENU));
  if (!menu) return nullptr;
  HMENU popup = GetSubMenu(menu, kKTHexEditPopupIndex);
  // The popup leaves the menu it came with, which goes.
  if (popup) RemoveMenu(menu, kKTHexEditPopupIndex, MF_BYPOSITION);
  DestroyMenu(menu);
  if (popup) EnableContextItems(popup);
  return popup;
}

// The context menu, drawn by a cool menu of this call with the images of
// the edit commands; its commands come back to this control.
void CKTHexEdit::OnContextMenu(CWnd*, POINT point) {
  // The keyboard asks for the menu with both coordinates at -1, so it opens near the client's top
  // left corner.
  if (point.x == -1 && point.y == -1) {
    point = POINT{5, 5};
    ::ClientToScreen(m_hWnd, &point);
  }
  CKTResourceSwitch resources;
  EnsureKTControlResources();
  CKTCoolMenu cool;
  cool.Install(this);
  cool.LoadToolbar(IDR_KT_HEXEDIT_TOOLBAR);
  {
    // Lives in an inner block so that it is gone before the HookWindow call that follows.
    CKTPopupMenu menu;
    if (menu.LoadMenu(IDR_KT_HEXEDIT_MENU)) {
      if (CKTPopupMenu* popup = menu.GetSubMenu(kKTHexEditPopupIndex)) {
        EnableContextItems(popup->GetSafeHmenu());
        popup->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
      }
    }
  }
  cool.HookWindow(static_cast<HWND>(nullptr));
}
