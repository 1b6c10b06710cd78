/*
 * Runs template-based dialog boxes: it builds the window and its controls, handles the keyboard,
 * and moves values between controls and members. DoModal and Create both go through
 * CreateFromTemplate, which sends WM_INITDIALOG once the controls exist, and that leads to
 * UpdateData(FALSE) and DoDataExchange. AfxRunModalLoop then pumps messages through
 * PreTranslateMessage, where Tab, Enter, Escape, arrows and mnemonics are consumed before
 * dispatch, until EndDialog sets the flag the loop polls. On OK, UpdateData(TRUE) runs the same
 * exchange in reverse, and a refused value leaves it by a CUserException that keeps the dialog
 * open. The DDX_ and DDV_ functions share the last prepared control through CDataExchange, so a
 * validator belongs directly after the transfer of its control.
 */
#include "platform/framework/Dialog.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/base/MessageBox.h"
#include "platform/controls/Controls.h"
#include "platform/framework/FieldCheck.h"
#include "platform/framework/FrameworkStrings.h"
#include "platform/framework/WinApp.h"
#include "platform/gdi/SystemTables.h"
#include "platform/gdi/Text.h"
#include "platform/window/ModalState.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, &CDialog::OnOKCommand)
  ON_COMMAND(IDCANCEL, &CDialog::OnCancelCommand)
  ON_MESSAGE(WM_INITDIALOG, &CDialog::OnInitDialogMessage)
  ON_MESSAGE(WM_CLOSE, &CDialog::OnCloseMessage)
  ON_MESSAGE(DM_GETDEFID, &CDialog::OnGetDefId)
  ON_MESSAGE(DM_SETDEFID, &CDialog::OnSetDefId)
  ON_MESSAGE(WM_SETFONT, &CDialog::OnSetFontMessage)
  ON_MESSAGE(WM_GETFONT, &CDialog::OnGetFontMessage)
  ON_WM_SETFOCUS()
  ON_WM_ACTIVATE()
END_MESSAGE_MAP()

