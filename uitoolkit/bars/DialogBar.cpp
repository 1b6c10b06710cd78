/*
 * Builds the bar's window and controls by hand from a dialog template, measures the result and
 * registers the bar with the frame. Create drives this through CreateFromTemplate, and the size it
 * measures is what CalcFixedLayout later answers. After that the frame's layout and command
 * updates call in, PreTranslateMessage supplies a dialog's Tab handling, and erasing is passed to
 * the window kept in m_pEraseParent.
 */
#include "uitoolkit/bars/DialogBar.h"

#include <cstring>
#include <vector>

#include "platform/controls/Controls.h"
#include "platform/framework/FrameWnd.h"
#include "platform/gdi/SystemTables.h"

IMPLEMENT_DYNAMIC(CKTDialogBar, CKTControlBar)

BEGIN_MESSAGE_MAP(CKTDialogBar, CKTControlBar)
ON_MESSAGE(WM_INITDIALOG, &CKTDialogBar::OnInitDialog)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {

LPCSTR DialogBarClass() {
  // The static is set on the first call, so the class is registered once and later calls get the
  // same name.
  static LPCSTR name = AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  return name;
}

bool IsTabStop(HWND c) {
  const auto style = static_cast<DWORD>(GetWindowLong(c, GWL_STYLE));
  return (style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

}  // namespace

CKTDialogBar::CKTDialogBar() = default;

CKTDialogBar::~CKTDialogBar() {
  // The window and its controls go first, while the object is still a CKTDialogBar; only then is
  // the font deleted that the controls were given.
  if (m_hWnd) DestroyWindow();
  m_dialogFont.DeleteObject();
}

BOOL CKTDialogBar::Create(CWnd* parent, UINT templateId, UINT style, UINT id) {
  return Create(parent, MAKEINTRESOURCE(templateId), style, id);
}

BOOL CKTDialogBar::Create(CWnd* parent, LPCSTR templateName, UINT style, UINT id) {
  m_dwStyle = style;
  m_pEraseParent = parent;
  CREATESTRUCT cs;
  cs.lpszClass = DialogBarClass();
  cs.style = static_cast<LONG>((style & ~CBRS_ALL) | WS_CHILD);
  cs.hMenu = reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id));
  cs.hInstance = AfxGetInstanceHandle();
  cs.hwndParent = parent ? parent->m_hWnd : nullptr;
  if (!PreCreateWindow(cs)) return FALSE;

  RegisterStandardControls();
  m_lpszTemplateName = templateName;
  const DialogTemplate* dialog = FindDialogTemplate(ResourceName(templateName), AfxGetResourceHandle());
  const BOOL made = dialog && CreateFromTemplate(*dialog, parent, static_cast<DWORD>(cs.style), id);
  m_lpszTemplateName = nullptr;
  if (!made) return FALSE;

  CRect window;
  GetWindowRect(&window);
  // Measured before the SetWindowPos below, which leaves the window zero by zero until a layout
  // sizes it; read after that, the default size would be empty.
  m_sizeDefault = SIZE{window.Width(), window.Height()};
  ModifyStyle(0, WS_CLIPSIBLINGS);
  if (auto* frame = DynamicDowncast<CFrameWnd>(parent)) {
    m_pDockSite = frame;
    frame->AddControlBar(this);
  }
  // The frame's layout gives the bar its size.
  SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  return TRUE;
}

BOOL CKTDialogBar::CreateFromTemplate(const DialogTemplate& dialog, CWnd* parent, DWORD style, UINT id) {
  const DialogBaseUnits base = GetDialogBaseUnitsOf(dialog);
  const RECT client = DialogUnitsToPixels(RECT{0, 0, dialog.cx, dialog.cy}, base);
  // WS_VISIBLE is held back so that the bar does not show half filled; Create shows it at its end.
  const DWORD windowStyle = (style | WS_CHILD) & ~WS_VISIBLE;
  if (!CreateEx(0, DialogBarClass(), nullptr, windowStyle, CRect(0, 0, client.right, client.bottom), parent, id))
    return FALSE;
  LOGFONT lf;
  // Points become pixels at 96 to the inch: 9 points give 9 * 96 / 72 = 12, passed as -12 because
  // a negative height means character height.
  lf.lfHeight = -MulDiv(dialog.pointSize, 96, 72);
  lf.lfWeight = dialog.fontWeight;
  std::strncpy(lf.lfFaceName, dialog.fontFace.GetString(), LF_FACESIZE - 1);
  m_dialogFont.DeleteObject();
  m_dialogFont.CreateFontIndirect(&lf);
  const auto font = reinterpret_cast<WPARAM>(static_cast<HFONT>(m_dialogFont));
  for (const DialogItemTemplate& item : dialog.items) {
    const RECT r = DialogUnitsToPixels(RECT{item.x, item.y, item.x + item.cx, item.y + item.cy}, base);
    HWND c = CreateWindowEx(item.exStyle, item.className, item.text, item.style | WS_CHILD, r.left, r.top,
                            r.right - r.left, r.bottom - r.top, m_hWnd,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)), nullptr, nullptr);
    if (!c) {
      // With DS_NOFAILCREATE a control that cannot be made is left out; otherwise one failure
      // destroys the window and the controls made so far.
      if (dialog.style & DS_NOFAILCREATE) continue;
      DestroyWindow();
      return FALSE;
    }
    ::SendMessage(c, WM_SETFONT, font, FALSE);
  }
  SendMessage(WM_INITDIALOG, 0, 0);
  // A WM_INITDIALOG handler may destroy the window, so success is judged by whether it still
  // exists.
  return IsWindow(m_hWnd);
}

