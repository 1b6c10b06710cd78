/*
 * Tries out one operation of a model by sending its code on each output in turn. FillOperations
 * ties every combo entry to its operation, and OnTest notes the chosen one in m_pOperation, locks
 * the controls and starts the worker. Run writes the code into the device's buffer once, then
 * transmits from there output by output until one fails. SetIdle unlocks the controls afterwards.
 */
#include "panelcontent/ir/ui/TPDIRTestModelDlg.h"

#include <vector>

#include "panelcontent/ir/IRDeviceCommands.h"
#include "panelcontent/ir/IRDeviceLink.h"
#include "panelcontent/ir/IROptionLists.h"
#include "panelcontent/ir/TPDIRFileInfo.h"
#include "panelcontent/ir/TPDIROperation.h"
#include "panelcontent/ir/ui/IRDialogIds.h"
#include "platform/base/MessageBox.h"
#include "platform/controls/Controls.h"
#include "platform/window/Window.h"

BEGIN_MESSAGE_MAP(CTPDIRTestModelDlg, CTPIRWorkerDialog)
  ON_BN_CLICKED(IDC_IR_TEST, &CTPDIRTestModelDlg::OnTest)
END_MESSAGE_MAP()

CTPDIRTestModelDlg::CTPDIRTestModelDlg(int deviceCode, int box, CTPDIRFileInfo* database, CTPDIRModel* model,
                                       CWnd* parent)
    : CTPIRWorkerDialog(IDD_TPDIR_TEST, deviceCode, box, parent), m_pDatabase(database), m_pModel(model) {
  RegisterIRDialogResources();
}

BOOL CTPDIRTestModelDlg::OnInitDialog() {
  CString title;
  title.Format("Test Model - %s", m_pModel ? m_pModel->GetName().GetString() : "");
  SetWindowText(title);
  const BOOL result = CDialog::OnInitDialog();
  FillOperations();
  return result;
}

// Null operations are skipped and the combo may sort its entries, so each pointer is stored at the
// index CB_ADDSTRING returned. The pointers belong to the model, which must not drop its
// operations while the dialog is open.
void CTPDIRTestModelDlg::FillOperations() {
  HWND combo = ::GetDlgItem(m_hWnd, IDC_IR_OPERATIONS);
  ::SendMessage(combo, CB_RESETCONTENT, 0, 0);
  const INT_PTR count = m_pModel ? m_pModel->GetOperationCount() : 0;
  for (INT_PTR i = 0; i < count; ++i) {
    CTPDIROperation* op = m_pModel->GetOperation(i);
    if (!op) continue;
    const LRESULT at = ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(op->GetName().GetString()));
    if (at >= 0) ::SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(op));
  }
  ::SendMessage(combo, CB_SETCURSEL, 0, 0);
  SetIdle();
}

// A null or empty model leaves only the closing button enabled.
void CTPDIRTestModelDlg::SetIdle() {
  const bool any = m_pModel && m_pModel->GetOperationCount() > 0;
  Enable(IDC_IR_OPERATIONS, any);
  Enable(IDC_IR_TEST, any);
  Enable(IDOK, true);
}

void CTPDIRTestModelDlg::OnTest() {
  if (IsRunning()) return;
  if (!UpdateData(TRUE)) return;
  if (!CheckIRBox(m_nBox)) return;
  HWND combo = ::GetDlgItem(m_hWnd, IDC_IR_OPERATIONS);
  const LRESULT at = ::SendMessage(combo, CB_GETCURSEL, 0, 0);
  m_pOperation =
      at >= 0 ? reinterpret_cast<CTPDIROperation*>(::SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0))
              : nullptr;
  // Leaves before any control is locked, so there is nothing to restore.
  if (!m_pOperation) return;
  for (int id : {IDC_IR_OPERATIONS, IDC_IR_TEST, IDOK}) Enable(id, false);
  if (!StartWorker()) SetIdle();
}

// The variable outcome carries the closing status line. It says "did not start" until the buffer
// is written, then claims success, and is replaced if an output fails.
void CTPDIRTestModelDlg::Run() {
  IIRDeviceLink* link = GetIRDeviceLink();
  const IRSettings settings = link ? link->Settings() : IRSettings();
  const CString device = LinkDeviceName();
  const CString operation = m_pOperation ? m_pOperation->GetName() : CString();
  // Every way the run ends has said its reason in a message already; the
  // status bar keeps the outcome.
  CString outcome = CString::Formatted("The code test of %s on %s did not start.", operation.GetString(),
                                       device.GetString());
  // Buffer 0 whatever the learn setting says; a failing check has spoken.
  const int start = GetIRBufferPointer(m_nDeviceCode, m_nBox, 0);
  // A start of 0 means there is no buffer address to write to; outcome then still says the test
  // did not start.
  if (start != 0 && m_pOperation) {
    std::vector<BYTE> code(static_cast<size_t>(m_pOperation->GetCodeByteCount()));
    // Skipped for an operation without code, as data() of an empty vector may be null.
    if (!code.empty()) m_pOperation->GetCodeBytes(code.data());
    // The code goes with its length, so the device never sends a stale one.
    if (WriteIRCodeBuffer(m_nDeviceCode, m_nBox, start, code)) {
      const CStringArray& names = GetIROutputNames();
      const CDWordArray& channels = GetIROutputValues();
      // Set ahead of the loop: it is told only if no output fails.
      outcome = CString::Formatted("%s sent %s on all %d outputs.", device.GetString(), operation.GetString(),
                                   static_cast<int>(channels.GetSize()));
      // Names and channels run in parallel: channels[i] is the value sent, names[i] the label
      // shown for it.
      for (INT_PTR i = 0; i < channels.GetSize(); ++i) {
        const int channel = static_cast<int>(channels[i]);
        CString error;
        // Waits for each output before the next. A failure at i = 2 means that two outputs were
        // sent and the rest are not tried.
        if (!TransmitLocalAndWait(m_nDeviceCode, m_nBox, channel, settings.testPowerLevel,
                                  settings.testUseCarrier != 0, settings.testSeqCount, error)) {
          outcome = CString::Formatted("The code test of %s on %s failed at output %s (%s)", operation.GetString(),
                                       device.GetString(), names[i].GetString(), error.GetString());
          // The status bar says it while the message is up.
          TellStatus(outcome);
          // Already told above; emptied so that the line after the loop does not tell it again.
          outcome.Empty();
          CString text;
          text.Format("Code test failed.\n(%s)", error.GetString());
          Box(text, MB_OK | MB_ICONERROR);
          break;
        }
      }
    }
  }
  if (!outcome.IsEmpty()) TellStatus(outcome);
  SetIdle();
}

CString CTPDIRTestModelDlg::RunName() const {
  return CString::Formatted("The code test on %s", LinkDeviceName().GetString());
}

void CTPDIRTestModelDlg::OnOK() {
  if (IsRunning()) return;
  EndDialog(IDOK);
}