namespace {

ModalIdleHook g_idleHook;

// Registered on the first call and reused after that. Adding 1 to a system colour index is how
// Win32 tells a colour in the brush field from a real brush handle.
LPCSTR DialogClass() {
  static LPCSTR name = AfxRegisterWndClass(CS_DBLCLKS | CS_SAVEBITS, nullptr,
                                           reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  return name;
}

// The zeroed buffer gives an empty string when GetClassName fails, which then matches no class
// name in the comparisons below.
CString ClassOf(HWND hwnd) {
  char buffer[64] = {};
  GetClassName(hwnd, buffer, sizeof buffer);
  return buffer;
}

// Button types are numbers, not flags, so the whole masked field is compared. BS_AUTORADIOBUTTON
// is 9 and BS_DEFPUSHBUTTON is 1, and a bit test (9 & 1) would take the radio button for a default
// button.
bool IsButtonOfType(HWND hwnd, DWORD type) {
  return ClassOf(hwnd).CompareNoCase(WC_BUTTON) == 0 &&
         (static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & BS_TYPEMASK) == type;
}

}  // namespace

// The previous hook is handed back so that the caller can restore it when done.
ModalIdleHook SetModalIdleHook(ModalIdleHook hook) {
  ModalIdleHook old = std::move(g_idleHook);
  g_idleHook = std::move(hook);
  return old;
}

// Returns when *done becomes true, the window is destroyed or WM_QUIT arrives. The flag is read
// through the pointer on each pass, so it must outlive the loop. The window is not destroyed here;
// that is left to the caller.
void AfxRunModalLoop(CWnd* window, HWND owner, const bool* done) {
  HWND hwnd = window->m_hWnd;
  const CString what = "the window \"" + GetWindowTextString(hwnd) + "\"";
  // Every other window of the program is disabled before the window shows,
  // so that the window manager and the keys treat it as modal from the start.
  CModalState modal(hwnd, owner, what);
  if (!::IsWindowVisible(hwnd)) window->ShowWindow(SW_SHOW);
  modal.Activate();
  while (!*done && IsWindow(hwnd)) {
    MSG msg;
    // PM_NOREMOVE only looks: the message stays queued for GetMessage below, which also reports
    // WM_QUIT.
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      // The owner hears that the dialog waits (as dialog boxes tell it).
      if (owner) ::SendMessage(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(hwnd));
      if (g_idleHook) {
        // A copy is called, so the hook may install another one through SetModalIdleHook while it
        // runs. With a hook set the loop does not sleep: it calls the hook again for as long as
        // the queue stays empty.
        ModalIdleHook hook = g_idleHook;
        hook(window);
        continue;
      }
      // The owner's WM_ENTERIDLE handler may have ended or destroyed the dialog. Without this test
      // WaitMessage would sleep until some unrelated message came.
      if (*done || !IsWindow(hwnd)) break;
      WaitMessage();
      continue;
    }
    if (!GetMessage(&msg, nullptr, 0, 0)) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // the program's loop ends after the dialog
      break;
    }
    // A message filter (a test's, a help hook's) may take the message first, as in dialog boxes.
    if (CallMsgFilter(&msg, MSGF_DIALOGBOX)) continue;
    // The windows from the message's own up to the dialog get their say, innermost first.
    if (!CWnd::WalkPreTranslateTree(hwnd, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
}

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nTemplateId(templateId), m_pParentWnd(parent) {}

CDialog::CDialog(const DialogTemplate* dialogTemplate, CWnd* parent)
    : m_pParentWnd(parent), m_template(dialogTemplate) {}

// The window goes first, because its controls were given m_font and would otherwise be left with a
// deleted font.
CDialog::~CDialog() {
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow();
  if (m_font) DeleteObject(m_font);
}

// Shared by the modal and modeless paths. It returns FALSE when no template is found, when the
// window or a required control can't be created, or when the dialog destroys itself during
// WM_INITDIALOG. On success the window exists but is still hidden.
BOOL CDialog::CreateFromTemplate(HWND parent, BOOL child) {
  // The template that is found stays in m_template, so showing the same object again skips the
  // lookup. Create clears it to force a new one.
  if (!m_template && m_nTemplateId) m_template = FindDialogTemplate(m_nTemplateId, AfxGetResourceHandle());
  if (!m_template) return FALSE;
  const DialogTemplate& t = *m_template;
  m_base = GetDialogBaseUnitsOf(t);
  if (!m_font) {
    LOGFONT lf;
    // Converts points to pixels at 96 dpi; the negative sign asks for character height rather than
    // cell height. For 9 points, 9 * 96 / 72 gives -12.
    lf.lfHeight = -MulDiv(t.pointSize, 96, 72);
    lf.lfWeight = t.fontWeight;
    std::strncpy(lf.lfFaceName, t.fontFace.GetString(), LF_FACESIZE - 1);
    m_font = CreateFontIndirect(&lf);
  }
  RECT client = DialogUnitsToPixels(RECT{t.x, t.y, t.x + t.cx, t.y + t.cy}, m_base);
  // WS_VISIBLE is held back so the dialog does not appear before its controls are there.
  // CreateIndirect or AfxRunModalLoop shows it later.
  DWORD style = t.style & ~WS_VISIBLE;
  if (child) {
    // An embedded dialog loses its frame and caption, since WS_POPUP and WS_CHILD can't be
    // combined.
    style = (style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME)) | WS_CHILD | WS_CLIPSIBLINGS;
  } else if (!(style & WS_CHILD)) {
    style |= WS_POPUP;
    if (style & DS_MODALFRAME) style |= WS_DLGFRAME;
  }
  // A top-level dialog gets the window manager's frame (title bar, move,
  // close); a tool window keeps the caption drawn here.
  DWORD exStyle = t.exStyle | ((style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0);
  if (!(style & WS_CHILD) && (style & WS_CAPTION) == WS_CAPTION && !(exStyle & WS_EX_TOOLWINDOW))
    exStyle |= WS_EX_APPWINDOW;
  // The template's size describes the client area, so the frame is added around it. The low 16
  // bits are masked off because they hold DS_ styles, which mean something only to the dialog
  // code; DS_MODALFRAME has therefore been read before this point.
  RECT outer = client;
  AdjustWindowRectEx(&outer, style & ~0xFFFFu, FALSE, exStyle);
  // IDOK stands until the item loop meets a BS_DEFPUSHBUTTON. If the template has several, the
  // last one wins.
  m_defId = IDOK;
  if (!CreateEx(exStyle, DialogClass(), t.caption,
                style & ~0xFFFFu, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top, parent,
                nullptr))
    return FALSE;
  MarkDialogWindow(m_hWnd);
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
  for (const DialogItemTemplate& item : t.items) {
    // Item coordinates are in dialog units relative to the client area, and they use the same
    // m_base as the dialog itself, so both scale with the font.
    RECT r = DialogUnitsToPixels(RECT{item.x, item.y, item.x + item.cx, item.y + item.cy}, m_base);
    HWND c = CreateWindowEx(item.exStyle, item.className, item.text, item.style | WS_CHILD, r.left, r.top,
                            r.right - r.left, r.bottom - r.top, m_hWnd,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)), nullptr, nullptr);
    if (!c) {
      // A control of a class nobody registered leaves the dialog unusable.
      if (!(t.style & DS_NOFAILCREATE)) {
        DestroyWindow();
        return FALSE;
      }
      continue;
    }
    ::SendMessage(c, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    if (IsButtonOfType(c, BS_DEFPUSHBUTTON)) m_defId = static_cast<UINT>(item.id);
  }
  // TRUE from the handler asks for focus on the first tab stop; FALSE means the handler has placed
  // the focus itself and it must be left alone.
  BOOL focusDefault = static_cast<BOOL>(SendMessage(WM_INITDIALOG, 0, 0));
  // An initialisation handler may destroy the window, and then there is nothing to focus or show.
  if (!IsWindow(m_hWnd)) return FALSE;
  if (focusDefault) {
    HWND first = GetNextDlgTabItem(nullptr, FALSE);
    if (first) GotoDlgCtrl(first);
  }
  return TRUE;
}

LRESULT CDialog::OnInitDialogMessage(WPARAM, LPARAM) { return OnInitDialog(); }

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

// Falls back to the main window only if that is visible, as a dialog owned by a hidden window
// would have nothing on screen to belong to. May return null, in which case the loop sends no
// WM_ENTERIDLE.
HWND AfxModalOwner(CWnd* parent) {
  HWND owner = ResolveModalOwner(parent ? parent->m_hWnd : nullptr);
  if (!owner) {
    // Nothing of the program is active (the user is in another program): the main window.
    CWnd* main = AfxGetMainWnd();
    if (main && main->m_hWnd && ::IsWindow(main->m_hWnd) && ::IsWindowVisible(main->m_hWnd))
      owner = main->m_hWnd;
  }
  return owner;
}

// Returns the value given to EndDialog, or -1 if creation failed or the loop stopped without
// EndDialog, for example on WM_QUIT. Both result fields are reset before creation, so an EndDialog
// called from OnInitDialog still counts: the loop body is then never entered.
INT_PTR CDialog::DoModal() {
  HWND owner = AfxModalOwner(m_pParentWnd);
  m_ended = false;
  m_nModalResult = -1;
  if (!CreateFromTemplate(owner, FALSE)) return -1;
  CenterWindow();
  m_inModalLoop = true;
  AfxRunModalLoop(this, owner, &m_ended);
  m_inModalLoop = false;
  // Destruction waits until the loop has returned, so a handler that calls EndDialog still has a
  // live window and controls for the rest of its work.
  if (m_hWnd) DestroyWindow();
  return m_nModalResult;
}

// m_template is cleared because a template left from an earlier creation would take precedence
// over the new id.
BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  m_nTemplateId = templateId;
  m_template = nullptr;
  m_pParentWnd = parent;
  return CreateIndirect(nullptr, parent, FALSE);
}

