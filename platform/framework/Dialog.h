// CDialog: modal and modeless dialogs from dialog templates, with the
// keyboard behaviour of dialog boxes (Tab order, default and cancel
// buttons) and data exchange between controls and members (DDX) with
// validation (DDV): a failing check shows its message, focuses the control
// and keeps the dialog open.
#pragma once

#include <functional>
#include <vector>

#include "platform/base/MessageBox.h"
#include "platform/controls/DefaultButton.h"
#include "platform/framework/Wnd.h"
#include "platform/resources/Resources.h"

class CDataExchange;
struct FieldRefusal;

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)
 public:
  CDialog() = default;
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);
  CDialog(const DialogTemplate* dialogTemplate, CWnd* parent);
  ~CDialog() override;

  // Runs the dialog until EndDialog; returns its result (-1 when it could not be made).
  virtual INT_PTR DoModal();
  // A modeless dialog.
  BOOL Create(UINT templateId, CWnd* parent = nullptr);
  BOOL CreateIndirect(const DialogTemplate* dialogTemplate, CWnd* parent, BOOL child = FALSE);
  void EndDialog(int result);
  BOOL IsModalLoopRunning() const { return m_inModalLoop; }

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  // Moves values between the controls and the members.
  virtual void DoDataExchange(CDataExchange* dx) { (void)dx; }
  // false when a check failed (the dialog stays as it is). Saving checks the
  // fields first (CheckFields).
  BOOL UpdateData(BOOL saveAndValidate = TRUE);
  // The first field whose text it cannot take (see FieldCheck.h): the edits
  // of the up-down controls, then what a dialog adds for fields of its own
  // forms. False when every field holds what it takes.
  virtual bool FindRefusedField(FieldRefusal* refusal);
  // FALSE when a field holds what it cannot take: the message says which,
  // what it holds and what it takes, and the focus is left on the field.
  BOOL CheckFields();
  // What the message names first: the dialog's title.
  virtual CString FieldPlace() const;
  // What the message ends with: what did not happen.
  virtual CString FieldRefusalOutcome() const { return "Nothing was changed."; }

  // The keyboard of dialog boxes: Tab and Shift+Tab, Enter, Escape. True
  // when the message was used.
  BOOL IsDialogMessage(MSG* msg);
  // Alt+letter, or a letter where the focus takes no characters: the control
  // whose text marks that letter (or the one after such a label) gets the focus
  // or is pressed. False when no control has it.
  BOOL HandleMnemonic(MSG* msg);
  // The controls in their order (the Tab order and the mnemonics' search).
  std::vector<HWND> GetDlgControls() const;
  BOOL PreTranslateMessage(MSG* msg) override;
  void NextDlgCtrl() const;
  void PrevDlgCtrl() const;
  HWND GetNextDlgTabItem(HWND from, BOOL previous) const;
  // The next (or previous) enabled, visible control of from's group, going
  // round; the group runs from a WS_GROUP control to the next one.
  HWND GetNextDlgGroupItem(HWND from, BOOL previous) const;
  void GotoDlgCtrl(HWND control);
  void SetDefID(UINT id);
  DWORD GetDefID() const;
  void MapDialogRect(RECT* rect) const;
  HFONT GetDialogFont() const { return m_font; }
  const DialogTemplate* GetTemplate() const { return m_template; }

  UINT m_nIDHelp = 0;
  UINT m_nTemplateId = 0;
  CWnd* m_pParentWnd = nullptr;
  int m_nModalResult = -1;

 protected:
  BOOL CreateFromTemplate(HWND parent, BOOL child);
  LRESULT OnInitDialogMessage(WPARAM, LPARAM);
  LRESULT OnCloseMessage(WPARAM, LPARAM);
  LRESULT OnGetDefId(WPARAM, LPARAM);
  LRESULT OnSetDefId(WPARAM, LPARAM);
  // The dialog's font, as WM_SETFONT last gave it (the template's font at first).
  LRESULT OnSetFontMessage(WPARAM wParam, LPARAM);
  LRESULT OnGetFontMessage(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(m_hShownFont); }
  void OnSetFocus(CWnd* old);
  void OnActivate(UINT state, CWnd* other, BOOL minimized);
  void OnOKCommand() {
    if (CheckFields()) OnOK();
  }
  void OnCancelCommand() { OnCancel(); }
  void PostNcDestroy() override {}

  const DialogTemplate* m_template = nullptr;
  HFONT m_font = nullptr;
  HFONT m_hShownFont = nullptr;  // not owned
  DialogBaseUnits m_base;
  UINT m_defId = 1;  // IDOK
  bool m_inModalLoop = false;
  bool m_ended = false;
  HWND m_focus = nullptr;  // the control that had the focus when the dialog last lost it

  DECLARE_MESSAGE_MAP()
};

