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

// Boxes are shown by one thread, the user-interface thread: only its windows
// are seen, and only its loop runs a box's loop. A box asked for on another
// thread is handed to it by the relay that the window layer installs with its
// host (MessageBoxRelay.h).
class IMessageBoxRelay {
 public:
  virtual ~IMessageBoxRelay() = default;
  // Whether the calling thread is the one that shows boxes.
  virtual bool OnBoxThread() const = 0;
  // Queues the box for that thread, which shows it when its loop next runs.
  // With wait, the caller waits until the box is closed and *answer is the
  // button that closed it; the caller is let go with the box's cancel answer
  // instead when waiting could last for ever: the relay is removed (the
  // program ends), the user-interface thread waits for the caller's end
  // (ThreadWaits.h), or it runs no loop for a long while. Without wait it
  // returns at once. False: the box could not be queued.
  virtual bool Relay(const MessageBoxRequest& request, bool wait, int* answer) = 0;
};
// Installs the relay (null: none, every box is shown on the thread that asks).
IMessageBoxRelay* SetMessageBoxRelay(IMessageBoxRelay* relay);

// Shows the box and returns the button that closed it. On another thread than
// the user-interface thread the box is shown by that thread and the caller
// waits for it to close (see IMessageBoxRelay::Relay). No thread asks while it
// holds a lock (HeldLocks.h).
int MessageBox(HWND owner, const char* text, const char* caption, UINT type = MB_OK);
int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);
// A box that only tells (OK is its answer), for a report met deep inside a
// call that may hold locks or run on a worker (a server error met while
// sending). The call returns at once: on the user-interface thread holding no
// lock the box has been shown and closed; otherwise that thread shows it when
// its loop next runs. Without a relay it is shown at once, or written to
// stderr while the caller holds a lock.
void PostMessageBox(HWND owner, const char* text, const char* caption, UINT type = MB_OK);
// Shows the box on the calling thread: for the relay, on the user-interface
// thread. Asked elsewhere, it reports the breach (CheckModalThread) and hands
// the box to the relay.
int ShowMessageBoxHere(const MessageBoxRequest& request);

// Whether the calling thread may run a modal loop (show a box, a dialog): the
// user-interface thread, or any thread while no relay is installed. A loop
// started on another thread makes windows that no loop of theirs serves, and
// bypasses the relay. Such a breach goes to the handler (tests fail the
// running case in it); without one it is reported on stderr and, where a held
// lock would end the program (HeldLocks.h), ends it.
bool CheckModalThread(const char* what);
using ModalThreadHandler = void (*)(const char* what);
// Installs the handler (null restores the default); returns the previous one.
ModalThreadHandler SetModalThreadHandler(ModalThreadHandler handler);

// The buttons a box of this type has, in order, and the one that is default.
int MessageBoxButtons(UINT type, int buttons[3]);
int MessageBoxDefaultResult(UINT type);
// The answer of a box that is closed without one (the program ends while it
// is up): the one that changes nothing, Cancel, else No, else Abort, else OK.
int MessageBoxCancelResult(UINT type);
