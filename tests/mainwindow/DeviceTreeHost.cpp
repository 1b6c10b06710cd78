// A small window hosting the device tree over a project with every kind of item.
//   mainwindow_device_tree_host shot DIR    writes the tree's pictures into DIR
//   mainwindow_device_tree_host input FILE  under an X display, selects items with real
//                                           mouse clicks and renames a file with real keys
//                                           (XTest), checks the project and writes the picture
// Exit codes: 0 passed, 1 failed, 77 skipped (no X display or no XTest).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "mainwindow/ViewDeviceTree.h"
#include "platform/controls/Controls.h"
#include "platform/framework/WinApp.h"
#include "platform/gdi/Icon.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemTables.h"
#include "platform/qt/QtHost.h"
#include "tests/mainwindow/DeviceTreeTestSupport.h"
#include "tests/support/HostSupport.h"
#include "tests/support/ScriptedMessageBox.h"

namespace {

void RunFor(int milliseconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  MSG msg;
  while (std::chrono::steady_clock::now() < end) {
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    usleep(2000);
  }
}

bool Save(HWND hwnd, const std::string& path) {
  RunFor(50);
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  if (!SaveWindowPng(hwnd, path.c_str())) {
    std::fprintf(stderr, "could not write %s\n", path.c_str());
    return false;
  }
  std::printf("%s\n", path.c_str());
  return true;
}

// The tree in a plain window, as the "Files" tab holds it, over its own project.
struct TreeHost {
  HWND frame = nullptr;
  std::unique_ptr<CWnd> m_frame;
  CKestruneDoc doc;
  std::unique_ptr<treetest::DocumentIRFiles> irFiles;
  CViewDeviceTree* view = nullptr;

  TreeHost() = default;
  TreeHost(const TreeHost&) = delete;
  TreeHost& operator=(const TreeHost&) = delete;
  // The tree goes with its window before the document and the host thread.
  ~TreeHost() {
    if (frame && IsWindow(frame)) m_frame->DestroyWindow();
    RunFor(10);
    m_frame.reset();
  }

  bool Make(bool fill, int width = 240, int height = 520) {
    doc.OnNewDocument();
    irFiles = std::make_unique<treetest::DocumentIRFiles>(doc);
    if (fill) treetest::FillSampleProject(doc);
    // A framework window, as the tab control is: it reflects the tree's notifications back to it.
    m_frame = std::make_unique<CWnd>();
    if (!m_frame->CreateEx(0, AfxRegisterWndClass(0, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)), "Files",
                           WS_POPUP | WS_BORDER | WS_VISIBLE, 40, 40, width, height, nullptr, nullptr))
      return false;
    frame = m_frame->m_hWnd;
    view = new CViewDeviceTree;  // goes with its window
    CCreateContext context;
    context.m_pCurrentDoc = &doc;
    RECT client;
    GetClientRect(frame, &client);
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, client, m_frame.get(), 100, &context))
      return false;
    view->OnInitialUpdate();
    ShowWindow(frame, SW_SHOW);
    return true;
  }
  CTreeCtrl& Tree() const { return view->GetTreeCtrl(); }
  void ExpandAll() {
    for (HTREEITEM i = Tree().GetRootItem(); i; i = view->GetNextTreeItem(i))
      if (Tree().ItemHasChildren(i)) Tree().Expand(i, TVE_EXPAND);
  }
  int Count(const char* text) {
    int n = 0;
    for (HTREEITEM i = Tree().GetRootItem(); i; i = view->GetNextTreeItem(i))
      if (Tree().GetItemText(i) == text) ++n;
    return n;
  }
  HTREEITEM Find(const char* text) { return view->FindItem(text, TRUE, TRUE, TRUE, Tree().GetRootItem()); }
  // Screen point in the middle of an item's label.
  POINT LabelPoint(HTREEITEM item) const {
    CRect r;
    Tree().GetItemRect(item, &r, TRUE);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(view->m_hWnd, &p);
    return p;
  }
};

