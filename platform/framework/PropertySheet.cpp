/*
 * Shows several dialog pages in one modal window, under a strip of tabs and over a shared row of
 * buttons. DoModal builds the window through CreateSheet, runs the loop until OK or Cancel sets
 * m_ended, then destroys the windows while the page objects live on. Page windows are made when
 * first activated, and a change of page asks the old one through OnKillActive before ActivatePage
 * shows the new one. The strip and the sheet talk by tab messages and notifications, and the
 * strip's items, m_pages and m_active share one numbering. Page edits raise m_bModified, from
 * which the Apply button is enabled, and ApplyPages has the pages store their data.
 */
#include "platform/framework/PropertySheet.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/base/MessageBox.h"
#include "platform/controls/Controls.h"
#include "platform/gdi/StylePainter.h"
#include "platform/gdi/SystemTables.h"
#include "platform/gdi/Text.h"

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

namespace {

// The sheet's tab control: one row of tabs over a raised frame. It tells its
// parent TCN_SELCHANGING (a non-zero answer keeps the tab) and TCN_SELCHANGE.
// It is a tab stop: with the focus it frames the current tab, and the arrows,
// Home and End choose tabs.
class CSheetTabs : public CWnd {
 public:
  // Filled directly by the sheet; item i must stay the caption of m_pages[i], so AddPage and
  // RemovePage change both lists.
  std::vector<CString> m_items;
  int m_cur = 0;
  // Borrowed from the sheet, which creates and deletes it.
  HFONT m_font = nullptr;
  bool m_focused = false;