// A null template keeps the one already stored, or lets CreateFromTemplate look it up by
// m_nTemplateId. After success m_template is set, which the WS_VISIBLE test relies on.
BOOL CDialog::CreateIndirect(const DialogTemplate* dialogTemplate, CWnd* parent, BOOL child) {
  if (dialogTemplate) m_template = dialogTemplate;
  m_pParentWnd = parent;
  if (!CreateFromTemplate(parent ? parent->m_hWnd : nullptr, child)) return FALSE;
  if (m_template->style & WS_VISIBLE) ShowWindow(SW_SHOW);
  return TRUE;
}

// Only records the result and raises the flag; DoModal destroys the window afterwards. A modeless
// dialog has no such loop, and its owner remains responsible for destroying it.
void CDialog::EndDialog(int result) {
  m_nModalResult = result;
  m_ended = true;
  if (!m_inModalLoop && m_hWnd) ShowWindow(SW_HIDE);  // a modeless dialog is only hidden
}

// If a field is refused, the dialog stays open with the user's input intact.
void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// Sent as a command rather than calling OnCancel, so the close box takes the same route as a click
// or Escape. The control handle is null if the dialog has no cancel button. Returning 0 without
// default processing keeps WM_CLOSE from destroying the window here.
LRESULT CDialog::OnCloseMessage(WPARAM, LPARAM) {
  // The close box is the cancel button, as in dialog boxes.
  SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, IDCANCEL)));
  return 0;
}

// The low word carries the id and the high word DC_HASDEFID, which is how a caller tells an answer
// from a window that has no default button.
LRESULT CDialog::OnGetDefId(WPARAM, LPARAM) { return MAKELONG(m_defId, DC_HASDEFID); }

LRESULT CDialog::OnSetFontMessage(WPARAM wParam, LPARAM) {
  m_hShownFont = reinterpret_cast<HFONT>(wParam);
  return 0;
}

LRESULT CDialog::OnSetDefId(WPARAM wParam, LPARAM) {
  SetDefID(static_cast<UINT>(wParam));
  return TRUE;
}

