/*
 * Learns an IR code from the device and stores it as a new operation of a model. OnRead gives up
 * any waiting code, locks the buttons and starts the worker. Run puts the device into learn mode,
 * waits for a code, sends it back to transmit mode and reads the code into m_code; m_bLearned
 * marks that a code is waiting. OnAdd and OnOK both store it through AddLearntCode, which clears
 * the mark again. The button handlers return at once while a run is going, so they do not touch
 * the waiting code during it.
 */
#include "panelcontent/ir/ui/TPDIRLrnOpDlg.h"

#include "panelcontent/ir/IRDeviceCommands.h"
#include "panelcontent/ir/IRDeviceLink.h"
#include "panelcontent/ir/IRProjectFiles.h"
#include "panelcontent/ir/TPDIRFileInfo.h"
#include "panelcontent/ir/TPDIROperation.h"
#include "panelcontent/ir/ui/IRDialogIds.h"
#include "platform/base/MessageBox.h"

namespace {
constexpr LPARAM kHintIRDatabase = 16;
}  // namespace

BEGIN_MESSAGE_MAP(CTPDIRLrnOpDlg, CTPIRWorkerDialog)
  ON_BN_CLICKED(IDC_IR_READ, &CTPDIRLrnOpDlg::OnRead)
  ON_BN_CLICKED(IDC_IR_ADD, &CTPDIRLrnOpDlg::OnAdd)
END_MESSAGE_MAP()

CTPDIRLrnOpDlg::CTPDIRLrnOpDlg(int deviceCode, int box, CTPDIRFileInfo* database, CTPDIRModel* model, CWnd* parent)
    : CTPIRWorkerDialog(IDD_TPDIR_LEARN, deviceCode, box, parent), m_pDatabase(database), m_pModel(model) {
  RegisterIRDialogResources();
}

// Only the last operation counts, so gaps are not filled: numbers 1, 2, 7 give 8. A null or empty
// model gives 1.
int CTPDIRLrnOpDlg::NextOperationNumber(const CTPDIRModel* model) {
  const INT_PTR count = model ? model->GetOperationCount() : 0;
  if (count == 0) return 1;
  const CTPDIROperation* last = model->GetOperation(count - 1);
  return last ? last->m_nNumber + 1 : 1;
}

void CTPDIRLrnOpDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, IDC_IR_OPNAME, m_strName);
  DDX_Text(dx, IDC_IR_OPNUMBER, m_strNumber);
}

BOOL CTPDIRLrnOpDlg::OnInitDialog() {
  CString title;
  title.Format("Learn Code - %s", m_pModel ? m_pModel->GetName().GetString() : "");
  SetWindowText(title);
  IIRDeviceLink* link = GetIRDeviceLink();
  const IRSettings settings = link ? link->Settings() : IRSettings();
  // Has to come before CDialog::OnInitDialog, whose data exchange copies m_strName and m_strNumber
  // into the edit fields.
  ShowNextOperation();
  const BOOL result = CDialog::OnInitDialog();
  SetDlgItemText(IDC_IR_DUALCOMPARE, settings.learnDualCompare ? "ON" : "OFF");
  SetDlgItemText(IDC_IR_DISABLEDCODES, settings.learnDisableSpecialCodes ? "ON" : "OFF");
  SetDlgItemText(IDC_IR_CODETEXT, "");
  SetIdle("Ready.");
  return result;
}

// Sets the members only; the fields on screen follow with the next UpdateData(FALSE). A last
// operation numbered 4 gives "<Operation 5>" and "5".
void CTPDIRLrnOpDlg::ShowNextOperation() {
  const int next = NextOperationNumber(m_pModel);
  m_strName.Format("<Operation %d>", next);
  m_strNumber.Format("%d", next);
}

CString CTPDIRLrnOpDlg::NoCodeLearned(const CString& reason) const {
  return CString::Formatted("%s learned no code (%s)", LinkDeviceName().GetString(), reason.GetString());
}

CString CTPDIRLrnOpDlg::ModelName() const { return m_pModel ? m_pModel->GetName() : CString(); }