// The keyboard of dialog boxes over any list of controls, for windows whose
// keyboard spans several dialogs (a property sheet and its page).
//
// The next (or previous) enabled, visible tab stop after from among the
// controls, going round; from may lie inside one of them (a combo box's
// edit), or outside them all (the first or the last stop then).
HWND NextDlgTabStop(const std::vector<HWND>& controls, HWND from, BOOL previous);
// Whether a WM_CHAR or WM_SYSCHAR may be a mnemonic: the focus neither wants
// the message nor, for a plain character, takes characters.
BOOL IsDlgMnemonicMessage(const MSG* msg);
// The first enabled, visible control among these whose text marks the letter:
// a push button is pressed (the focus stays where it is), a check box or
// radio button is clicked, a label hands the focus to the next tab stop after
// it. False when none marks it.
BOOL PressDlgMnemonic(const std::vector<HWND>& controls, int letter);
// The access key a control marks, lower case, or -1: a button's or a label's
// (a static that shows its "&"); the text of an edit, a list or a static that
// shows "&" as it is marks none.
int DlgControlMnemonic(HWND control);
// Where a label's access key (the control at index) takes the focus: the next
// enabled, visible tab stop after it; null when there is none.
HWND DlgLabelTarget(const std::vector<HWND>& controls, size_t index);
// Gives a control the focus, an edit with all of its text selected.
void FocusDlgControl(HWND control);

// Called whenever a modal dialog's (or sheet's) queue is empty: the place
// where tests act on a dialog the code under test has opened. Returns the
// previous hook.
using ModalIdleHook = std::function<void(CWnd* dialog)>;
ModalIdleHook SetModalIdleHook(ModalIdleHook hook);
// Runs a modal loop for the window until *done: every other window of the
// program is disabled meanwhile (see ModalState.h), the window is shown and
// made active, and the owner hears WM_ENTERIDLE whenever the loop waits.
void AfxRunModalLoop(CWnd* window, HWND owner, const bool* done);
// The window a modal dialog opened for parent belongs to: parent's top-level
// window, else the active one, else the visible main window.
HWND AfxModalOwner(CWnd* parent);

// Thrown by CDataExchange::Fail to abandon an exchange.
struct CUserException {};

class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
  HWND PrepareCtrl(int id);
  HWND PrepareEditCtrl(int id);
  // Focuses the last control (selecting an edit's text) and abandons the exchange.
  [[noreturn]] void Fail();

  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  HWND m_idLastControl = nullptr;
  BOOL m_bEditLastControl = FALSE;
};

void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
// The index of the checked button of the group that starts at id (-1: none).
void DDX_Radio(CDataExchange* dx, int id, int& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
void DDX_CBString(CDataExchange* dx, int id, CString& value);
void DDX_LBIndex(CDataExchange* dx, int id, int& index);

void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue);
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minValue, UINT maxValue);
void DDV_MinMaxDouble(CDataExchange* dx, double value, double minValue, double maxValue);
void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars);