// Takes effect for a window that exists: CreateFromTemplate sets m_defId again, so an id set
// before creation is lost.
void CDialog::SetDefID(UINT id) {
  m_defId = id;
  // The new default looks so, unless a push button has the keyboard: it keeps the look until it lets go.
  if (m_hWnd) ShowDialogDefaultButton(OutermostDialog(m_hWnd), ::GetFocus());
}

DWORD CDialog::GetDefID() const { return MAKELONG(m_defId, DC_HASDEFID); }

// m_base is computed in CreateFromTemplate, so the result is meaningful only after the dialog has
// been created.
void CDialog::MapDialogRect(RECT* rect) const { *rect = DialogUnitsToPixels(*rect, m_base); }

bool CDialog::FindRefusedField(FieldRefusal* refusal) { return FindRefusedSpinField(m_hWnd, refusal); }

CString CDialog::FieldPlace() const { return m_hWnd ? GetWindowText() : CString(); }

// Runs before any member is written. TRUE means nothing was refused, or there is no window to
// check. The control is tested again after the message box, because messages are handled while the
// box is open and the control may be gone by then.
BOOL CDialog::CheckFields() {
  FieldRefusal refusal;
  if (!m_hWnd || !FindRefusedField(&refusal)) return TRUE;
  AfxMessageBox(FieldRefusalText(FieldPlace(), refusal, FieldRefusalOutcome()), MB_OK | MB_ICONEXCLAMATION);
  if (refusal.control && ::IsWindow(refusal.control)) GotoDlgCtrl(refusal.control);
  return FALSE;
}

// TRUE reads the controls into members, FALSE fills the controls. CDataExchange::Fail leaves
// DoDataExchange by exception and is turned into FALSE here. Nothing is rolled back: members
// transferred before the failing field keep their new values.
BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  if (saveAndValidate && !CheckFields()) return FALSE;
  CDataExchange dx(this, saveAndValidate);
  try {
    DoDataExchange(&dx);
  } catch (const CUserException&) {
    return FALSE;
  }
  return TRUE;
}

// Lists direct children in window order, which is the order Tab follows.
std::vector<HWND> CDialog::GetDlgControls() const {
  std::vector<HWND> controls;
  for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) controls.push_back(c);
  return controls;
}

namespace {

// The control's own state: a dialog not shown yet still has its first stop.
bool IsLiveControl(HWND c) {
  const auto style = static_cast<DWORD>(GetWindowLong(c, GWL_STYLE));
  return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

bool IsTabStop(HWND c) { return IsLiveControl(c) && (GetWindowLong(c, GWL_STYLE) & WS_TABSTOP); }

}  // namespace

// Finds the next tab stop, wrapping at the ends. A focus inside a compound control, such as the
// edit of a combo box, counts as that control. When from is null or not found, base is -1 going
// forward and n going back, so the search starts at index 0 or n - 1. The last step comes back to
// the start, so a lone tab stop is returned again.
HWND NextDlgTabStop(const std::vector<HWND>& controls, HWND from, BOOL previous) {
  const int n = static_cast<int>(controls.size());
  if (n == 0) return nullptr;
  int at = -1;
  for (int i = 0; i < n && from && at < 0; ++i)
    if (controls[static_cast<size_t>(i)] == from || ::IsChild(controls[static_cast<size_t>(i)], from)) at = i;
  const int base = at >= 0 ? at : (previous ? n : -1);
  for (int step = 1; step <= n; ++step) {
    // The second + n keeps the index positive, since % may give a negative result in C++. With n =
    // 3, base 0 and previous set, step 1 gives (-1 + 3) % 3 = 2, the last control.
    const int k = ((base + (previous ? -step : step)) % n + n) % n;
    if (IsTabStop(controls[static_cast<size_t>(k)])) return controls[static_cast<size_t>(k)];
  }
  return nullptr;
}

BOOL IsDlgMnemonicMessage(const MSG* msg) {
  if (msg->message != WM_CHAR && msg->message != WM_SYSCHAR) return FALSE;
  HWND focus = ::GetFocus();
  const LRESULT code =
      focus ? ::SendMessage(focus, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)) : 0;
  // A control may want the key itself (a hot-key control takes Alt+letter);
  // a plain character is the focused control's own when it takes characters.
  if (code & DLGC_WANTMESSAGE) return FALSE;
  // This lets an edit field receive a typed "o" while the same key, with a button focused, presses
  // the button marked with that letter.
  if (msg->message == WM_CHAR && (code & (DLGC_WANTCHARS | DLGC_HASSETSEL))) return FALSE;
  return TRUE;
}

void FocusDlgControl(HWND control) {
  if (!control) return;
  ::SetFocus(control);
  // The range 0 to -1 selects the whole text, so that typing replaces it.
  if (ClassOf(control).CompareNoCase(WC_EDIT) == 0) ::SendMessage(control, EM_SETSEL, 0, -1);
}

