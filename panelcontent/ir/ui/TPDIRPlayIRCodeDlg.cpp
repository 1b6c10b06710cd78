/*
 * Has the device play one operation of a component picked from a list. OnInitDialog fills the list
 * and ties each entry to its component; OnPlay copies the selection and the number into members,
 * locks the controls and starts the worker. Run works from those members, reports a failure in a
 * message box and unlocks the controls through UpdateControls.
 */
#include "panelcontent/ir/ui/TPDIRPlayIRCodeDlg.h"

#include <cstdlib>

#include "app/dialogs/DialogUtils.h"
#include "panelcontent/ir/IRDeviceCommands.h"
#include "panelcontent/ir/IRDeviceLink.h"
#include "panelcontent/ir/TPDIRFileInfo.h"
#include "panelcontent/ir/ui/IRDialogIds.h"
#include "platform/base/MessageBox.h"
#include "platform/controls/Controls.h"
#include "platform/window/Window.h"

BEGIN_MESSAGE_MAP(CTPDIRPlayIRCodeDlg, CTPIRWorkerDialog)
  ON_BN_CLICKED(IDC_IR_PLAY, &CTPDIRPlayIRCodeDlg::OnPlay)
  ON_LBN_SELCHANGE(IDC_IR_COMPONENTS, &CTPDIRPlayIRCodeDlg::OnSelChange)
END_MESSAGE_MAP()

CTPDIRPlayIRCodeDlg::CTPDIRPlayIRCodeDlg(int deviceCode, int box, CTPDIRFileInfo* database, CWnd* parent)
    : CTPIRWorkerDialog(IDD_TPDIR_PLAY, deviceCode, box, parent), m_pDatabase(database) {
  RegisterIRDialogResources();
}

// An operation number outside 0 to 255 makes UpdateData(TRUE) fail, and OnPlay then stops before
// anything is sent.
void CTPDIRPlayIRCodeDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, IDC_IR_PLAYNUMBER, m_strNumber);
  DDV_MaxChars(dx, m_strNumber, 3);
  DDV_MinMaxIntString(dx, m_strNumber, 0, 255);
}

BOOL CTPDIRPlayIRCodeDlg::OnInitDialog() {
  const BOOL result = CDialog::OnInitDialog();
  ::SendMessage(::GetDlgItem(m_hWnd, IDC_IR_PLAYNUMBER), EM_LIMITTEXT, 3, 0);
  HWND list = ::GetDlgItem(m_hWnd, IDC_IR_COMPONENTS);
  if (m_pDatabase) {
    CTPDIRComponents& components = m_pDatabase->GetComponents();
    for (INT_PTR i = 0; i < components.GetSize(); ++i) {
      CTPDIRComponent* component = components.GetComponent(i);
      if (!component) continue;
      const LRESULT at = ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(component->GetName().GetString()));
      // The pointer is stored at the index the list returned, not at i: skipped null components or
      // a sorted list make the two differ. The database must keep its components alive while the
      // dialog is open.
      if (at >= 0) ::SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(component));
    }
  }
  UpdateControls();
  return result;
}

// Play needs a selected component; the other controls are always unlocked. Run calls this as well
// as the handlers, hence the Ui wrapper.
void CTPDIRPlayIRCodeDlg::UpdateControls() {
  Ui([&] {
    HWND list = ::GetDlgItem(m_hWnd, IDC_IR_COMPONENTS);
    const bool selected = ::SendMessage(list, LB_GETCURSEL, 0, 0) >= 0;
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_IR_PLAY), selected ? TRUE : FALSE);
    for (int id : {IDC_IR_COMPONENTS, IDC_IR_PLAYNUMBER, IDOK}) ::EnableWindow(::GetDlgItem(m_hWnd, id), TRUE);
  });
}

void CTPDIRPlayIRCodeDlg::OnPlay() {
  if (IsRunning()) return;
  if (!UpdateData(TRUE)) return;
  if (!CheckIRBox(m_nBox)) return;
  HWND list = ::GetDlgItem(m_hWnd, IDC_IR_COMPONENTS);
  const LRESULT at = ::SendMessage(list, LB_GETCURSEL, 0, 0);
  // Taken before the worker starts, so that Run need not read the list. No selection gives null,
  // which Run reports.
  m_pComponent = at >= 0 ? reinterpret_cast<CTPDIRComponent*>(::SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(at), 0))
                         : nullptr;
  // The exchange above has already checked the range; "007" gives 7.
  m_nOperation = std::atoi(m_strNumber);
  for (int id : {IDC_IR_PLAY, IDC_IR_COMPONENTS, IDC_IR_PLAYNUMBER, IDOK}) Enable(id, false);
  // Without a worker Run does not unlock the controls, so it is done here.
  if (!StartWorker()) UpdateControls();
}

void CTPDIRPlayIRCodeDlg::Run() {
  IIRDeviceLink* link = GetIRDeviceLink();
  const int sequenceCount = link ? link->Settings().testSeqCount : 1;
  if (!m_pComponent) {
    Box("No component selected", MB_OK);
  } else {
    CString error;
    if (!PlayAndWait(m_nDeviceCode, m_nBox, m_pComponent->m_nNumber, m_nOperation, sequenceCount, error)) {
      CString text;
      text.Format("Failed to play IR code.\n(%s)", error.GetString());
      Box(text, MB_OK | MB_ICONERROR);
    }
  }
  UpdateControls();
}

CString CTPDIRPlayIRCodeDlg::RunName() const {
  return CString::Formatted("Playing an IR code on %s", LinkDeviceName().GetString());
}

void CTPDIRPlayIRCodeDlg::OnOK() {
  if (IsRunning()) return;
  EndDialog(IDOK);
}
