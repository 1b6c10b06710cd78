/*
 * Runs framework tests without a user or a screen. One host is started on first demand, shared by
 * the tests of the process and stopped after the last of them. Modal windows are driven from an
 * idle hook that takes queued steps, and file and folder dialogs are answered from a queue of
 * paths; both helpers put themselves in place on construction and restore what was there before on
 * destruction. The remaining helpers send or post input, pump messages, and inspect a window's
 * children for default buttons and layout faults.
 */
#include "FrameworkTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/controls/Controls.h"
#include "platform/qt/QtHost.h"
#include "platform/window/WindowHost.h"

namespace {
class HostEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { StopQtHost(); }
};
// Registered during static initialisation, before the tests run; GoogleTest owns the object and
// deletes it. Stopping the host here rather than in a fixture keeps it alive from one test to the
// next.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new HostEnvironment);
}  // namespace

void EnsureFrameworkHost() {
  // The static's initialiser runs once per process, so later calls only check its result, and a
  // failed start fails each of them again.
  static bool started = [] {
    // Set before the host starts, because Qt picks its platform when the application is created.
    // The final 0 keeps a value already in the environment, so a run can still choose another
    // platform.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt needs argc and argv to stay valid as long as the application lives, so they are static
    // rather than locals of the lambda.
    static int argc = 1;
    static char name[] = "platform_framework_tests";
    static char* argv[] = {name, nullptr};
    bool ok = StartQtHost(argc, argv);
    RegisterStandardControls();
    return ok;
  }();
  ASSERT_TRUE(started);
}

