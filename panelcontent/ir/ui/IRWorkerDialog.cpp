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

void CTPIRWorkerDialog::FinishRun() { m_running = false; }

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
  Ui([&] { ::MessageBox(m_hWnd, text, GetMessageBoxAppName(), type); });
}