  // Measures in a memory DC, so it works before the strip has a window; CreateSheet needs the
  // height to size that window. A font 13 pixels high gives 21.
  int TabHeight() const {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, m_font);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    return tm.tmHeight + 8;
  }
  // Widths depend on the text, so the tabs are added up from the left. With texts 30 and 40 pixels
  // wide, tab 0 spans 2 to 48 and tab 1 spans 48 to 104. An index that matches no tab gives an
  // empty rectangle.
  RECT ItemRect(int index) const {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, m_font);
    int x = 2;
    RECT r{};
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
      const CString text = ParsePrefixedText(m_items[static_cast<size_t>(i)]).text;
      SIZE size;
      GetTextExtentPoint32(dc, text, text.GetLength(), &size);
      int w = size.cx + 16;
      if (i == index) r = RECT{x, 2, x + w, TabHeight()};
      x += w;
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    return r;
  }
  // Changes the tab as the user does, with notify asking the parent first. Choosing the current
  // tab again returns false and sends nothing.
  bool Select(int index, bool notify) {
    if (index < 0 || index >= static_cast<int>(m_items.size()) || index == m_cur) return false;
    NMHDR header;
    header.hwndFrom = m_hWnd;
    header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    if (notify) {
      header.code = TCN_SELCHANGING;
      // SendMessage returns once the parent has answered, so a refusal leaves m_cur and the
      // picture as they were.
      if (::SendMessage(::GetParent(m_hWnd), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header))) return false;
    }
    m_cur = index;
    Invalidate(TRUE);
    if (notify) {
      // Sent after m_cur has changed, because the sheet answers by asking for TCM_GETCURSEL.
      header.code = TCN_SELCHANGE;
      ::SendMessage(::GetParent(m_hWnd), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    }
    return true;
  }
  // Paints into the DC in wParam when one is given (a caller's off-screen DC).
  LRESULT OnPaintMessage(WPARAM wParam, LPARAM) {
    PAINTSTRUCT ps;
    // BeginPaint is called just for a real paint, and EndPaint below is tied to the same test; a
    // DC handed in belongs to the caller.
    HDC dc = wParam ? reinterpret_cast<HDC>(wParam) : BeginPaint(m_hWnd, &ps);
    RECT client;
    GetClientRect(&client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    const int tabH = TabHeight();
    StylePainter::TabBody(dc, RECT{0, tabH, client.right, client.bottom});
    HGDIOBJ old = SelectObject(dc, m_font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i)
      StylePainter::Tab(dc, ItemRect(i), m_items[static_cast<size_t>(i)], i == m_cur);
    if (m_focused && m_cur >= 0 && m_cur < static_cast<int>(m_items.size())) {
      RECT focus = ItemRect(m_cur);
      InflateRect(&focus, -3, -3);
      DrawFocusRect(dc, &focus);
    }
    SelectObject(dc, old);
    if (!wParam) EndPaint(m_hWnd, &ps);
    return 0;
  }
  void OnLButtonDown(UINT, POINT pt) {
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
      RECT r = ItemRect(i);
      if (PtInRect(&r, pt)) {
        // A clicked tab keeps the keyboard, for the arrows to go on from it.
        SetFocus();
        // The strip already has the focus at this point, so ActivatePage, reached through
        // TCN_SELCHANGE, finds it there and leaves it there.
        Select(i, true);
        return;
      }
    }
  }
  void OnKeyDown(UINT key, UINT, UINT) {
    // At either end the clamped index equals m_cur and Select does nothing. With no tabs last is
    // -1, which Select refuses too.
    const int last = static_cast<int>(m_items.size()) - 1;
    switch (key) {
      case VK_LEFT:
      case VK_UP: Select(std::max(0, m_cur - 1), true); break;
      case VK_RIGHT:
      case VK_DOWN: Select(std::min(last, m_cur + 1), true); break;
      case VK_HOME: Select(0, true); break;
      case VK_END: Select(last, true); break;
      default: break;
    }
  }
  // Asks for the arrow keys, which OnKeyDown turns into tab changes.
  LRESULT OnGetDlgCode(WPARAM, LPARAM) { return DLGC_WANTARROWS; }
  void OnSetFocus(CWnd*) {
    m_focused = true;
    Invalidate(TRUE);
  }
  void OnKillFocus(CWnd*) {
    m_focused = false;
    Invalidate(TRUE);
  }
  LRESULT OnGetCurSel(WPARAM, LPARAM) { return m_cur; }
  // Moves the mark without notifying, so the sheet can call it from ActivatePage without starting
  // another change of page. Returns the former index, or -1 for one past the end.
  LRESULT OnSetCurSel(WPARAM w, LPARAM) {
    int old = m_cur;
    if (static_cast<int>(w) >= static_cast<int>(m_items.size())) return -1;
    m_cur = static_cast<int>(w);
    Invalidate(TRUE);
    return old;
  }
  LRESULT OnGetItemCount(WPARAM, LPARAM) { return static_cast<LRESULT>(m_items.size()); }
  LRESULT OnGetItemRect(WPARAM w, LPARAM l) {
    if (static_cast<size_t>(w) >= m_items.size() || !l) return FALSE;
    *reinterpret_cast<RECT*>(l) = ItemRect(static_cast<int>(w));
    return TRUE;
  }
  // The strip is made with new and frees itself with its window. Once it has been created nobody
  // else may delete it, and pointers to it end with the window.
  void PostNcDestroy() override { delete this; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSheetTabs, CWnd)
  ON_MESSAGE(WM_PAINT, &CSheetTabs::OnPaintMessage)
  ON_WM_LBUTTONDOWN()
  ON_WM_KEYDOWN()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
  ON_MESSAGE(WM_GETDLGCODE, &CSheetTabs::OnGetDlgCode)
  ON_MESSAGE(TCM_GETCURSEL, &CSheetTabs::OnGetCurSel)
  ON_MESSAGE(TCM_SETCURSEL, &CSheetTabs::OnSetCurSel)
  ON_MESSAGE(TCM_GETITEMCOUNT, &CSheetTabs::OnGetItemCount)
  ON_MESSAGE(TCM_GETITEMRECT, &CSheetTabs::OnGetItemRect)
END_MESSAGE_MAP()

constexpr int kMargin = 7;
// Button sizes and the gap are in pixels, not dialog units.
constexpr int kButtonW = 75;
constexpr int kButtonH = 23;
constexpr int kButtonGap = 6;

}  // namespace

// ---- CPropertyPage ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPropertyPage, CDialog)
END_MESSAGE_MAP()

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) : CDialog(templateId, nullptr) {
  // A caption id of 0 leaves m_strCaption empty, and GetCaption then takes the template's caption.
  if (captionId) m_strCaption = AfxLoadString(captionId);
}

CString CPropertyPage::GetCaption() const {
  if (!m_strCaption.IsEmpty()) return m_strCaption;
  const DialogTemplate* t = m_template ? m_template : FindDialogTemplate(m_nTemplateId, AfxGetResourceHandle());
  return t ? t->caption : CString();
}

BOOL CPropertyPage::OnInitDialog() {
  UpdateData(FALSE);
  return FALSE;  // the sheet decides the focus
}

// The first activation follows OnInitDialog, which has just filled the controls. Later ones fill
// them again from the members, so that changes made by other pages show.
BOOL CPropertyPage::OnSetActive() {
  if (m_bFirstSetActive)
    m_bFirstSetActive = FALSE;
  else
    UpdateData(FALSE);
  return TRUE;
}

// Moves the fields into the members. A field that is refused makes this FALSE, and the sheet then
// stays on the page.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