// Returns -1 for controls that show no mnemonic. SS_NOPREFIX labels are left out because they
// display "&" as a plain character.
int DlgControlMnemonic(HWND control) {
  const CString cls = ClassOf(control);
  const bool button = cls.CompareNoCase(WC_BUTTON) == 0;
  const bool label = cls.CompareNoCase(WC_STATIC) == 0 && !(GetWindowLong(control, GWL_STYLE) & SS_NOPREFIX);
  return button || label ? MnemonicOf(GetWindowTextString(control)) : -1;
}

// The label itself is not considered; the search begins one after it and does not wrap.
HWND DlgLabelTarget(const std::vector<HWND>& controls, size_t index) {
  for (size_t j = index + 1; j < controls.size(); ++j)
    if (IsTabStop(controls[j])) return controls[j];
  return nullptr;
}

// The first live control with the letter wins, and later duplicates are not reached. With a label
// "&Name" at index 0 and an edit at index 1, "n" focuses the edit. TRUE means the key was used up,
// even if a label had no target after it.
BOOL PressDlgMnemonic(const std::vector<HWND>& controls, int letter) {
  letter = std::tolower(letter & 0xFF);
  for (size_t i = 0; i < controls.size(); ++i) {
    HWND c = controls[i];
    if (!IsLiveControl(c) || DlgControlMnemonic(c) != letter) continue;
    // A group box is a button by class but acts as a label, so it falls through to the label
    // branch.
    if (ClassOf(c).CompareNoCase(WC_BUTTON) == 0 && !IsButtonOfType(c, BS_GROUPBOX)) {
      if (IsButtonOfType(c, BS_PUSHBUTTON) || IsButtonOfType(c, BS_DEFPUSHBUTTON) ||
          IsButtonOfType(c, BS_OWNERDRAW) || IsButtonOfType(c, BS_USERBUTTON)) {
        // Pressed where it is: a button that disables itself (Apply) takes no focus with it.
        ::SendMessage(::GetParent(c), WM_COMMAND, MAKEWPARAM(static_cast<UINT>(::GetDlgCtrlID(c)), BN_CLICKED),
                      reinterpret_cast<LPARAM>(c));
      } else {
        // A check box or radio button is chosen as a click chooses it.
        FocusDlgControl(c);
        ::SendMessage(c, BM_CLICK, 0, 0);
      }
      return TRUE;
    }
    // A label's mnemonic goes to the control after it that takes the focus.
    if (HWND target = DlgLabelTarget(controls, i)) FocusDlgControl(target);
    return TRUE;
  }
  return FALSE;
}

HWND CDialog::GetNextDlgTabItem(HWND from, BOOL previous) const {
  return NextDlgTabStop(GetDlgControls(), from, previous);
}

// A dialog that gets the focus hands it to the control that had it last, or
// to the first tab stop, as dialog boxes do.
void CDialog::OnSetFocus(CWnd*) {
  // The remembered control may have been destroyed or moved out of the dialog since, so it is
  // checked before use.
  HWND target = m_focus && IsWindow(m_focus) && IsChild(m_hWnd, m_focus) ? m_focus : GetNextDlgTabItem(nullptr, FALSE);
  if (target) GotoDlgCtrl(target);
}

// On deactivation the focused child is remembered in m_focus. On activation the focus is moved
// only if it isn't already on a child, so a click that activated the dialog keeps the focus it
// gave.
void CDialog::OnActivate(UINT state, CWnd*, BOOL) {
  HWND focus = ::GetFocus();
  if (state == WA_INACTIVE) {
    if (focus && IsChild(m_hWnd, focus)) m_focus = focus;
  } else if (!focus || (focus != m_hWnd && !IsChild(m_hWnd, focus)) || focus == m_hWnd) {
    OnSetFocus(nullptr);
  }
}

void CDialog::GotoDlgCtrl(HWND control) {
  if (!control) return;
  m_focus = control;
  FocusDlgControl(control);
}

