// What the learn, play and test dialogs share: a device conversation run on
// a worker thread, control changes and message boxes from that worker made
// on the user-interface thread, and no way to close the dialog while the
// worker runs (its end buttons are disabled; Esc and the close box are
// ignored).
#pragma once

#include <atomic>
#include <functional>

#include "panelcontent/ir/IRAckWait.h"
#include "platform/framework/Dialog.h"

class CTPIRWorkerDialog : public CDialog, public CTPRunnable {
 public:
  CTPIRWorkerDialog(UINT templateId, int deviceCode, int box, CWnd* parent);

  bool IsRunning() const { return m_running.load(); }
  int GetDeviceCode() const { return m_nDeviceCode; }
  int GetBox() const { return m_nBox; }

  // Runs the conversation on the calling thread instead of a worker.
  void SetRunInPlace(bool inPlace) { m_runInPlace = inPlace; }
  // The worker's last call, however Run ended: a run that met an error says
  // so and leaves the dialog idle; then the dialog may close.
  void RunEnded(const char* failure) override;

 protected:
  void OnCancel() override;
  // Starts Run on the worker; false (the dialog idle again) when no thread
  // could be made, after saying so.
  bool StartWorker();
  // What a run of this dialog is called in the message of one that stopped
  // on an error ("Learning a code with IR Device Box 1").
  virtual CString RunName() const = 0;
  // The controls of an idle dialog after a run that stopped on an error;
  // called on the user-interface thread.
  virtual void ShowIdleAfterFailure() = 0;
  // From the worker: runs call on the user-interface thread.
  void Ui(const std::function<void()>& call);
  void SetText(int id, const char* text);
  void Enable(int id, bool enable);
  // A message box owned by the dialog, from any thread.
  void Box(const CString& text, UINT type);
  // The status bar's line for how a run ended, from any thread.
  void TellStatus(const CString& text);
  // The device, as the program names it elsewhere.
  CString LinkDeviceName() const;

  int m_nDeviceCode;
  int m_nBox;
  CTPWorkerThread m_worker;

 private:
  // The worker's last access to the dialog: after this it may close.
  void FinishRun();
  // Gives the keyboard back to the dialog after a run.
  void RestoreFocus();

  std::atomic<bool> m_running{false};
  bool m_runInPlace = false;
};
