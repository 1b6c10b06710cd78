#include "platform/base/MessageBox.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "platform/base/Debug.h"
#include "platform/base/HeldLocks.h"

namespace {

std::atomic<IMessageBoxService*> g_service{nullptr};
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

int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
  MessageBoxRequest request{owner, CString(text), CString(caption ? caption : "Error"), type};
  // What the user is asked or told goes to the debugging output too, on one line.
  if (IsDebugOutputEnabled()) {
    CString line = request.text;
    line.Replace("\r", "");
    line.Replace("\n", " | ");
    OutputDebugString("Message box [" + request.caption + "]: " + line + "\n");
  }
  // Every service waits for the answer, a real box in a modal loop.
  CheckNoLockHeldForModal("the message box \"" + request.text + "\"");
  if (IMessageBoxService* service = g_service.load()) return service->Show(request);
  std::fprintf(stderr, "[%s] %s\n", request.caption.ToUtf8().c_str(), request.text.ToUtf8().c_str());
  return MessageBoxDefaultResult(type);
}

int AfxMessageBox(const char* text, UINT type, UINT) {
  CString caption = GetMessageBoxAppName();
  return MessageBox(nullptr, text, caption, type);
}
