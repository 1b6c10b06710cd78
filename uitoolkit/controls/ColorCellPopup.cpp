#include "uitoolkit/controls/ColorCellPopup.h"

#include <algorithm>

#include "platform/controls/Controls.h"
#include "platform/framework/WinApp.h"
#include "platform/gdi/SystemTables.h"
#include "platform/window/SystemMetrics.h"
#include "uitoolkit/bars/ExpButton.h"
#include "uitoolkit/controls/ColorDialog.h"
#include "uitoolkit/core/DrawRoutines.h"
#include "uitoolkit/core/DropShadow.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/MemDC.h"
#include "uitoolkit/menus/MenuState.h"

BEGIN_MESSAGE_MAP(CKTColorCellPopup, CWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_KEYDOWN()
  ON_WM_KILLFOCUS()
  ON_WM_ACTIVATE()
  ON_MESSAGE(WM_ACTIVATEAPP, &CKTColorCellPopup::OnActivateApp)
  ON_MESSAGE(WM_NCPAINT, &CKTColorCellPopup::OnNcPaint)
  ON_MESSAGE(WM_NCCALCSIZE, &CKTColorCellPopup::OnNcCalcSize)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

struct NamedColor {
  const char* name;
  COLORREF color;
};

const std::vector<NamedColor>& Table(bool extended) {
  static const std::vector<NamedColor> standard = {
      {"Black", RGB(0, 0, 0)},         {"Gray", RGB(128, 128, 128)},   {"Maroon", RGB(128, 0, 0)},
      {"Olive", RGB(128, 128, 0)},     {"Green", RGB(0, 128, 0)},      {"Teal", RGB(0, 128, 128)},
      {"Navy", RGB(0, 0, 128)},        {"Purple", RGB(128, 0, 128)},   {"White", RGB(255, 255, 255)},
      {"Silver", RGB(192, 192, 192)},  {"Red", RGB(255, 0, 0)},        {"Yellow", RGB(255, 255, 0)},
      {"Lime", RGB(0, 255, 0)},        {"Aqua", RGB(0, 255, 255)},     {"Blue", RGB(0, 0, 255)},
      {"Fuchsia", RGB(255, 0, 255)},
  };
  static const std::vector<NamedColor> forty = {
      {"Black", RGB(0, 0, 0)},              {"Brown", RGB(153, 51, 0)},         {"Olive Green", RGB(51, 51, 0)},
      {"Dark Green", RGB(0, 51, 0)},        {"Dark Teal", RGB(0, 51, 102)},     {"Dark Blue", RGB(0, 0, 128)},
      {"Indigo", RGB(51, 51, 153)},         {"Gray-80%", RGB(51, 51, 51)},      {"Dark Red", RGB(128, 0, 0)},
      {"Orange", RGB(255, 102, 0)},         {"Dark Yellow", RGB(128, 128, 0)},  {"Green", RGB(0, 128, 0)},
      {"Teal", RGB(0, 128, 128)},           {"Blue", RGB(0, 0, 255)},           {"Blue Gray", RGB(102, 102, 153)},
      {"Gray-50%", RGB(128, 128, 128)},     {"Red", RGB(255, 0, 0)},            {"Light Orange", RGB(255, 153, 0)},
      {"Lime", RGB(153, 204, 0)},           {"Sea Green", RGB(51, 153, 102)},   {"Aqua", RGB(51, 204, 204)},
      {"Light Blue", RGB(51, 102, 255)},    {"Violet", RGB(128, 0, 128)},       {"Gray-40%", RGB(153, 153, 153)},
      {"Pink", RGB(255, 0, 255)},           {"Gold", RGB(255, 204, 0)},         {"Yellow", RGB(255, 255, 0)},
      {"Bright Green", RGB(0, 255, 0)},     {"Turquiose", RGB(0, 255, 255)},    {"Sky Blue", RGB(0, 204, 255)},
      {"Plum", RGB(153, 51, 102)},          {"Gray-25%", RGB(192, 192, 192)},   {"Rose", RGB(255, 153, 204)},
      {"Tan", RGB(255, 204, 153)},          {"Light Yellow", RGB(255, 255, 153)}, {"Light Green", RGB(204, 255, 204)},
      {"Light Turquoise", RGB(204, 255, 255)}, {"Pale Blue", RGB(153, 204, 255)}, {"Lavender", RGB(204, 153, 255)},
      {"White", RGB(255, 255, 255)},
  };
  return extended ? forty : standard;
}

constexpr DWORD kColorCell = 8;
constexpr DWORD kMoreCell = 16;
constexpr UINT kIdsAutomatic = 4635, kIdsNoFill = 4633, kIdsMoreColors = 4638;

bool PopupKey(WPARAM vk) {
  switch (vk) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_RETURN:
    case VK_SPACE:
    case VK_ESCAPE: return true;
    default: return false;
  }
}