// Moves within the group of from, wrapping at its ends. Returns null if from is not a direct
// child, and from itself if no other member is visible and enabled.
HWND CDialog::GetNextDlgGroupItem(HWND from, BOOL previous) const {
  std::vector<HWND> children;
  for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
  auto at = std::find(children.begin(), children.end(), from);
  if (at == children.end()) return nullptr;
  auto styleOf = [](HWND c) { return static_cast<DWORD>(GetWindowLong(c, GWL_STYLE)); };
  // A group starts at a control with WS_GROUP and ends before the next one. The backward scan also
  // stops at the first child, and the forward scan at the end of the list, if no such style is
  // met.
  size_t first = static_cast<size_t>(at - children.begin());
  while (first > 0 && !(styleOf(children[first]) & WS_GROUP)) --first;
  size_t end = first + 1;
  while (end < children.size() && !(styleOf(children[end]) & WS_GROUP)) ++end;
  const size_t count = end - first;
  const size_t index = static_cast<size_t>(at - children.begin()) - first;
  for (size_t step = 1; step < count; ++step) {
    // Adding count before subtracting keeps the unsigned value from wrapping below zero. With
    // count 3 and index 0, going back one gives (0 + 3 - 1) % 3 = 2.
    const size_t k = previous ? (index + count - step) % count : (index + step) % count;
    HWND c = children[first + k];
    if ((styleOf(c) & WS_VISIBLE) && !(styleOf(c) & WS_DISABLED)) return c;
  }
  return from;
}

// The cast is needed because GotoDlgCtrl records the new focus in m_focus.
void CDialog::NextDlgCtrl() const {
  const_cast<CDialog*>(this)->GotoDlgCtrl(GetNextDlgTabItem(::GetFocus(), FALSE));
}

void CDialog::PrevDlgCtrl() const {
  const_cast<CDialog*>(this)->GotoDlgCtrl(GetNextDlgTabItem(::GetFocus(), TRUE));
}

BOOL CDialog::HandleMnemonic(MSG* msg) {
  if (!IsDlgMnemonicMessage(msg)) return FALSE;
  // The focus a mnemonic gives is the one the dialog gives back when it is activated again.
  const BOOL pressed = PressDlgMnemonic(GetDlgControls(), static_cast<int>(msg->wParam & 0xFF));
  if (pressed && ::IsChild(m_hWnd, ::GetFocus())) m_focus = ::GetFocus();
  return pressed;
}

// TRUE means the message was consumed and the loop neither translates nor dispatches it. A key
// press that is not handled here goes on to TranslateMessage, and the character message this may
// produce comes back to the mnemonic branch.
BOOL CDialog::IsDialogMessage(MSG* msg) {
  if (!m_hWnd || (msg->hwnd != m_hWnd && !IsChild(m_hWnd, msg->hwnd))) return FALSE;
  if (msg->message == WM_SYSCHAR || msg->message == WM_CHAR) return HandleMnemonic(msg);
  if (msg->message != WM_KEYDOWN) return FALSE;
  HWND focus = ::GetFocus();
  // The focused control is asked first which keys it wants, so that it can keep Tab, the arrows or
  // this very message for itself.
  LRESULT code = focus ? ::SendMessage(focus, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)) : 0;
  if (code & DLGC_WANTMESSAGE) return FALSE;
  switch (static_cast<int>(msg->wParam)) {
    case VK_TAB:
      if (code & DLGC_WANTTAB) return FALSE;
      if (GetKeyState(VK_SHIFT) < 0)
        PrevDlgCtrl();
      else
        NextDlgCtrl();
      return TRUE;
    case VK_RETURN: {
      UINT id = m_defId;
      HWND target = nullptr;
      // A focused push button is pressed itself; otherwise the default button.
      if (focus && (IsButtonOfType(focus, BS_PUSHBUTTON) || IsButtonOfType(focus, BS_DEFPUSHBUTTON))) {
        target = focus;
        id = static_cast<UINT>(::GetDlgCtrlID(focus));
      } else {
        target = ::GetDlgItem(m_hWnd, static_cast<int>(id));
      }
      // A disabled button is not pressed, but the key is still consumed so it does not reach the
      // focused control.
      if (target && !::IsWindowEnabled(target)) return TRUE;
      SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(target));
      return TRUE;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      // Arrows move among the buttons of a group and choose a radio button on the way.
      if ((code & DLGC_WANTARROWS) || !focus || ClassOf(focus).CompareNoCase(WC_BUTTON) != 0) return FALSE;
      const BOOL previous = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
      // A group box or a label inside the group takes no focus: the arrows pass it by.
      HWND next = GetNextDlgGroupItem(focus, previous);
      // Given a radio button, a label and another radio button, Right steps from the first over
      // the label to the second. The guard ends the walk if it keeps circling among static items
      // without returning to the focus.
      for (int guard = 0; next && next != focus && guard < 256; ++guard) {
        if (!(::SendMessage(next, WM_GETDLGCODE, 0, 0) & DLGC_STATIC)) break;
        next = GetNextDlgGroupItem(next, previous);
      }
      if (!next || next == focus) return TRUE;
      GotoDlgCtrl(next);
      // The click makes the button check itself and notify the dialog as a mouse click would;
      // moving the focus alone would not choose it.
      if (IsButtonOfType(next, BS_AUTORADIOBUTTON)) ::SendMessage(next, BM_CLICK, 0, 0);
      return TRUE;
    }
    case VK_ESCAPE: {
      HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL);
      if (cancel && !::IsWindowEnabled(cancel)) return TRUE;
      SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return TRUE;
    }
    default:
      return FALSE;
  }
}