// The platform has no OLE control sites, so a template's controls are all
// made above; the answer is the default one.
LRESULT CKTDialogBar::OnInitDialog(WPARAM wParam, LPARAM lParam) {
  (void)wParam;
  (void)lParam;
  return TRUE;
}

SIZE CKTDialogBar::CalcFixedLayout(BOOL stretch, BOOL horizontal) {
  if (!stretch) return m_sizeDefault;
  return horizontal ? SIZE{32767, m_sizeDefault.cy} : SIZE{m_sizeDefault.cx, 32767};
}

void CKTDialogBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  UpdateDialogControls(target, disableIfNoHandler);
}

BOOL CKTDialogBar::PreTranslateMessage(MSG* msg) {
  if (msg->message != WM_KEYDOWN || msg->wParam != VK_TAB || !m_hWnd || !::IsChild(m_hWnd, msg->hwnd))
    return CKTControlBar::PreTranslateMessage(msg);
  // A control that handles Tab itself says so here and gets the key by the normal path.
  const LRESULT code = ::SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
  if (code & (DLGC_WANTTAB | DLGC_WANTMESSAGE)) return CKTControlBar::PreTranslateMessage(msg);
  std::vector<HWND> stops;
  for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
    if (IsTabStop(c)) stops.push_back(c);
  if (stops.empty()) return FALSE;
  // The control with the focus, or the bar's child that holds it.
  HWND from = msg->hwnd;
  while (from && ::GetParent(from) != m_hWnd) from = ::GetParent(from);
  // stops.size() stands for "not found", as when the focus is in a control that is no tab stop;
  // the move then starts at the first or last stop. Otherwise it wraps: from stop 0 of 3,
  // Shift+Tab gives (0 + 3 - 1) % 3 = 2.
  size_t at = stops.size();
  for (size_t i = 0; i < stops.size(); ++i)
    if (stops[i] == from) at = i;
  const bool back = GetKeyState(VK_SHIFT) < 0;
  size_t next = 0;
  if (at == stops.size())
    next = back ? stops.size() - 1 : 0;
  else
    next = back ? (at + stops.size() - 1) % stops.size() : (at + 1) % stops.size();
  ::SetFocus(stops[next]);
  if (::SendMessage(stops[next], WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
    ::SendMessage(stops[next], EM_SETSEL, 0, -1);
  return TRUE;
}

// The parent's background shows through, continuous under the bar.
BOOL CKTDialogBar::OnEraseBkgnd(HDC dc) {
  if (!m_pEraseParent || !m_pEraseParent->m_hWnd) return static_cast<BOOL>(Default());
  // The parent paints in its own coordinates, so the origin is shifted by the bar's place in it.
  // For a bar at (0, 40), the parent's row 40 lands on the bar's top row. The old origin must come
  // back, since the caller goes on using the DC.
  POINT at{0, 0};
  ::MapWindowPoints(m_hWnd, m_pEraseParent->m_hWnd, &at, 1);
  POINT old{0, 0};
  GetWindowOrgEx(dc, &old);
  SetWindowOrgEx(dc, old.x + at.x, old.y + at.y, nullptr);
  const auto answer =
      static_cast<BOOL>(m_pEraseParent->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0));
  SetWindowOrgEx(dc, old.x, old.y, nullptr);
  return answer;
}

// The controls paint themselves; the erase above is the bar's face.
void CKTDialogBar::OnPaint() {
  // Even with nothing to draw, the paint DC is needed: it triggers the erase and validates the
  // window, without which WM_PAINT would keep coming.
  CPaintDC dc(this);
}