// Sits on the window that has the keyboard while the popup is open and gives
// the popup the keys it chooses with; the window sees none of them.
class KeysToPopup : public CKTWndHook {
 public:
  explicit KeysToPopup(CWnd* popup) : m_popup(popup) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (m_popup->m_hWnd) {
      if (message == WM_KEYDOWN && PopupKey(wParam)) {
        ::SendMessage(m_popup->m_hWnd, WM_KEYDOWN, wParam, lParam);
        return 0;
      }
      if ((message == WM_KEYUP && PopupKey(wParam)) ||
          (message == WM_CHAR && (wParam == '\r' || wParam == ' ' || wParam == 0x1B)))
        return 0;
    }
    return CKTWndHook::WindowProc(message, wParam, lParam);
  }

 private:
  CWnd* m_popup;
};

}  // namespace

std::vector<COLORREF>& CKTColorCellPopup::RecentColors() {
  static std::vector<COLORREF> recent;
  return recent;
}

CKTColorCellPopup::CKTColorCellPopup(BOOL autoDelete, LPARAM notifyValue)
    : m_lNotifyValue(notifyValue), m_bAutoDelete(autoDelete) {}

CKTColorCellPopup::~CKTColorCellPopup() {
  for (KT_COLOR_CELL* c : m_cells) delete c;
  if (m_pOldBitmap) m_cache.SelectObject(m_pOldBitmap);
}

void CKTColorCellPopup::PostNcDestroy() {
  if (m_bAutoDelete) delete this;
}

BOOL CKTColorCellPopup::Create(const RECT* button, CWnd* owner, DWORD style, COLORREF current, COLORREF defaultColor) {
  m_pOwner = owner;
  if (owner) m_listeners.push_back(owner->m_hWnd);
  m_dwStyle = style;
  m_clrCurrent = current;
  m_clrDefault = defaultColor;
  const bool extended = (style & KT_CP_EXTENDED) != 0;
  const int colours = extended ? 40 : 16;
  m_nRows = colours / m_nColumns;
  int height = 120 + (extended ? 34 : 0);
  if (!(style & KT_CP_MORECOLORS))
    height -= 28;
  else if (!RecentColors().empty())
    height += m_szCell.cy + 8;
  m_rcWindow = CRect(button->left, button->bottom, button->left + 158, button->bottom + height);
  LPCSTR cls = AfxRegisterWndClass(CS_SAVEBITS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, nullptr,
                                   reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  if (!CreateEx(0, cls, "", WS_POPUP | WS_DLGFRAME, m_rcWindow, owner, 0)) return FALSE;
  ShowWindow(SW_SHOWNA);
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(ktAfxData->m_font)), TRUE);
  // The arrows, Enter, Space and Escape choose in the popup while it is open.
  if (HWND keys = ::GetFocus() ? ::GetFocus() : ::GetActiveWindow()) {
    m_pKeyHook = std::make_unique<KeysToPopup>(this);
    m_pKeyHook->HookWindow(keys);
  }
  return TRUE;
}

void CKTColorCellPopup::AddCell(const RECT& r, UINT tooltip, DWORD flags, const char* text, COLORREF color) {
  auto* cell = new KT_COLOR_CELL;
  cell->rect = r;
  cell->tooltipId = tooltip;
  cell->index = static_cast<int>(m_cells.size());
  cell->flags = flags;
  cell->text = text ? text : "";
  cell->color = color;
  m_cells.push_back(cell);
}