BOOL CDialog::PreTranslateMessage(MSG* msg) { return IsDialogMessage(msg); }

// ---- Data exchange ---------------------------------------------------------------

HWND CDataExchange::PrepareCtrl(int id) {
  HWND c = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
  m_idLastControl = c;
  m_bEditLastControl = FALSE;
  return c;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
  HWND c = PrepareCtrl(id);
  m_bEditLastControl = TRUE;
  return c;
}

// Does not return: the exception is what stops the remaining transfers. The focus is moved only
// when saving, as it is then the user's input that was refused.
void CDataExchange::Fail() {
  if (m_bSaveAndValidate && m_idLastControl) {
    ::SetFocus(m_idLastControl);
    if (m_bEditLastControl) ::SendMessage(m_idLastControl, EM_SETSEL, 0, -1);
  }
  throw CUserException{};
}

// An attached control is skipped, because DoDataExchange runs on every UpdateData and a window may
// be subclassed only once.
void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  if (control.m_hWnd) return;
  HWND c = dx->PrepareCtrl(id);
  if (!c || !control.SubclassWindow(c)) dx->Fail();
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  HWND c = dx->PrepareEditCtrl(id);
  if (!c) return;
  if (dx->m_bSaveAndValidate)
    value = GetWindowTextString(c);
  else
    SetWindowText(c, value);
}

namespace {

// Whole text as a number: optional space, sign, digits, optional space.
bool ParseLong(const CString& text, long long* out) {
  const char* p = text.GetString();
  char* end = nullptr;
  // strtoll sets errno only on error, so an old ERANGE would otherwise make a good number fail.
  errno = 0;
  long long v = std::strtoll(p, &end, 10);
  // end == p means no digits were found, as with empty text. "42 " passes once the trailing space
  // is skipped, while "42x" stops at "x" and is refused below.
  if (end == p || errno == ERANGE) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end) return false;
  *out = v;
  return true;
}

// The message box comes before Fail, so the focus is put on the field after the box has closed.
[[noreturn]] void FailWith(CDataExchange* dx, UINT prompt) {
  AfxMessageBox(AfxFrameworkString(prompt), MB_OK | MB_ICONEXCLAMATION);
  dx->Fail();
}

}  // namespace

void DDX_Text(CDataExchange* dx, int id, int& value) {
  HWND c = dx->PrepareEditCtrl(id);
  if (!c) return;
  if (dx->m_bSaveAndValidate) {
    long long v = 0;
    // Parsing in 64 bits lets 2147483648 be read and then refused by range, instead of being cut
    // down to an int. The member is untouched on failure.
    if (!ParseLong(GetWindowTextString(c), &v) || v < INT32_MIN || v > INT32_MAX) FailWith(dx, AFX_IDP_PARSE_INT);
    value = static_cast<int>(v);
  } else {
    SetWindowText(c, CString::Formatted("%d", value));
  }
}

void DDX_Text(CDataExchange* dx, int id, UINT& value) {
  HWND c = dx->PrepareEditCtrl(id);
  if (!c) return;
  if (dx->m_bSaveAndValidate) {
    long long v = 0;
    // The signed parse allows "-1" to be seen as negative and refused, rather than wrapping to
    // 4294967295.
    if (!ParseLong(GetWindowTextString(c), &v) || v < 0 || v > UINT32_MAX) FailWith(dx, AFX_IDP_PARSE_INT);
    value = static_cast<UINT>(v);
  } else {
    SetWindowText(c, CString::Formatted("%u", value));
  }
}