// The state between runs. Add is enabled only while a learnt code is waiting, so m_bLearned must
// be set before this is called.
void CTPDIRLrnOpDlg::SetIdle(const char* status) {
  Enable(IDC_IR_READ, true);
  Enable(IDOK, true);
  Enable(IDCANCEL, true);
  Enable(IDC_IR_ADD, m_bLearned != 0);
  SetText(IDC_IR_STATUS, status);
}

void CTPDIRLrnOpDlg::OnRead() {
  if (IsRunning()) return;
  if (!CheckIRBox(m_nBox)) return;
  // A code still waiting is given up for the new one.
  m_bLearned = 0;
  m_code.clear();
  // Locked before the worker starts. SetIdle unlocks them, at the end of Run or below when no
  // worker could be started.
  for (int id : {IDC_IR_READ, IDC_IR_ADD, IDOK, IDCANCEL}) Enable(id, false);
  SetText(IDC_IR_STATUS, "Preparing to learn ...");
  SetText(IDC_IR_CODETEXT, "");
  if (!StartWorker()) SetIdle("Ready.");
}

// Goes through learn mode, learning and reading back; a failure in one of the first two skips what
// follows. Each failure is put in the status bar before its message box opens, and the outcome is
// told once more at the end.
void CTPDIRLrnOpDlg::Run() {
  Ui([&] { m_bLearned = 0; });
  IIRDeviceLink* link = GetIRDeviceLink();
  const IRSettings settings = link ? link->Settings() : IRSettings();
  const bool dualCompare = settings.learnDualCompare != 0;
  const bool disableSpecial = settings.learnDisableSpecialCodes != 0;
  const bool buffer1 = settings.learnBufferSelect == 1;
  SetText(IDC_IR_STATUS, "Preparing IR ...");
  // Covers the first two steps only. A failed read-back shows in m_bLearned, which then stays 0.
  bool failed = false;
  // The status bar says why while the message is up.
  CString failure;
  auto tellFailure = [&](const CString& why) {
    failure = NoCodeLearned(why);
    TellStatus(failure);
  };
  if (!SendLearnMode(m_nDeviceCode, m_nBox)) {
    tellFailure("Unable to activate Learn Mode.");
    Box("Unable to activate Learn Mode.", MB_OK | MB_ICONERROR);
    SetText(IDC_IR_STATUS, "Learn error ...");
    failed = true;
  }
  if (!failed) {
    SetText(IDC_IR_STATUS, "Learning ...");
    CString error;
    const bool learnt = LearnAndWait(m_nDeviceCode, m_nBox, dualCompare, disableSpecial, buffer1, error);
    // Sent whether or not a code was learnt, and before the message box below, so that the device
    // does not stay in learn mode until the user closes the box.
    SendTransmitMode(m_nDeviceCode, m_nBox);
    if (!learnt) {
      CString text;
      text.Format("Failed to learn code.\n(%s)", error.GetString());
      tellFailure(error);
      Box(text, MB_OK | MB_ICONERROR);
      SetText(IDC_IR_STATUS, "Learn error ...");
      failed = true;
    }
  }
  if (!failed) {
    SetText(IDC_IR_STATUS, "Loading codes ...");
    std::vector<BYTE> code;
    CString problem;
    if (!ReadLearntCode(m_nDeviceCode, m_nBox, code, &problem)) {
      // A failed check of the project's EEPROM image has said why; a read
      // that got no answer has not.
      tellFailure("The learnt code was not read back from the device.");
      if (!problem.IsEmpty()) {
        Box(CString::Formatted("The learnt code was not read back from %s: %s.",
                               LinkDeviceName().GetString(), problem.GetString()),
            MB_OK | MB_ICONERROR);
      }
    } else {
      // A temporary operation, used only to turn the bytes into hex text. An empty code is not
      // handed over, as data() of an empty vector may be null.
      CTPDIROperation shown(0, 0, "");
      if (!code.empty()) shown.SetCodeBytes(code.data(), static_cast<int>(code.size()));
      shown.UpdateHexText();
      // The code and its mark are set together. After the move the local vector no longer holds
      // the code, which is why the text below comes from the temporary operation.
      Ui([&] {
        m_code = std::move(code);
        m_bLearned = 1;
      });
      SetText(IDC_IR_CODETEXT, shown.m_strHex);
    }
  }
  bool learned = false;
  // Reads the mark and sets the buttons in one step, so that Add agrees with the status text. The
  // copy in learned chooses the status bar line below.
  Ui([&] {
    learned = m_bLearned != 0;
    SetIdle(learned ? "Learned OK." : "Learn failed!");
  });
  if (learned) {
    TellStatus(CString::Formatted("%s learned a code for %s: Add or OK puts it into the model.",
                                  LinkDeviceName().GetString(), ModelName().GetString()));
  } else if (!failure.IsEmpty()) {
    // Told again: the queue's line for the transmit-mode command may have
    // replaced it while the message was up.
    TellStatus(failure);
  }
}