int CKTColorCellPopup::OnCreate(LPCREATESTRUCT) {
  if (Default() == -1) return -1;
  const bool flat = ktAfxData->m_bFlatLook != FALSE;
  if (flat) {
    ModifyStyle(WS_CAPTION | WS_THICKFRAME, 0);
    ModifyStyleEx(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_STATICEDGE, 0, SWP_FRAMECHANGED);
  }
  if (ktAfxData->m_bMenuShadows && m_bShadow) AttachDropShadow(m_hWnd, TRUE, TRUE);
  ::SetCapture(m_hWnd);
  m_tooltip.Create(this);
  m_tooltip.Activate(TRUE);

  // "Automatic" or "No Fill".
  CRect first(4, 1, m_rcWindow.Width() - 10, 1 + 23);
  if (flat) first.OffsetRect(GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE));
  const bool noFill = (m_dwStyle & KT_CP_NOFILL) != 0;
  AddCell(first, noFill ? kIdsNoFill : kIdsAutomatic, m_dwStyle, noFill ? "No Fill" : "Automatic", m_clrDefault);
  bool marked = false;
  if (!noFill && m_clrCurrent == m_clrDefault) {
    m_cells[0]->marked = TRUE;
    m_nCurrent = 0;
    marked = true;
  }
  // The grid, in table order.
  const bool extended = (m_dwStyle & KT_CP_EXTENDED) != 0;
  const int gridTop = first.top + (extended ? 27 : 46);
  int k = 0;
  for (const auto& named : Table(extended)) {
    const int x = first.left + (k % m_nColumns) * m_szCell.cx;
    const int y = gridTop + (k / m_nColumns) * m_szCell.cy;
    AddCell(CRect(x, y, x + m_szCell.cx, y + m_szCell.cy), 4586 + static_cast<UINT>(k), kColorCell, named.name,
            named.color);
    m_cells.back()->text.Empty();  // colour cells show no text; the name is their tooltip
    if (!marked && named.color == m_clrCurrent) {
      m_cells.back()->marked = TRUE;
      m_nCurrent = m_cells.back()->index;
      marked = true;
    }
    ++k;
  }
  if (m_dwStyle & KT_CP_MORECOLORS) {
    const auto& recent = RecentColors();
    const int recentTop = gridTop + m_nRows * m_szCell.cy + 4;
    for (size_t i = 0; i < recent.size(); ++i) {
      const int x = first.left + static_cast<int>(i) * m_szCell.cx;
      AddCell(CRect(x, recentTop, x + m_szCell.cx, recentTop + m_szCell.cy), kIdsMoreColors, kColorCell, "",
              recent[i]);
      if (recent[i] == m_clrCurrent) {
        m_cells.back()->marked = TRUE;  // marked, not current
        marked = true;
      }
    }
    const int top = gridTop + (recent.empty() ? 0 : 22) + (extended ? 94 : 44);
    AddCell(CRect(first.left - 2, top, first.right + 2, top + (extended ? 23 : 22)), kIdsMoreColors, kMoreCell,
            "More Colors...", m_clrCurrent);
    if (m_clrCurrent != KT_CP_NOCOLOR && !marked) {
      m_cells.back()->marked = TRUE;
      m_nCurrent = m_cells.back()->index;
    }
  }
  // Every cell names itself in a tooltip.
  for (KT_COLOR_CELL* c : m_cells) {
    CString tip;
    if (c->flags & kColorCell) {
      const int at = c->index - 1;
      tip = at < static_cast<int>(Table(extended).size()) ? CString(Table(extended)[static_cast<size_t>(at)].name)
                                                         : CString("More Colors");
    } else if (c->flags & kMoreCell) {
      tip = "More Colors";
    } else {
      tip = noFill ? "No Color" : "Automatic Color";
    }
    m_tooltip.AddTool(this, tip, &c->rect, static_cast<UINT_PTR>(c->index) + 1);
  }
  // The last index names the last cell in every style.
  m_nLast = static_cast<int>(m_cells.size()) - 1;
  if (m_pOwner) m_pOwner->SendMessage(WM_KTCOLOR_DROPDOWN, m_clrCurrent, m_lNotifyValue);
  return 0;
}

KT_COLOR_CELL* CKTColorCellPopup::GetCell(int index) const {
  if (index < 0 || index >= static_cast<int>(m_cells.size())) return nullptr;
  return m_cells[static_cast<size_t>(index)];
}

void CKTColorCellPopup::Frame(CDC* dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) const {
  dc->Draw3dRect(&r, topLeft, bottomRight);
}

