// Message boxes as a service. Every box the program shows goes through the one
// installed IMessageBoxService: the window layer installs one that shows a real
// box; tests install a scripted double that records and answers each box.
// Without a service the box is written to stderr and answered with its
// default button.
#pragma once

#include "platform/base/String.h"

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_TYPEMASK = 0xF;
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0xF0;
constexpr UINT MB_DEFBUTTON1 = 0x000;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_DEFMASK = 0xF00;
constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;
constexpr UINT MB_SETFOREGROUND = 0x10000;
constexpr UINT MB_TOPMOST = 0x40000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

struct MessageBoxRequest {
  HWND owner = nullptr;
  CString text;
  CString caption;
  UINT type = MB_OK;
};

class IMessageBoxService {
 public:
  virtual ~IMessageBoxService() = default;
  // Shows the box and returns the ID of the button that closed it.
  virtual int Show(const MessageBoxRequest& request) = 0;
};

// Installs the service (null restores the stderr fallback); returns the previous one.
IMessageBoxService* SetMessageBoxService(IMessageBoxService* service);
IMessageBoxService* GetMessageBoxService();

// The caption AfxMessageBox uses: the application's name.
void SetMessageBoxAppName(const char* name);
CString GetMessageBoxAppName();

int MessageBox(HWND owner, const char* text, const char* caption, UINT type = MB_OK);
int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);

// The buttons a box of this type has, in order, and the one that is default.
int MessageBoxButtons(UINT type, int buttons[3]);
int MessageBoxDefaultResult(UINT type);
// The answer of a box that is closed without one (the program ends while it
// is up): the one that changes nothing, Cancel, else No, else Abort, else OK.
int MessageBoxCancelResult(UINT type);