int Shot(const char* dir) {
  int failures = 0;
  {
    TreeHost empty;
    if (!empty.Make(false, 240, 120)) return 1;
    if (!Save(empty.frame, std::string(dir) + "/device-tree-empty.png")) ++failures;
  }
  TreeHost host;
  if (!host.Make(true)) return 1;
  host.ExpandAll();
  SetFocus(host.view->m_hWnd);
  host.Tree().SelectItem(host.Find("LOGO____BMP_"));
  host.Tree().EnsureVisible(host.Tree().GetRootItem());
  if (!Save(host.frame, std::string(dir) + "/device-tree-items.png")) ++failures;
  // A file's label open for renaming (the caret hidden: it blinks).
  CWnd* edit = host.Tree().EditLabel(host.Find("ARIAL12_FNT_"));
  if (!edit) {
    std::fprintf(stderr, "the label did not open\n");
    ++failures;
  } else {
    ::SetWindowText(edit->m_hWnd, "ARIAL14_FNT_");
    ::SendMessage(edit->m_hWnd, EM_SETSEL, 0, -1);
    HideCaret(edit->m_hWnd);
    if (!Save(host.frame, std::string(dir) + "/device-tree-rename.png")) ++failures;
    ::SendMessage(edit->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
  }
  return failures ? 1 : 0;
}

// Real input through the host's own loop; clicks send press and release
// together: the tree watches a pressed button for a drag in a loop of its
// own, which this thread could not leave to send the release later.
struct XTest : CXTestInput {
  XTest() : CXTestInput(Pump([](int milliseconds) { RunFor(milliseconds); })) {}
  void Click(POINT p) { Tap(p); }
};

constexpr unsigned long kReturn = 0xFF0D, kEscape = 0xFF1B, kDown = 0xFF54;

int Input(const char* path) {
  XTest x;
  if (!x.Load()) {
    std::fprintf(stderr, "no X display with the test extension: skipped\n");
    return 77;
  }
  ScriptedMessageBox boxes;
  TreeHost host;
  if (!host.Make(true)) return 1;
  host.ExpandAll();
  RunFor(300);
  int failures = 0;
  auto check = [&](const std::function<bool()>& ok, const char* what) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ok() && std::chrono::steady_clock::now() < end) RunFor(20);
    if (!ok()) {
      std::fprintf(stderr, "FAILED: %s (the selection: kind %d, \"%s\", board %d)\n", what,
                   host.doc.GetSelection()->GetKind(), host.doc.GetSelection()->GetNameString().GetString(),
                   host.doc.GetSelection()->GetBoard());
      ++failures;
    } else {
      std::printf("ok: %s\n", what);
    }
  };
  const CSelObj* selection = host.doc.GetSelection();
  auto selected = [&](int kind, const char* name, int board) {
    return selection->GetKind() == kind && selection->GetNameString() == name && selection->GetBoard() == board;
  };

  check([&] { return selection->GetKind() == kSelDevice && selection->m_nDeviceCode == 207; },
        "the first device is the selection at the start");
  x.Click(host.LabelPoint(host.Find("LOGO____BMP_")));
  check([&] { return GetFocus() == host.view->m_hWnd; }, "a click gives the tree the focus");
  check([&] { return selected(kSelFlashFile, "LOGO____BMP_", 0); }, "a click on a file selects the file");
  // The second accessory EEPROM image is the second item under the first device.
  HTREEITEM accessory = host.Tree().GetNextSiblingItem(host.Tree().GetChildItem(host.Tree().GetRootItem()));
  x.Click(host.LabelPoint(accessory));
  check([&] { return selected(0, "", 2); }, "an accessory EEPROM item selects its board");
  x.Click(host.LabelPoint(host.Find("Projector")));
  check([&] { return selected(kSelIRModel, "Projector", 0); }, "a click on a model selects the model");
  x.Key(kDown);
  check([&] { return selected(kSelIRModel, "Blind motor", 0); }, "Down selects the next model");

  // Renaming: a second click on the selected label opens it.
  const HTREEITEM font = host.Find("SETTINGSDAT_");
  x.Click(host.LabelPoint(font));
  check([&] { return selected(kSelFlashFile, "SETTINGSDAT_", 0); }, "the settings file is selected");
  RunFor(700);
  x.Click(host.LabelPoint(font));
  check([&] { return host.Tree().GetEditControl() != nullptr; }, "a second click opens the label");
  x.Type("setup2");
  x.Key(kEscape);
  check([&] { return host.Tree().GetEditControl() == nullptr; }, "Escape closes the label");
  check([&] { return host.Tree().GetItemText(font) == "SETTINGSDAT_" && boxes.Count() == 0; },
        "Escape keeps the old name and asks nothing");
  RunFor(700);
  x.Click(host.LabelPoint(font));
  check([&] { return host.Tree().GetEditControl() != nullptr; }, "the label opens again");
  boxes.Answer({IDYES, IDNO});
  x.Type("setup2");
  x.Key(kReturn);
  check([&] { return host.Tree().GetEditControl() == nullptr; }, "Enter closes the label");
  check([&] { return host.Tree().GetItemText(font) == "setup2"; }, "the item shows the new name");
  check(
      [&] {
        int index = -1;
        const CFFiles* files = host.doc.FindDevice(207, 1)->GetFlashFiles();
        return files->FindByName("setup2", &index) && !files->FindByName("SETTINGSDAT_", &index);
      },
      "the project's file has the new name");
  check([&] { return selected(kSelFlashFile, "setup2", 0); }, "the renamed file is the selection");
  check([&] { return host.Count("setup2") == 1; }, "no second item shows it");
  if (!Save(host.frame, path)) ++failures;
  return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s shot DIR | input FILE.png\n", argv[0]);
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  int one = 1;
  if (!StartQtHost(one, argv)) return std::strcmp(argv[1], "input") == 0 ? 77 : 1;
  RegisterStandardControls();
  const int code = std::strcmp(argv[1], "shot") == 0 ? Shot(argv[2]) : Input(argv[2]);
  StopQtHost();
  return code;
}