void CKTColorCellPopup::DrawCell(KT_COLOR_CELL* cell, CDC* dc, BOOL hot) {
  const bool flat = ktAfxData->m_bFlatLook != FALSE;
  CRect r(cell->rect);
  const COLORREF frameTL = flat ? ktAfxData->m_clrHighlight : ktAfxData->m_clrBtnShadow;
  const COLORREF frameBR = flat ? ktAfxData->m_clrHighlight : ktAfxData->m_clrBtnHilite;
  COLORREF textColor = ktAfxData->m_clrBtnText;
  if (hot && cell->marked) {
    if (flat) textColor = ktAfxData->m_clrFlatPressedText;
    dc->FillSolidRect(&r, flat ? ktAfxData->m_clrFlatPressed : ktAfxData->m_clrBtnFace);
    Frame(dc, r, frameTL, frameBR);
  } else if (hot) {
    dc->FillSolidRect(&r, flat ? ktAfxData->m_clrFlatHot : ktAfxData->m_clrBtnFace);
  } else if (cell->marked) {
    if (flat)
      dc->FillSolidRect(&r, ktAfxData->m_clrFlatChecked);
    else
      FillDitherRect(dc, &r);
    Frame(dc, r, frameTL, frameBR);
  } else {
    dc->FillSolidRect(&r, flat ? ktAfxData->m_clrFlatMenuBack : ktAfxData->m_clrBtnFace);
  }
  if (!cell->text.IsEmpty()) {
    dc->SetTextColor(textColor);
    dc->DrawText(cell->text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  if (cell->flags & kMoreCell) {
    if (!cell->marked) return;
    CRect s = r;
    ::InflateRect(&s, -5, -6);
    s.left = s.right - 12;
    dc->Draw3dRect(&s, ktAfxData->m_clrBtnShadow, ktAfxData->m_clrBtnShadow);
    ::InflateRect(&s, -1, -1);
    dc->FillSolidRect(&s, cell->color);
    return;
  }
  ::InflateRect(&r, -3, -3);
  if (!(flat && cell->index == 0)) dc->Draw3dRect(&r, ktAfxData->m_clrBtnShadow, ktAfxData->m_clrBtnShadow);
  if (cell->flags & kColorCell) {
    CRect in = r;
    ::InflateRect(&in, -1, -1);
    dc->FillSolidRect(&in, cell->color);
  } else if (!(m_dwStyle & KT_CP_NOFILL)) {
    CRect s(r.left + 7, r.top + 6, r.left + 7 + 12, r.top + 6 + 11);
    dc->Draw3dRect(&s, ktAfxData->m_clrBtnShadow, ktAfxData->m_clrBtnShadow);
    ::InflateRect(&s, -1, -1);
    dc->FillSolidRect(&s, m_clrDefault);
  }
}

void CKTColorCellPopup::DrawPopup(CDC* dc) {
  dc->SetBkMode(TRANSPARENT);
  CFont* old = dc->SelectObject(&ktAfxData->m_font);
  if (!(m_dwStyle & KT_CP_EXTENDED)) {
    dc->SetTextColor(ktAfxData->m_clrBtnText);
    dc->TextOut(6, 31, "Standard Colors", 15);
  }
  for (KT_COLOR_CELL* c : m_cells) DrawCell(c, dc, FALSE);
  dc->SelectObject(old);
}

void CKTColorCellPopup::OnPaint() {
  CPaintDC paint(this);
  CRect r;
  GetClientRect(&r);
  if (!m_cache.m_hDC) {
    m_cache.CreateCompatibleDC(&paint);
    m_cacheBitmap.CreateCompatibleBitmap(&paint, r.Width(), r.Height());
    m_pOldBitmap = m_cache.SelectObject(&m_cacheBitmap);
    m_cache.SetBkMode(TRANSPARENT);
    m_cache.FillSolidRect(&r, ktAfxData->m_bFlatLook ? ktAfxData->m_clrFlatMenuBack : ktAfxData->m_clrBtnFace);
    DrawPopup(&m_cache);
  }
  CKTMemDC dc(&paint, r);
  dc.BitBlt(0, 0, r.Width(), r.Height(), &m_cache, 0, 0, SRCCOPY);
}

void CKTColorCellPopup::HighlightCell(KT_COLOR_CELL* cell, BOOL pressed, BOOL leaving) {
  if (!cell || !m_hWnd) return;
  CClientDC client(this);
  CRect r;
  GetClientRect(&r);
  if (!m_cache.m_hDC) {
    UpdateWindow();
    if (!m_cache.m_hDC) return;
  }
  CKTMemDC dc(&client, r);
  dc.BitBlt(0, 0, r.Width(), r.Height(), &m_cache, 0, 0, SRCCOPY);
  CFont* old = dc.SelectObject(&ktAfxData->m_font);
  dc.SetBkMode(TRANSPARENT);
  const bool flat = ktAfxData->m_bFlatLook != FALSE;
  if (cell->marked) {
    DrawCell(cell, &dc, !leaving);
  } else if (flat) {
    DrawCell(cell, &dc, !leaving);
    dc.Draw3dRect(&cell->rect, ktAfxData->m_clrHighlight, ktAfxData->m_clrHighlight);
  } else if (leaving) {
    dc.Draw3dRect(&cell->rect, ktAfxData->m_clrBtnFace, ktAfxData->m_clrBtnFace);
  } else if (pressed) {
    dc.Draw3dRect(&cell->rect, ktAfxData->m_clrBtnShadow, ktAfxData->m_clrBtnHilite);
  } else {
    dc.Draw3dRect(&cell->rect, ktAfxData->m_clrBtnHilite, ktAfxData->m_clrBtnShadow);
  }
  dc.SelectObject(old);
  m_nCurrent = cell->index;
}

void CKTColorCellPopup::SelectCell(int index) {
  if (KT_COLOR_CELL* cell = GetCell(index)) HighlightCell(cell, FALSE, FALSE);
}

bool CKTColorCellPopup::InClient(POINT point) const {
  CRect r;
  GetClientRect(&r);
  return r.PtInRect(point);
}

void CKTColorCellPopup::OnMouseMove(UINT flags, POINT point) {
  if (m_bDialogOpen) return;
  if (point.x == m_ptLast.x && point.y == m_ptLast.y) return;
  m_ptLast = point;
  if (!InClient(point)) {
    if (KT_COLOR_CELL* cell = GetCell(m_nCurrent)) HighlightCell(cell, FALSE, TRUE);
    return;
  }
  for (KT_COLOR_CELL* c : m_cells)
    if (CRect(c->rect).PtInRect(point)) {
      HighlightCell(c, (flags & MK_LBUTTON) != 0, FALSE);
      return;
    }
}

void CKTColorCellPopup::OnLButtonDown(UINT, POINT point) {
  if (m_bDialogOpen) return;
  if (!InClient(point)) {
    EndSelection(-1);
    return;
  }
  if (KT_COLOR_CELL* cell = GetCell(m_nCurrent)) HighlightCell(cell, TRUE, FALSE);
}

void CKTColorCellPopup::OnLButtonUp(UINT, POINT point) {
  if (m_bDialogOpen || !InClient(point)) return;
  EndSelection(m_nCurrent);
}

void CKTColorCellPopup::OnKeyDown(UINT vk, UINT, UINT) {
  if (m_bDialogOpen) return;
  const int last = m_nLast;
  const int grid = m_nRows;
  int index = m_nCurrent;
  switch (vk) {
    case VK_RETURN:
    case VK_SPACE: EndSelection(m_nCurrent); return;
    case VK_ESCAPE: EndSelection(-1); return;
    case VK_LEFT: index = index - 1 < 0 ? last : index - 1; break;
    case VK_RIGHT: index = index < 0 || index + 1 > last ? 0 : index + 1; break;
    case VK_UP:
      if (index >= 1 && index <= m_nColumns)
        index = 0;
      else if (index > m_nColumns && index <= last)
        index -= m_nColumns;
      else
        index = last;
      break;
    case VK_DOWN:
      if (index >= 0 && index <= (grid - 1) * m_nColumns)
        index += m_nColumns;
      else if (index > (grid - 1) * m_nColumns && index < last)
        index = last;
      else
        index = 0;
      break;
    default: Default(); return;
  }
  SelectCell(std::clamp(index, 0, last));
  Default();
}

void CKTColorCellPopup::EndSelection(int index) {
  if (::GetCapture() == m_hWnd) ReleaseCapture();
  const std::vector<HWND> listeners = m_listeners;
  UINT message = WM_KTCOLOR_SELCANCEL;
  COLORREF color = m_clrCurrent;
  auto chosen = [&](COLORREF c) {
    color = c;
    message = c == m_clrCurrent ? WM_KTCOLOR_SELSAME : WM_KTCOLOR_SELCHANGE;
  };
  KT_COLOR_CELL* cell = GetCell(index);
  if (cell && index == m_nLast && (cell->flags & kMoreCell)) {
    CKTColorDialog dialog(m_clrCurrent, m_clrCurrent, m_dwStyle & 0x60, AfxGetMainWnd());
    m_bDialogOpen = TRUE;
    if (dialog.DoModal() == IDOK) {
      auto& recent = RecentColors();
      if (recent.size() >= static_cast<size_t>(m_nColumns)) recent.erase(recent.begin());
      recent.push_back(dialog.GetNewColor());
      chosen(dialog.GetNewColor());
    }
    m_bDialogOpen = FALSE;
  } else if (index == 0 && (m_dwStyle & KT_CP_NOFILL)) {
    message = WM_KTCOLOR_SELNOFILL;
    color = KT_CP_NOCOLOR;
  } else if (index == 0) {
    chosen(m_clrDefault);
  } else if (cell) {
    chosen(cell->color);
  }
  PostMessage(WM_CLOSE);
  for (HWND listener : listeners)
    if (IsWindow(listener)) ::SendMessage(listener, message, color, m_lNotifyValue);
}

BOOL CKTColorCellPopup::PreTranslateMessage(MSG* msg) {
  if (m_tooltip.m_hWnd) m_tooltip.RelayEvent(msg);
  if (!m_bDialogOpen && ::GetCapture() != m_hWnd && ::GetCapture() != nullptr) ::SetCapture(m_hWnd);
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
    EndSelection(-1);
    return TRUE;
  }
  return CWnd::PreTranslateMessage(msg);
}

void CKTColorCellPopup::OnKillFocus(CWnd* gained) {
  Default();
  if (gained && gained->m_hWnd != m_hWnd && ::GetCapture() == m_hWnd) ReleaseCapture();
}

void CKTColorCellPopup::OnActivate(UINT state, CWnd*, BOOL) {
  if (state == WA_INACTIVE && !m_bDialogOpen) PostMessage(WM_CLOSE);
}

LRESULT CKTColorCellPopup::OnActivateApp(WPARAM wParam, LPARAM) {
  if (!wParam && !m_bDialogOpen) EndSelection(-1);
  return 0;
}

LRESULT CKTColorCellPopup::OnNcCalcSize(WPARAM wParam, LPARAM lParam) {
  if (!ktAfxData->m_bFlatLook) return Default();
  auto* r = reinterpret_cast<RECT*>(lParam);
  (void)wParam;
  ::InflateRect(r, -1, -1);
  return 0;
}

LRESULT CKTColorCellPopup::OnNcPaint(WPARAM, LPARAM) {
  if (!ktAfxData->m_bFlatLook) return Default();
  CRect r;
  GetWindowRect(&r);
  HDC hdc = GetWindowDC(m_hWnd);
  CDC* dc = CDC::FromHandle(hdc);
  dc->Draw3dRect(0, 0, r.Width(), r.Height(), ktAfxData->m_clrFlatBorder, ktAfxData->m_clrFlatBorder);
  // The edge the popup shares with the toolbar button it dropped from opens into the button.
  CRect button(ktMenuAttachRect);
  --button.right;
  DrawAttachJoint(dc, ktAfxData->m_clrFlatFace, &button, &r);
  ReleaseDC(m_hWnd, hdc);
  return 0;
}

void CKTColorCellPopup::OnDestroy() {
  if (m_pOldBitmap) {
    m_cache.SelectObject(m_pOldBitmap);
    m_pOldBitmap = nullptr;
    m_cacheBitmap.DeleteObject();
  }
  Default();
  m_pKeyHook.reset();
  if (m_pOwner && m_pOwner->m_hWnd) m_pOwner->SendMessage(WM_KTCOLOR_CLOSEUP, m_clrCurrent, m_lNotifyValue);
  for (KT_COLOR_CELL* c : m_cells) delete c;
  m_cells.clear();
  ktMenuAttachSide = 0;
}