// An override that returns FALSE stops ApplyPages at this page and brings it to the front.
BOOL CPropertyPage::OnApply() {
  OnOK();
  return TRUE;
}

void CPropertyPage::SetModified(BOOL changed) {
  m_bModified = changed;
  // Before the sheet has a window there is no Apply button to update; the flag alone is kept.
  if (m_pSheet && m_pSheet->m_hWnd) m_pSheet->PageChanged();
}

// ---- CPropertySheet ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
  ON_COMMAND(IDOK, &CPropertySheet::OnOKButton)
  ON_COMMAND(IDCANCEL, &CPropertySheet::OnCancelButton)
  ON_COMMAND(ID_APPLY_NOW, &CPropertySheet::OnApplyButton)
  ON_MESSAGE(PSM_GETTABCONTROL, &CPropertySheet::OnGetTabControl)
  ON_MESSAGE(PSM_CHANGED, &CPropertySheet::OnPageChanged)
  ON_MESSAGE(PSM_UNCHANGED, &CPropertySheet::OnPageUnchanged)
  ON_MESSAGE(PSM_SETCURSEL, &CPropertySheet::OnSetCurSel)
  ON_MESSAGE(WM_CLOSE, &CPropertySheet::OnCloseMessage)
  ON_MESSAGE(DM_GETDEFID, &CPropertySheet::OnGetDefId)
  ON_MESSAGE(DM_SETDEFID, &CPropertySheet::OnSetDefId)
  ON_MESSAGE(WM_SETFONT, &CPropertySheet::OnSetFontMessage)
  ON_MESSAGE(WM_GETFONT, &CPropertySheet::OnGetFontMessage)
  ON_NOTIFY(TCN_SELCHANGING, AFX_IDC_TAB_CONTROL, &CPropertySheet::OnTabChanging)
  ON_NOTIFY(TCN_SELCHANGE, AFX_IDC_TAB_CONTROL, &CPropertySheet::OnTabChange)
END_MESSAGE_MAP()

CPropertySheet::CPropertySheet(const char* caption, CWnd* parent, UINT selectPage)
    : m_strCaption(caption ? caption : ""), m_pParentWnd(parent), m_selectPage(selectPage) {}

// The window goes first, since its strip and buttons still use the font.
CPropertySheet::~CPropertySheet() {
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow();
  if (m_font) DeleteObject(m_font);
}

// Stores the pointer without taking ownership: the page must outlive its time in the sheet. Its
// window is not made here but when the page is first activated.
void CPropertySheet::AddPage(CPropertyPage* page) {
  page->m_pSheet = this;
  m_pages.push_back(page);
  if (m_hWnd && m_tabs) {
    static_cast<CSheetTabs*>(m_tabs)->m_items.push_back(page->GetCaption());
    m_tabs->Invalidate(TRUE);
  }
}

void CPropertySheet::RemovePage(CPropertyPage* page) { RemovePage(GetPageIndex(page)); }