CString CTPDIRLrnOpDlg::RunName() const {
  return CString::Formatted("Learning a code with %s", LinkDeviceName().GetString());
}

void CTPDIRLrnOpDlg::ShowIdleAfterFailure() { SetIdle(m_bLearned ? "Learned OK." : "Learn failed!"); }

// Uses m_strName as it stands, so callers run UpdateData(TRUE) first. Every return of false leaves
// m_code and m_bLearned alone, and the add can be tried again.
bool CTPDIRLrnOpDlg::AddLearntCode() {
  if (!m_bLearned || !m_pDatabase || !m_pModel) return false;
  if (!m_pDatabase->IsLoaded()) {
    // Without the device's database in the project the operation could not
    // be stored; it would vanish with the next refresh.
    Box("The device's IR database is not in the project, so the learnt code cannot be added.\r\nRead the "
        "device's IR files first.",
        MB_OK | MB_ICONERROR);
    return false;
  }
  CTPDIROperation* op = m_pDatabase->AddOperation(m_pModel, m_strName);
  if (!op) return false;
  op->SetCodeBytes(m_code.data(), static_cast<int>(m_code.size()));
  op->UpdateHexText();
  // Saved before the views are told, because the grids read the database afresh from the project
  // and would otherwise miss the new operation.
  m_pDatabase->Save(FALSE);
  if (IIRProjectFiles* project = GetIRProjectFiles()) project->UpdateAllViews(kHintIRDatabase);
  // Dropping the code here keeps OK from adding it a second time after Add.
  m_code.clear();
  m_bLearned = 0;
  // The status bar said the code could be added: now it says it was.
  TellStatus(CString::Formatted("Added the code %s learned to %s as %s.", LinkDeviceName().GetString(),
                                ModelName().GetString(), op->GetName().GetString()));
  return true;
}

void CTPDIRLrnOpDlg::OnAdd() {
  if (IsRunning()) return;
  if (m_bLearned) {
    if (!UpdateData(TRUE)) return;
    if (AddLearntCode()) {
      // The next number is taken from the model, so this has to follow the add. UpdateData(FALSE)
      // then overwrites the name the user typed with the new proposal.
      ShowNextOperation();
      UpdateData(FALSE);
    }
  }
  // A refused add keeps the learnt code, and says so rather than "Ready.".
  SetIdle(m_bLearned ? "Learned OK." : "Ready.");
}

void CTPDIRLrnOpDlg::OnCancel() {
  if (IsRunning()) return;
  // The status bar said the code could be added: a code given up is not.
  if (m_bLearned)
    TellStatus(CString::Formatted("The code %s learned was not added to %s.", LinkDeviceName().GetString(),
                                  ModelName().GetString()));
  CTPIRWorkerDialog::OnCancel();
}

// With a code waiting, bad input or a refused add keeps the dialog open and the code in hand.
// Without one it simply closes.
void CTPDIRLrnOpDlg::OnOK() {
  if (IsRunning()) return;
  if (m_bLearned) {
    if (!UpdateData(TRUE)) return;
    if (!AddLearntCode()) return;
  }
  EndDialog(IDOK);
}
