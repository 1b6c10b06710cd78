#include "panelcontent/ir/ui/IRWorkerDialog.h"

#include "panelcontent/ir/IRDeviceLink.h"
#include "platform/base/MessageBox.h"
#include "platform/window/Window.h"

CTPIRWorkerDialog::CTPIRWorkerDialog(UINT templateId, int deviceCode, int box, CWnd* parent)
    : CDialog(templateId, parent), m_nDeviceCode(deviceCode), m_nBox(box) {}

void CTPIRWorkerDialog::OnCancel() {
  // Esc and the close box end the dialog only when it is idle.
  if (IsRunning()) return;
  CDialog::OnCancel();
}

bool CTPIRWorkerDialog::StartWorker() {
  m_running = true;
  if (m_runInPlace) {
    m_worker.RunInPlace(this);
    return true;
  }
  if (m_worker.Start(this)) return true;
  m_running = false;
  Box("Unable to communicate with the device.", MB_OK | MB_ICONERROR);
  return false;
}

void CTPIRWorkerDialog::RunEnded(const char* failure) {
  if (failure) {
    // Told whatever the error left working: the box and the controls may fail too.
    try {
      const CString text = CString::Formatted("%s stopped on an error: %s", RunName().GetString(), failure);
      TellStatus(text);
      Box(text, MB_OK | MB_ICONERROR);
    } catch (...) {
    }
    try {
      Ui([this] { ShowIdleAfterFailure(); });
    } catch (...) {
    }
  }
  FinishRun();
}

void CTPIRWorkerDialog::FinishRun() {
  try {
    Ui([this] { RestoreFocus(); });
  } catch (...) {
  }
  m_running = false;
}

void CTPIRWorkerDialog::RestoreFocus() {
  if (!m_hWnd || !::IsWindow(m_hWnd)) return;
  // The run disabled the control that had the focus, and a message box may
  // have taken the activation: the keyboard comes back to the dialog, on
  // its default button when that can take it, else on its first control.
  HWND focus = ::GetFocus();
  if (focus && ::IsChild(m_hWnd, focus) && ::IsWindowEnabled(focus) && ::GetActiveWindow() == m_hWnd) return;
  HWND target = nullptr;
  const LRESULT defId = ::SendMessage(m_hWnd, DM_GETDEFID, 0, 0);
  if (HIWORD(defId) == DC_HASDEFID) target = ::GetDlgItem(m_hWnd, LOWORD(defId));
  if (!target || !::IsWindowEnabled(target) || !::IsWindowVisible(target))
    target = GetNextDlgTabItem(nullptr, FALSE);
  ::SetActiveWindow(m_hWnd);
  if (target) GotoDlgCtrl(target);
}

void CTPIRWorkerDialog::Ui(const std::function<void()>& call) {
  IIRDeviceLink* link = GetIRDeviceLink();
  if (!link || !link->RunOnUiThread(call)) call();
}

void CTPIRWorkerDialog::SetText(int id, const char* text) {
  const CString copy(text);
  Ui([&] { CWnd::SetDlgItemText(id, copy); });
}

void CTPIRWorkerDialog::Enable(int id, bool enable) {
  Ui([&] { ::EnableWindow(::GetDlgItem(m_hWnd, id), enable ? TRUE : FALSE); });
}

void CTPIRWorkerDialog::Box(const CString& text, UINT type) {
  // The box is the user-interface thread's, in a loop of its own: a worker
  // waits for it to close without holding that thread inside a call.
  ::MessageBox(m_hWnd, text, GetMessageBoxAppName(), type);
}

void CTPIRWorkerDialog::TellStatus(const CString& text) {
  if (IIRDeviceLink* link = GetIRDeviceLink()) link->ShowStatus(text);
}

CString CTPIRWorkerDialog::LinkDeviceName() const {
  IIRDeviceLink* link = GetIRDeviceLink();
  return link ? link->DeviceName(m_nDeviceCode, m_nBox) : IRDeviceName(m_nDeviceCode, m_nBox);
}