void DDX_Text(CDataExchange* dx, int id, double& value) {
  HWND c = dx->PrepareEditCtrl(id);
  if (!c) return;
  if (dx->m_bSaveAndValidate) {
    CString text = GetWindowTextString(c);
    text.Trim();
    char* end = nullptr;
    double v = std::strtod(text.GetString(), &end);
    // The empty test is needed on its own: strtod converts nothing from an empty string, yet *end
    // is then the terminator and looks like success. Trimming has removed trailing spaces, which
    // would otherwise count as leftover text.
    if (text.IsEmpty() || *end) FailWith(dx, AFX_IDP_PARSE_REAL);
    value = v;
  } else {
    // Fifteen significant digits show 0.1 as "0.1"; seventeen would show 0.10000000000000001.
    SetWindowText(c, CString::Formatted("%.15g", value));
  }
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
  HWND c = dx->PrepareCtrl(id);
  if (!c) return;
  if (dx->m_bSaveAndValidate)
    value = static_cast<int>(::SendMessage(c, BM_GETCHECK, 0, 0));
  else
    ::SendMessage(c, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

// The id must be that of the group's first button; value is the zero-based position of the checked
// one. Saving yields -1 if none is checked, and filling with -1 clears them all.
void DDX_Radio(CDataExchange* dx, int id, int& value) {
  HWND c = dx->PrepareCtrl(id);
  if (!c) return;
  if (dx->m_bSaveAndValidate) value = -1;
  int index = 0;
  // The group runs from the first button to the next control with WS_GROUP.
  for (HWND b = c; b; b = ::GetWindow(b, GW_HWNDNEXT)) {
    if (b != c && (GetWindowLong(b, GWL_STYLE) & WS_GROUP)) break;
    DWORD type = static_cast<DWORD>(GetWindowLong(b, GWL_STYLE)) & BS_TYPEMASK;
    // Other controls between the buttons are passed over without being counted. In radio, label,
    // radio, the second radio button has index 1.
    if (ClassOf(b).CompareNoCase(WC_BUTTON) != 0 || (type != BS_RADIOBUTTON && type != BS_AUTORADIOBUTTON)) continue;
    if (dx->m_bSaveAndValidate) {
      if (::SendMessage(b, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
    } else {
      ::SendMessage(b, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    ++index;
  }
}

// An index of -1 stands for no selection in both directions, since CB_GETCURSEL returns it and
// CB_SETCURSEL clears on it.
void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
  HWND c = dx->PrepareCtrl(id);
  if (!c) return;
  if (dx->m_bSaveAndValidate)
    index = static_cast<int>(::SendMessage(c, CB_GETCURSEL, 0, 0));
  else
    ::SendMessage(c, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_CBString(CDataExchange* dx, int id, CString& value) {
  HWND c = dx->PrepareCtrl(id);
  if (!c) return;
  if (dx->m_bSaveAndValidate) {
    // When filling, CB_SELECTSTRING searches from the top for an item that begins with the value.
    // If there is none, the text is set directly, which is how a value outside the list shows in
    // an editable combo box.
    value = GetWindowTextString(c);
  } else if (::SendMessage(c, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString())) ==
             CB_ERR) {
    SetWindowText(c, value);
  }
}

void DDX_LBIndex(CDataExchange* dx, int id, int& index) {
  HWND c = dx->PrepareCtrl(id);
  if (!c) return;
  if (dx->m_bSaveAndValidate)
    index = static_cast<int>(::SendMessage(c, LB_GETCURSEL, 0, 0));
  else
    ::SendMessage(c, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

namespace {

[[noreturn]] void FailRange(CDataExchange* dx, UINT prompt, const CString& low, const CString& high) {
  AfxMessageBox(AfxFormatFrameworkString(prompt, low, high), MB_OK | MB_ICONEXCLAMATION);
  dx->Fail();
}

}  // namespace

void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue) {
  // Filling the controls never fails; only what the user typed is checked.
  if (!dx->m_bSaveAndValidate || (value >= minValue && value <= maxValue)) return;
  FailRange(dx, AFX_IDP_PARSE_INT_RANGE, CString::Formatted("%lld", static_cast<long long>(minValue)),
            CString::Formatted("%lld", static_cast<long long>(maxValue)));
}

void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minValue, UINT maxValue) {
  if (!dx->m_bSaveAndValidate || (value >= minValue && value <= maxValue)) return;
  FailRange(dx, AFX_IDP_PARSE_INT_RANGE, CString::Formatted("%u", minValue), CString::Formatted("%u", maxValue));
}

// The test is written as "inside the range", so a NaN, which strtod accepts as text, fails both
// comparisons and is refused.
void DDV_MinMaxDouble(CDataExchange* dx, double value, double minValue, double maxValue) {
  if (!dx->m_bSaveAndValidate || (value >= minValue && value <= maxValue)) return;
  FailRange(dx, AFX_IDP_PARSE_REAL_RANGE, CString::Formatted("%g", minValue), CString::Formatted("%g", maxValue));
}

// When filling, it limits what can be typed instead of checking. That needs the control from the
// transfer just before it, and only one prepared by PrepareEditCtrl; after DDX_CBString no limit
// is set.
void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars) {
  if (dx->m_bSaveAndValidate) {
    if (value.GetLength() > maxChars)
      FailRange(dx, AFX_IDP_PARSE_STRING_SIZE, CString::Formatted("%d", maxChars), CString());
  } else if (dx->m_idLastControl && dx->m_bEditLastControl) {
    ::SendMessage(dx->m_idLastControl, EM_LIMITTEXT, static_cast<WPARAM>(maxChars), 0);
  }
}