void DrainMessages() {
  MSG m;
  // Handling a message may queue host events and the other way round, so both queues are emptied
  // in turn. Three rounds bound the work: a window that keeps posting from one round to the next
  // cannot hold the loop for more than that.
  for (int round = 0; round < 3; ++round) {
    GetWindowHost() ? GetWindowHost()->ProcessEvents(0) : void();
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      // A leftover quit message is swallowed, as it would otherwise end the message loop of a
      // later test.
      if (m.message == WM_QUIT) continue;
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
}

ModalScript::ModalScript() {
  // The hook captures this, so the script must stay where it is and outlive the modal windows it
  // drives.
  m_previous = SetModalIdleHook([this](CWnd* dialog) {
    // With nobody to close the window the test would hang, so it is recorded as a failure and the
    // window is asked to close.
    if (m_steps.empty()) {
      ADD_FAILURE() << "a modal window is open with no step left: cancelling it";
      dialog->SendMessage(WM_CLOSE);
      return;
    }
    // The step is taken off the queue before it runs: it may open another modal window, whose idle
    // calls come back here and must find the next step, not this one again.
    auto step = std::move(m_steps.front());
    m_steps.pop_front();
    step(dialog);
  });
}

ModalScript::~ModalScript() { SetModalIdleHook(std::move(m_previous)); }

// The click is sent, not posted, so the button's handler has finished on return. A missing button
// fails the test but leaves only this helper; the caller carries on.
void ClickButton(CWnd* dialog, int id) {
  HWND button = ::GetDlgItem(dialog->m_hWnd, id);
  ASSERT_NE(button, nullptr) << "no button " << id;
  ::SendMessage(button, BM_CLICK, 0, 0);
}

void SetItemText(CWnd* dialog, int id, const char* text) {
  HWND item = ::GetDlgItem(dialog->m_hWnd, id);
  ASSERT_NE(item, nullptr) << "no control " << id;
  ::SetWindowText(item, text);
}

CString ItemText(CWnd* dialog, int id) { return GetWindowTextString(::GetDlgItem(dialog->m_hWnd, id)); }

void PressKey(HWND target, int vk) {
  POINT pt;
  // The keys are posted, so nothing happens until messages are pumped. Return and Escape carry
  // their characters, 13 and 27; other keys carry 0. The key-up's top two bits say that the key
  // was down and is now released.
  PostInputMessage(target, WM_KEYDOWN, static_cast<WPARAM>(vk), 1, pt, vk == VK_RETURN ? '\r' : vk == VK_ESCAPE ? 27 : 0);
  PostInputMessage(target, WM_KEYUP, static_cast<WPARAM>(vk), static_cast<LPARAM>(0xC0000001u), pt);
}

std::vector<int> DefaultFramedButtons(HWND window) {
  std::vector<int> ids;
  for (HWND c = ::GetWindow(window, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    char cls[16] = {};
    ::GetClassName(c, cls, sizeof cls);
    // The button type is a number in the low style bits, not a flag, so it is masked and compared
    // whole; testing the bit of BS_DEFPUSHBUTTON (1) would also match BS_AUTOCHECKBOX (3).
    if (CString(cls).CompareNoCase(WC_BUTTON) == 0 &&
        (static_cast<DWORD>(::GetWindowLong(c, GWL_STYLE)) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
      ids.push_back(::GetDlgCtrlID(c));
    // Descends into each child, so buttons on nested pages are found too, listed right after their
    // parent.
    const std::vector<int> inner = DefaultFramedButtons(c);
    ids.insert(ids.end(), inner.begin(), inner.end());
  }
  return ids;
}

ScriptedCommonDialogs::ScriptedCommonDialogs() { m_previous = SetCommonDialogService(this); }
ScriptedCommonDialogs::~ScriptedCommonDialogs() { SetCommonDialogService(m_previous); }

void ScriptedCommonDialogs::Answer(std::initializer_list<const char*> paths) {
  // A null or empty path queues a cancel: it is stored as an empty string, which the dialogs
  // report as not ok.
  for (const char* p : paths) m_answers.emplace_back(p ? p : "");
}

FileDialogResult ScriptedCommonDialogs::ShowFileDialog(const FileDialogRequest& request) {
  // The request is recorded even when no answer is left, in which case the default result is
  // returned. File and folder dialogs draw on the same queue, so answers must be queued in the
  // order the dialogs open.
  m_fileRequests.push_back(request);
  FileDialogResult r;
  if (m_answers.empty()) return r;
  std::string path = m_answers.front();
  m_answers.pop_front();
  r.ok = !path.empty();
  r.path = path;
  r.filterIndex = request.filterIndex;
  return r;
}

FolderDialogResult ScriptedCommonDialogs::ShowFolderDialog(const FolderDialogRequest& request) {
  m_folderRequests.push_back(request);
  FolderDialogResult r;
  if (m_answers.empty()) return r;
  std::string path = m_answers.front();
  m_answers.pop_front();
  r.ok = !path.empty();
  r.path = path;
  return r;
}

std::vector<std::string> LayoutProblems(HWND window) {
  std::vector<std::string> problems;
  struct Child {
    HWND hwnd;
    RECT rect;
    CString cls;
    CString text;
    DWORD style;
  };
  std::vector<Child> children;
  // Only visible direct children are gathered, with screen rectangles, so they can be compared
  // with one another directly.
  for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!IsWindowVisible(c)) continue;
    Child ch;
    ch.hwnd = c;
    GetWindowRect(c, &ch.rect);
    char cls[64] = {};
    GetClassName(c, cls, sizeof cls);
    ch.cls = cls;
    ch.text = GetWindowTextString(c);
    ch.style = static_cast<DWORD>(GetWindowLong(c, GWL_STYLE));
    children.push_back(ch);
  }
  auto isGroup = [](const Child& c) {
    return c.cls.CompareNoCase("Button") == 0 && (c.style & BS_TYPEMASK) == BS_GROUPBOX;
  };
  auto contains = [](const RECT& outer, const RECT& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
  };
  for (size_t i = 0; i < children.size(); ++i) {
    // Starting at i + 1 looks at each pair once. Controls that merely touch do not intersect, and
    // a group box may hold a control entirely; one that sticks out over its edge is still
    // reported.
    for (size_t j = i + 1; j < children.size(); ++j) {
      RECT overlap;
      if (!IntersectRect(&overlap, &children[i].rect, &children[j].rect)) continue;
      if (isGroup(children[i]) && contains(children[i].rect, children[j].rect)) continue;
      if (isGroup(children[j]) && contains(children[j].rect, children[i].rect)) continue;
      problems.push_back(std::string("overlap: \"") + children[i].text.GetString() + "\" and \"" +
                         children[j].text.GetString() + "\"");
    }
  }
  for (const Child& c : children) {
    // Edits are left out because they can scroll text longer than themselves.
    if (c.text.IsEmpty() || c.cls.CompareNoCase("Edit") == 0) continue;
    HDC dc = GetDC(c.hwnd);
    // Measured in the control's own font, since the DC's default font would give other widths; the
    // old font goes back before the DC is released.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(c.hwnd, WM_GETFONT, 0, 0)));
    CString text = c.text;
    text.Remove('&');
    RECT need{0, 0, RectWidth(c.rect), 0};
    // Check boxes and radio buttons keep room for their box (about 13 + 4 pixels).
    const bool boxed = c.cls.CompareNoCase("Button") == 0 &&
                       ((c.style & BS_TYPEMASK) == BS_AUTOCHECKBOX || (c.style & BS_TYPEMASK) == BS_CHECKBOX ||
                        (c.style & BS_TYPEMASK) == BS_AUTORADIOBUTTON || (c.style & BS_TYPEMASK) == BS_RADIOBUTTON);
    // For a control 100 pixels wide this leaves 83 for a check box or radio button, 96 for any
    // other button and 100 for the rest.
    const int room = RectWidth(c.rect) - (boxed ? 17 : 0) - (c.cls.CompareNoCase("Button") == 0 && !boxed ? 4 : 0);
    RECT calc{0, 0, room, 0};
    const bool multiLine = text.Find('\n') >= 0;
    // DT_CALCRECT draws nothing and resizes calc instead. A single line that is too long widens it
    // past the room, while wrapped text mostly grows downwards, so both width and height are
    // tested.
    DrawText(dc, text, text.GetLength(), &calc, DT_CALCRECT | DT_NOPREFIX | (multiLine ? DT_WORDBREAK : DT_SINGLELINE));
    SelectObject(dc, old);
    ReleaseDC(c.hwnd, dc);
    (void)need;
    if (RectWidth(calc) > room || RectHeight(calc) > RectHeight(c.rect))
      problems.push_back(std::string("text does not fit: \"") + c.text.GetString() + "\"");
  }
  return problems;
}