void CPropertySheet::RemovePage(int index) {
  if (index < 0 || index >= GetPageCount()) return;
  CPropertyPage* page = m_pages[static_cast<size_t>(index)];
  // Destroyed while the page still knows its sheet; the page object itself is left to the caller.
  if (page->m_hWnd) page->DestroyWindow();
  page->m_pSheet = nullptr;
  m_pages.erase(m_pages.begin() + index);
  if (m_tabs) {
    auto& items = static_cast<CSheetTabs*>(m_tabs)->m_items;
    if (index < static_cast<int>(items.size())) items.erase(items.begin() + index);
  }
  // Keeps the index in range: with three pages and the last one active, removing it makes index 1
  // active.
  if (m_active >= GetPageCount()) m_active = std::max(0, GetPageCount() - 1);
  if (m_hWnd && GetPageCount() > 0) {
    int next = m_active;
    // No page counts as active until ActivatePage succeeds. It is called directly, so no page is
    // asked whether it may be left.
    m_active = -1;
    ActivatePage(next);
  }
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
  // Null for an index out of range, including the -1 that m_active holds while no page is active.
  return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(CPropertyPage* page) const {
  for (int i = 0; i < GetPageCount(); ++i)
    if (m_pages[static_cast<size_t>(i)] == page) return i;
  return -1;
}

CWnd* CPropertySheet::GetTabControl() const { return m_tabs; }

// For a sheet whose tab control has changed size. Pages that have a window are moved now; the
// others are placed by ActivatePage when they are made.
void CPropertySheet::FitPagesToTabs() {
  if (!m_hWnd || !m_tabs || !m_tabs->m_hWnd) return;
  RECT tabs;
  ::GetWindowRect(m_tabs->m_hWnd, &tabs);
  // The pages are children of the sheet, so they are placed in its client coordinates, not the
  // screen's.
  ScreenToClient(&tabs);
  const int tabH = static_cast<CSheetTabs*>(m_tabs)->TabHeight();
  m_pageRect = RECT{tabs.left + 2, tabs.top + tabH + 2, tabs.right - 2, tabs.bottom - 2};
  for (CPropertyPage* page : m_pages)
    if (page->m_hWnd)
      ::SetWindowPos(page->m_hWnd, nullptr, m_pageRect.left, m_pageRect.top, m_pageRect.right - m_pageRect.left,
                     m_pageRect.bottom - m_pageRect.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CPropertySheet::OnGetTabControl(WPARAM, LPARAM) {
  return reinterpret_cast<LRESULT>(m_tabs ? m_tabs->m_hWnd : nullptr);
}

// Builds the window from the inside out: page size, strip, client area, then the frame. On FALSE a
// half-built window may remain, which DoModal destroys.
BOOL CPropertySheet::CreateSheet(HWND owner) {
  if (m_pages.empty()) return FALSE;
  // The pages' size: the largest template, in the first page's font.
  const DialogTemplate* first = FindDialogTemplate(m_pages[0]->m_nTemplateId, AfxGetResourceHandle());
  // A template set on the page itself comes before one found by its id.
  if (m_pages[0]->GetTemplate()) first = m_pages[0]->GetTemplate();
  if (!first) return FALSE;
  LOGFONT lf;
  // Points to pixels at 96 dots per inch: 8 points give -11. The negative sign asks for the height
  // of the characters rather than of the line.
  lf.lfHeight = -MulDiv(first->pointSize, 96, 72);
  lf.lfWeight = first->fontWeight;
  std::strncpy(lf.lfFaceName, first->fontFace.GetString(), LF_FACESIZE - 1);
  m_font = CreateFontIndirect(&lf);
  int pageW = 0, pageH = 0;
  for (CPropertyPage* p : m_pages) {
    const DialogTemplate* t = p->GetTemplate() ? p->GetTemplate() : FindDialogTemplate(p->m_nTemplateId, AfxGetResourceHandle());
    if (!t) return FALSE;
    RECT r = DialogUnitsToPixels(RECT{0, 0, t->cx, t->cy}, GetDialogBaseUnitsOf(*t));
    // Width and height are taken separately, so the area fits every page even when no single page
    // has both.
    pageW = std::max(pageW, static_cast<int>(r.right));
    pageH = std::max(pageH, static_cast<int>(r.bottom));
  }
  auto* tabs = new CSheetTabs;
  tabs->m_font = m_font;
  const int tabH = tabs->TabHeight();
  // The 4 is a border of 2 pixels on both sides, the same 2 by which the page rectangle is set in.
  const int tabsW = pageW + 4, tabsH = tabH + pageH + 4;
  const bool apply = !(m_dwFlags & PSH_NOAPPLYNOW);
  const bool help = (m_dwFlags & PSH_HASHELP) != 0;
  const int buttons = 2 + (apply ? 1 : 0) + (help ? 1 : 0);
  // Small pages must not squeeze the buttons: three of them need 3 * 75 + 2 * 6 = 237 pixels, or
  // 251 with both margins.
  const int clientW = std::max(tabsW, buttons * kButtonW + (buttons - 1) * kButtonGap) + 2 * kMargin;
  const int clientH = kMargin + tabsH + kMargin + kButtonH + kMargin;
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME | WS_CLIPCHILDREN;
  RECT outer{0, 0, clientW, clientH};
  // A top-level sheet gets the window manager's frame, as a dialog does.
  const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_APPWINDOW;
  AdjustWindowRectEx(&outer, style, FALSE, exStyle);
  LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  if (!CreateEx(exStyle, cls, m_strCaption, style, 0, 0, outer.right - outer.left,
                outer.bottom - outer.top, owner, nullptr)) {
    // The strip has no window yet, so PostNcDestroy will not free it.
    delete tabs;
    return FALSE;
  }
  MarkDialogWindow(m_hWnd);
  if (GetStyle() != style || GetExStyle() != exStyle) {
    // PreCreateWindow changed the frame (a sizing border): keep the client area the pages need.
    RECT fitted{0, 0, clientW, clientH};
    AdjustWindowRectEx(&fitted, GetStyle(), FALSE, GetExStyle());
    SetWindowPos(nullptr, 0, 0, fitted.right - fitted.left, fitted.bottom - fitted.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RECT tabsRect{kMargin, kMargin, kMargin + tabsW, kMargin + tabsH};
  if (!tabs->CreateEx(0, AfxWndClassName(), nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP, tabsRect,
                      this, AFX_IDC_TAB_CONTROL)) {
    DestroyWindow();
    return FALSE;
  }
  m_tabs = tabs;
  for (CPropertyPage* p : m_pages) tabs->m_items.push_back(p->GetCaption());
  m_pageRect = RECT{kMargin + 2, kMargin + tabH + 2, kMargin + 2 + pageW, kMargin + tabH + 2 + pageH};
  // OK, Cancel, Apply and Help from the right edge leftwards, in that reading order.
  struct Button {
    int id;
    const char* text;
    DWORD style;
  };
  std::vector<Button> list = {{IDOK, "OK", BS_DEFPUSHBUTTON}, {IDCANCEL, "Cancel", BS_PUSHBUTTON}};
  std::vector<const DialogTemplate*> pageTemplates;
  for (CPropertyPage* p : m_pages)
    pageTemplates.push_back(p->GetTemplate() ? p->GetTemplate()
                                             : FindDialogTemplate(p->m_nTemplateId, AfxGetResourceHandle()));
  // Must live until the buttons are made, because the list holds a bare pointer into its text.
  const CString applyText = SheetApplyText(pageTemplates);
  if (apply) list.push_back({static_cast<int>(ID_APPLY_NOW), applyText.GetString(), BS_PUSHBUTTON | WS_DISABLED});
  if (help) list.push_back({IDHELP, "Help", BS_PUSHBUTTON});
  // Starts so that the last button ends at the right margin: a client width of 300 and three
  // buttons give 300 - 7 - 225 - 12 = 56.
  int x = clientW - kMargin - static_cast<int>(list.size()) * kButtonW - (static_cast<int>(list.size()) - 1) * kButtonGap;
  const int y = clientH - kMargin - kButtonH;
  for (const Button& b : list) {
    HWND h = CreateWindowEx(0, WC_BUTTON, b.text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | b.style, x, y, kButtonW,
                            kButtonH, m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(b.id)), nullptr, nullptr);
    if (h) ::SendMessage(h, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    x += kButtonW + kButtonGap;
  }
  m_active = -1;
  // A start page past the end becomes the last one: 5 with three pages gives 2.
  int start = std::min<int>(static_cast<int>(m_selectPage), GetPageCount() - 1);
  // The first page and the buttons exist before OnInitDialog runs, so an override can reach them.
  if (!ActivatePage(start)) return FALSE;
  if (!OnInitDialog()) return FALSE;
  CenterWindow();
  return TRUE;
}

// Shows a page, making its window if needed. It does not ask the page being left; SetActivePage
// and OnTabChanging do that beforehand. On FALSE m_active still names the former page.
BOOL CPropertySheet::ActivatePage(int index) {
  CPropertyPage* page = GetPage(index);
  if (!page) return FALSE;
  // The tab strip keeps the keyboard (its arrows go on from tab to tab), even
  // from a page whose OnInitDialog gives it to its first control.
  const bool stripFocused = m_tabs && m_tabs->m_hWnd && ::GetFocus() == m_tabs->m_hWnd;
  if (!page->m_hWnd) {
    page->m_pSheet = this;
    const DialogTemplate* t = page->GetTemplate() ? page->GetTemplate()
                                                  : FindDialogTemplate(page->m_nTemplateId, AfxGetResourceHandle());
    if (!t || !page->CreateIndirect(t, this, TRUE)) return FALSE;
    // A page made after the sheet was resized fills the tab control as it is now.
    if (m_tabs && m_tabs->m_hWnd) {
      RECT tabs;
      ::GetWindowRect(m_tabs->m_hWnd, &tabs);
      ScreenToClient(&tabs);
      const int tabH = static_cast<CSheetTabs*>(m_tabs)->TabHeight();
      m_pageRect = RECT{tabs.left + 2, tabs.top + tabH + 2, tabs.right - 2, tabs.bottom - 2};
    }
    ::SetWindowPos(page->m_hWnd, HWND_TOP, m_pageRect.left, m_pageRect.top, m_pageRect.right - m_pageRect.left,
                   m_pageRect.bottom - m_pageRect.top, SWP_NOACTIVATE);
    // Filling the controls sends change notifications that are not the user's changes.
    page->m_bModified = FALSE;
    // Recounts after the flag is cleared, as notifications during the filling may have enabled
    // Apply.
    PageChanged();
  }
  // Asked before the other pages are hidden, so a refusal leaves the old page in view.
  if (!page->OnSetActive()) return FALSE;
  for (CPropertyPage* other : m_pages)
    if (other != page && other->m_hWnd) other->ShowWindow(SW_HIDE);
  page->ShowWindow(SW_SHOW);
  m_active = index;
  // Needed when the change came from code or Ctrl+Tab rather than from the strip; it sends no
  // notification back.
  if (m_tabs) m_tabs->SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(index));
  // Otherwise the page takes it; a page without a tab stop leaves it to the strip.
  if (stripFocused) {
    // Taken back just when creating or activating the page moved it.
    if (::GetFocus() != m_tabs->m_hWnd) m_tabs->SetFocus();
  } else if (HWND first = page->GetNextDlgTabItem(nullptr, FALSE)) {
    page->GotoDlgCtrl(first);
  } else if (m_tabs) {
    m_tabs->SetFocus();
  }
  return TRUE;
}

BOOL CPropertySheet::SetActivePage(int index) {
  if (index < 0 || index >= GetPageCount()) return FALSE;
  // Without a window the index is merely noted, and CreateSheet starts on that page.
  if (!m_hWnd) {
    m_selectPage = static_cast<UINT>(index);
    m_active = index;
    return TRUE;
  }
  if (index == m_active) return TRUE;
  CPropertyPage* current = GetActivePage();
  // Storing the old page's fields comes first, and a refusal cancels the change.
  if (current && current->m_hWnd && !current->OnKillActive()) return FALSE;
  return ActivatePage(index);
}

void CPropertySheet::OnTabChanging(NMHDR*, LRESULT* result) {
  CPropertyPage* current = GetActivePage();
  // A page that refuses to be left keeps its tab.
  *result = current && current->m_hWnd && !current->OnKillActive() ? TRUE : FALSE;
}

// The old page agreed in OnTabChanging, so ActivatePage is called directly; SetActivePage would
// ask it a second time. If the new page cannot be shown, the strip's mark goes back to m_active.
void CPropertySheet::OnTabChange(NMHDR*, LRESULT*) {
  int index = static_cast<int>(m_tabs->SendMessage(TCM_GETCURSEL));
  if (!ActivatePage(index)) m_tabs->SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(m_active));
}

LRESULT CPropertySheet::OnSetCurSel(WPARAM wParam, LPARAM lParam) {
  // A page pointer in lParam takes precedence over the index in wParam.
  if (lParam) return SetActivePage(reinterpret_cast<CPropertyPage*>(lParam));
  return SetActivePage(static_cast<int>(wParam));
}

// Enables Apply while at least one page is modified. A sheet with PSH_NOAPPLYNOW has no such
// button and returns early.
void CPropertySheet::PageChanged() {
  HWND apply = ::GetDlgItem(m_hWnd, static_cast<int>(ID_APPLY_NOW));
  if (!apply) return;
  bool any = std::any_of(m_pages.begin(), m_pages.end(), [](CPropertyPage* p) { return p->IsModified(); });
  // Apply that greys itself out hands the keyboard to OK rather than to nobody.
  if (!any && ::GetFocus() == apply)
    if (HWND ok = ::GetDlgItem(m_hWnd, IDOK)) ::SetFocus(ok);
  ::EnableWindow(apply, any);
}

// wParam is the window of the page that changed; a window that belongs to no page alters no flag.
LRESULT CPropertySheet::OnPageChanged(WPARAM wParam, LPARAM) {
  for (CPropertyPage* p : m_pages)
    if (p->m_hWnd == reinterpret_cast<HWND>(wParam)) p->m_bModified = TRUE;
  PageChanged();
  return 0;
}

LRESULT CPropertySheet::OnPageUnchanged(WPARAM wParam, LPARAM) {
  for (CPropertyPage* p : m_pages)
    if (p->m_hWnd == reinterpret_cast<HWND>(wParam)) p->m_bModified = FALSE;
  PageChanged();
  return 0;
}

// Checks every page concerned before storing any, so a bad field on the third page does not leave
// the first two stored. OK passes FALSE and stores all pages that have a window; Apply passes TRUE
// for the modified ones.
BOOL CPropertySheet::ApplyPages(BOOL onlyModified) {
  // Nothing is stored while a field of any page holds what it cannot take:
  // that page is shown with the field named.
  for (int i = 0; i < GetPageCount(); ++i) {
    CPropertyPage* page = m_pages[static_cast<size_t>(i)];
    if (!page->m_hWnd || (onlyModified && !page->IsModified()) || !page->StoresFieldsOnApply() ||
        !page->FindRefusedField(nullptr))
      continue;
    // The page comes to the front before CheckFields reports, so the named field can be seen.
    SetActivePage(i);
    page->CheckFields();
    return FALSE;
  }
  for (int i = 0; i < GetPageCount(); ++i) {
    CPropertyPage* page = m_pages[static_cast<size_t>(i)];
    if (!page->m_hWnd) continue;  // a page never shown has nothing to store
    if (onlyModified && !page->IsModified()) continue;
    // Pages before this one are already stored and stay so, with their modified flags cleared.
    if (!page->OnApply()) {
      SetActivePage(i);
      return FALSE;
    }
    page->m_bModified = FALSE;
  }
  PageChanged();
  return TRUE;
}

void CPropertySheet::OnOKButton() {
  CPropertyPage* current = GetActivePage();
  // The page in view has not been left, so its fields are moved into its members here before
  // anything is applied.
  if (current && current->m_hWnd && !current->OnKillActive()) return;
  if (!ApplyPages(FALSE)) return;
  m_nModalResult = IDOK;
  // Ends the modal loop. The window is destroyed by DoModal, not here, since this still runs
  // inside one of its messages.
  m_ended = true;
}

void CPropertySheet::OnCancelButton() {
  // Pages that were never shown have no window and are not told.
  for (CPropertyPage* p : m_pages)
    if (p->m_hWnd) {
      p->OnCancel();
      p->OnReset();
    }
  m_nModalResult = IDCANCEL;
  m_ended = true;
}

void CPropertySheet::OnApplyButton() {
  CPropertyPage* current = GetActivePage();
  if (current && current->m_hWnd && !current->OnKillActive()) return;
  // Stays TRUE even if the sheet is cancelled afterwards, until the next DoModal clears it: what
  // was applied is not undone.
  if (ApplyPages(TRUE)) m_bApplied = TRUE;
}

// The close box counts as Cancel. Handling the message here keeps the default from destroying the
// window under the running loop.
LRESULT CPropertySheet::OnCloseMessage(WPARAM, LPARAM) {
  OnCancelButton();
  return 0;
}

// The low word is the button's id, the high word says that there is one.
LRESULT CPropertySheet::OnGetDefId(WPARAM, LPARAM) { return MAKELONG(m_defId, DC_HASDEFID); }

LRESULT CPropertySheet::OnSetFontMessage(WPARAM wParam, LPARAM) {
  m_hShownFont = reinterpret_cast<HFONT>(wParam);
  return 0;
}

LRESULT CPropertySheet::OnSetDefId(WPARAM wParam, LPARAM) {
  m_defId = static_cast<UINT>(wParam);
  ShowDialogDefaultButton(m_hWnd, ::GetFocus());
  return TRUE;
}

CString SheetApplyText(const std::vector<const DialogTemplate*>& pages) {
  // A page's control takes its key first: Apply takes a letter no page marks,
  // so that its key still reaches it (Alt+A stays a page's "&Add" where a page has one).
  std::vector<int> taken;
  for (const DialogTemplate* page : pages)
    if (page)
      for (const DialogItemTemplate& item : page->items)
        if (const int key = MnemonicOf(item.text); key >= 0) taken.push_back(key);
  static const char kWord[] = "Apply";
  const CString word = kWord;
  // With "&Add" on a page the result is "A&pply"; with A and P both marked it is "App&ly". If all
  // its letters are taken, the word stays without a mark.
  for (int i = 0; i < word.GetLength(); ++i) {
    const int letter = std::tolower(static_cast<unsigned char>(word[i]));
    if (std::find(taken.begin(), taken.end(), letter) != taken.end()) continue;
    return word.Left(i) + "&" + word.Mid(i);
  }
  return CString(kWord);
}

// Finds the sheet's own controls by leaving out the strip and the page windows, so a control added
// by a derived sheet is included.
std::vector<HWND> CPropertySheet::GetSheetControls() const {
  std::vector<HWND> controls;
  for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    if (m_tabs && c == m_tabs->m_hWnd) continue;
    if (std::any_of(m_pages.begin(), m_pages.end(), [c](CPropertyPage* p) { return p->m_hWnd == c; })) continue;
    controls.push_back(c);
  }
  return controls;
}

// Only the page in view takes part; the hidden pages' controls are left out.
std::vector<HWND> CPropertySheet::GetTabOrder() const {
  std::vector<HWND> order;
  if (CPropertyPage* page = GetActivePage(); page && page->m_hWnd) order = page->GetDlgControls();
  const std::vector<HWND> own = GetSheetControls();
  order.insert(order.end(), own.begin(), own.end());
  if (m_tabs && m_tabs->m_hWnd) order.push_back(m_tabs->m_hWnd);
  return order;
}

BOOL CPropertySheet::PreTranslateMessage(MSG* msg) {
  // Messages for windows outside the sheet are not its business. FALSE lets a message go on to its
  // window, TRUE means it has been used up.
  if (!m_hWnd || (msg->hwnd != m_hWnd && !IsChild(m_hWnd, msg->hwnd))) return FALSE;
  CPropertyPage* page = GetActivePage();
  if (page && !page->m_hWnd) page = nullptr;
  // Mnemonics: the page's controls first, then the sheet's buttons.
  if (msg->message == WM_SYSCHAR || msg->message == WM_CHAR) {
    if (!IsDlgMnemonicMessage(msg)) return FALSE;
    const int letter = static_cast<int>(msg->wParam & 0xFF);
    return (page && PressDlgMnemonic(page->GetDlgControls(), letter)) ||
           PressDlgMnemonic(GetSheetControls(), letter);
  }
  if (msg->message != WM_KEYDOWN) return FALSE;
  HWND focus = ::GetFocus();
  // Passing the message along lets the control decide for this very key.
  const LRESULT code =
      focus ? ::SendMessage(focus, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)) : 0;
  // A control that wants the key has it: Return and Escape close an open
  // drop-down list, not the sheet.
  if ((msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE) && (code & DLGC_WANTMESSAGE)) return FALSE;
  switch (static_cast<int>(msg->wParam)) {
    case VK_RETURN: {
      // A focused push button, on the page or the sheet, is pressed itself; otherwise the default button.
      HWND button = focus && IsChild(m_hWnd, focus) && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))
                        ? focus
                        : ::GetDlgItem(m_hWnd, static_cast<int>(m_defId));
      // A disabled default button does nothing, but the key is still used up.
      if (!button || !::IsWindowEnabled(button)) return TRUE;
      ::SendMessage(::GetParent(button), WM_COMMAND, MAKEWPARAM(static_cast<UINT>(::GetDlgCtrlID(button)), BN_CLICKED),
                    reinterpret_cast<LPARAM>(button));
      return TRUE;
    }
    case VK_ESCAPE:
      // Takes the same path as a click on Cancel.
      SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, IDCANCEL)));
      return TRUE;
    case VK_TAB:
    case VK_PRIOR:
    case VK_NEXT: {
      // Ctrl+Tab and Ctrl+Page Down go to the next page, with Shift or Page Up to the previous one.
      if (GetKeyState(VK_CONTROL) < 0 && GetPageCount() > 0) {
        const bool back = msg->wParam == VK_PRIOR || (msg->wParam == VK_TAB && GetKeyState(VK_SHIFT) < 0);
        const int count = GetPageCount();
        // Adding count - 1 steps back without a negative remainder: from page 0 of three, (0 + 2)
        // % 3 is 2.
        SetActivePage((GetActiveIndex() + (back ? count - 1 : 1)) % count);
        return TRUE;
      }
      // Page Up and Page Down without Ctrl go to the control, and so does Tab where the control
      // asks for it.
      if (msg->wParam != VK_TAB || (code & (DLGC_WANTTAB | DLGC_WANTMESSAGE))) return FALSE;
      // One round: the page's controls, the sheet's buttons, the tab strip.
      HWND next = NextDlgTabStop(GetTabOrder(), focus, GetKeyState(VK_SHIFT) < 0);
      if (page && next && IsChild(page->m_hWnd, next))
        page->GotoDlgCtrl(next);
      else
        FocusDlgControl(next);
      return TRUE;
    }
    // Outside the page the answer is FALSE, so the arrows reach the strip's OnKeyDown.
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      // Among the page's buttons the arrows move through a group.
      return page && focus && IsChild(page->m_hWnd, focus) && page->IsDialogMessage(msg);
    default:
      return FALSE;
  }
}

// Returns IDOK or IDCANCEL, or -1 when the sheet could not be built. The flags are reset first, so
// the same sheet can be run again.
INT_PTR CPropertySheet::DoModal() {
  HWND owner = AfxModalOwner(m_pParentWnd);
  m_ended = false;
  m_bApplied = FALSE;
  m_nModalResult = -1;
  if (!CreateSheet(owner)) {
    if (m_hWnd) DestroyWindow();
    return -1;
  }
  AfxRunModalLoop(this, owner, &m_ended);
  // The pages' windows go with the sheet; the page objects stay the caller's.
  for (CPropertyPage* p : m_pages)
    if (p->m_hWnd) {
      p->DestroyWindow();
      // The next run makes the window anew and fills it in OnInitDialog, so its first OnSetActive
      // must again skip the filling.
      p->m_bFirstSetActive = TRUE;
    }
  // The strip deletes itself along with the sheet's window, so the pointer is dropped before that.
  m_tabs = nullptr;
  if (m_hWnd) DestroyWindow();
  return m_nModalResult;
}
