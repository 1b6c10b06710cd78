#include "platform/base/MessageBox.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/base/Debug.h"
#include "platform/base/HeldLocks.h"

namespace {

std::atomic<IMessageBoxService*> g_service{nullptr};
std::atomic<IMessageBoxRelay*> g_relay{nullptr};
std::atomic<ModalThreadHandler> g_threadHandler{nullptr};
std::mutex g_nameLock;
CString g_appName = "Kestrune";

}  // namespace

IMessageBoxService* SetMessageBoxService(IMessageBoxService* service) { return g_service.exchange(service); }

IMessageBoxService* GetMessageBoxService() { return g_service.load(); }

void SetMessageBoxAppName(const char* name) {
  std::lock_guard<std::mutex> guard(g_nameLock);
  g_appName = name;
}

CString GetMessageBoxAppName() {
  std::lock_guard<std::mutex> guard(g_nameLock);
  return g_appName;
}

int MessageBoxButtons(UINT type, int buttons[3]) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      buttons[0] = IDOK;
      buttons[1] = IDCANCEL;
      return 2;
    case MB_ABORTRETRYIGNORE:
      buttons[0] = IDABORT;
      buttons[1] = IDRETRY;
      buttons[2] = IDIGNORE;
      return 3;
    case MB_YESNOCANCEL:
      buttons[0] = IDYES;
      buttons[1] = IDNO;
      buttons[2] = IDCANCEL;
      return 3;
    case MB_YESNO:
      buttons[0] = IDYES;
      buttons[1] = IDNO;
      return 2;
    case MB_RETRYCANCEL:
      buttons[0] = IDRETRY;
      buttons[1] = IDCANCEL;
      return 2;
    default:
      buttons[0] = IDOK;
      return 1;
  }
}

int MessageBoxDefaultResult(UINT type) {
  int buttons[3] = {IDOK, IDOK, IDOK};
  int count = MessageBoxButtons(type, buttons);
  int index = static_cast<int>((type & MB_DEFMASK) >> 8);
  if (index >= count) index = 0;
  return buttons[index];
}

int MessageBoxCancelResult(UINT type) {
  int buttons[3] = {IDOK, IDOK, IDOK};
  const int count = MessageBoxButtons(type, buttons);
  for (int wanted : {IDCANCEL, IDNO, IDABORT})
    for (int i = 0; i < count; ++i)
      if (buttons[i] == wanted) return wanted;
  return buttons[0];
}

IMessageBoxRelay* SetMessageBoxRelay(IMessageBoxRelay* relay) { return g_relay.exchange(relay); }

ModalThreadHandler SetModalThreadHandler(ModalThreadHandler handler) { return g_threadHandler.exchange(handler); }

bool CheckModalThread(const char* what) {
  IMessageBoxRelay* relay = g_relay.load();
  if (!relay || relay->OnBoxThread()) return true;
  if (ModalThreadHandler handler = g_threadHandler.load()) {
    handler(what ? what : "");
    return false;
  }
  std::fprintf(stderr, "Kestrune: a modal window opens on a thread other than the user-interface thread: %s\n",
               what ? what : "");
  std::fflush(stderr);
  if (EndProgramOnModalBreach()) std::abort();
  return false;
}

namespace {

// A box nobody can be shown: its text is not lost.
void TellOnStderr(const MessageBoxRequest& request) {
  std::fprintf(stderr, "[%s] %s\n", request.caption.ToUtf8().c_str(), request.text.ToUtf8().c_str());
  std::fflush(stderr);
}

// Hands the box to the user-interface thread and waits for it to close.
int RelayAndWait(IMessageBoxRelay* relay, const MessageBoxRequest& request) {
  int answer = MessageBoxCancelResult(request.type);
  if (relay && relay->Relay(request, true, &answer)) return answer;
  // The user-interface thread is gone (the program ends): a box of this
  // thread's own would never be seen.
  TellOnStderr(request);
  return MessageBoxCancelResult(request.type);
}

}  // namespace

int ShowMessageBoxHere(const MessageBoxRequest& request) {
  const CString what = "the message box \"" + request.text + "\"";
  if (!CheckModalThread(what)) return RelayAndWait(g_relay.load(), request);
  // What the user is asked or told goes to the debugging output too, on one line.
  if (IsDebugOutputEnabled()) {
    CString line = request.text;
    line.Replace("\r", "");
    line.Replace("\n", " | ");
    OutputDebugString("Message box [" + request.caption + "]: " + line + "\n");
  }
  // Every service waits for the answer, a real box in a modal loop.
  CheckNoLockHeldForModal(what);
  if (IMessageBoxService* service = g_service.load()) return service->Show(request);
  TellOnStderr(request);
  return MessageBoxDefaultResult(request.type);
}

int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
  MessageBoxRequest request{owner, CString(text), CString(caption ? caption : "Error"), type};
  IMessageBoxRelay* relay = g_relay.load();
  if (!relay || relay->OnBoxThread()) return ShowMessageBoxHere(request);
  // The asking thread holds no lock either: it waits for the box to close,
  // and every thread that needs one of its locks would wait as long.
  CheckNoLockHeldForModal("the message box \"" + request.text + "\"");
  return RelayAndWait(relay, request);
}

void PostMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
  MessageBoxRequest request{owner, CString(text), CString(caption ? caption : "Error"), type};
  IMessageBoxRelay* relay = g_relay.load();
  const bool free = HeldLockCount() <= 0;
  if (free && (!relay || relay->OnBoxThread())) {
    ShowMessageBoxHere(request);
    return;
  }
  int answer = 0;
  if (!relay || !relay->Relay(request, false, &answer)) TellOnStderr(request);
}

int AfxMessageBox(const char* text, UINT type, UINT) {
  CString caption = GetMessageBoxAppName();
  return MessageBox(nullptr, text, caption, type);
}
