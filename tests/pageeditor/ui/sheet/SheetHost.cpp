// The page and widget property sheet in a small host.
//   pageeditor_sheet_host shots FOLDER   writes a picture of every page of
//                                        the sheet for each widget kind and
//                                        form, of the Function page for each
//                                        function, and of the area-link dialog
//   pageeditor_sheet_host input          under an X display, edits a button
//                                        with real keys (XTest): mnemonics,
//                                        Tab, Ctrl+Tab, Enter; then Escape on
//                                        a second sheet; checks the record
// Exit codes: 0 passed, 1 failed, 77 skipped (no X display or no XTest).
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "pageeditor/TPPageEd.h"
#include "pageeditor/V2WidgetSupport.h"
#include "pageeditor/ui/sheet/PageSheetIds.h"
#include "pageeditor/ui/sheet/TPPageSh.h"
#include "pageeditor/ui/sheet/TPWidgAreaLink.h"
#include "platform/controls/Controls.h"
#include "platform/qt/QtHost.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"
#include "project/OptKRN.h"
#include "tests/pageeditor/ui/sheet/SheetFixture.h"
#include "tests/support/HostSupport.h"
#include "tests/support/TempDir.h"

namespace {

using namespace sheet_test;

std::string g_out;
int g_failures = 0;

std::string Slug(const CString& text) {
  std::string out;
  for (const char* p = text.GetString(); *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (std::isalnum(c))
      out += static_cast<char>(std::tolower(c));
    else if (!out.empty() && out.back() != '-')
      out += '-';
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out;
}

void Shot(HWND hwnd, const std::string& name) {
  const std::string path = g_out + "/" + name + ".png";
  if (!SaveWindowShot(hwnd, path.c_str())) ++g_failures;
}

// Pictures of every page of the sheet on object n, named after the object.
void ShootSheet(CTPPageEd& editor, int n, const char* object) {
  bool done = false;
  SetModalIdleHook([&](CWnd* d) {
    auto* sheet = dynamic_cast<CTPPageSh*>(d);
    if (!sheet || done) return;
    done = true;
    for (int i = 0; i < sheet->GetPageCount(); ++i) {
      sheet->SetActivePage(i);
      Shot(sheet->m_hWnd, std::string(object) + "-" + std::to_string(i) + "-" + Slug(sheet->GetPage(i)->GetCaption()));
    }
    d->SendMessage(WM_COMMAND, IDCANCEL, 0);
  });
  if (n == 0)
    CTPPageSh::EditPageProperties(&editor);
  else
    CTPPageSh::EditWidgetProperties(&editor, n);
  SetModalIdleHook(nullptr);
  if (!done) ++g_failures;
}

// The Function page of a version-1 button showing each function in turn.
void ShootFunctions(CTPPageEd& editor) {
  bool done = false;
  SetModalIdleHook([&](CWnd* d) {
    auto* sheet = dynamic_cast<CTPPageSh*>(d);
    if (!sheet || done) return;
    done = true;
    constexpr int kFunctionPage = 6;
    sheet->SetActivePage(kFunctionPage);
    HWND list = ::GetDlgItem(sheet->GetPage(kFunctionPage)->m_hWnd, IDC_WF_LIST);
    for (int f : {0, 3, 4, 5, 7, 9, 10}) {
      const auto count = static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0));
      for (int i = 0; i < count; ++i) {
        if (::SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0) != f) continue;
        ::SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
        ::SendMessage(::GetParent(list), WM_COMMAND, MAKEWPARAM(IDC_WF_LIST, LBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(list));
      }
      sheet->SetActivePage(kFunctionPage);
      Shot(sheet->m_hWnd, "function-" + std::to_string(f));
    }
    d->SendMessage(WM_COMMAND, IDCANCEL, 0);
  });
  CTPPageEd copy;
  copy.SetFile(&editor);
  CTPPageSh::EditWidgetProperties(&copy, kPresetButton);
  SetModalIdleHook(nullptr);
  if (!done) ++g_failures;
}

void ShootAreaLink(CTPPageEd& editor) {
  for (int disabled = 0; disabled < 2; ++disabled) {
    CTPPageEd copy;
    copy.SetFile(&editor);
    if (disabled) {
      CTPPageObALink link;
      copy.GetAreaLink(&link, kAreaLinkButton);
      link.SetBaseLinkArea(0xFFFF);
      copy.SetAreaLink(&link, kAreaLinkButton);
    }
    bool done = false;
    SetModalIdleHook([&](CWnd* d) {
      if (!dynamic_cast<CTPWidgAreaLink*>(d) || done) return;
      done = true;
      Shot(d->m_hWnd, disabled ? "arealink-disabled" : "arealink");
      d->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    CTPWidgAreaLink dialog;
    dialog.SetPageEd(&copy);
    dialog.SetObjectIndex(kAreaLinkButton);
    dialog.DoModal();
    SetModalIdleHook(nullptr);
    if (!done) ++g_failures;
  }
}

int Shots(CTPPageEd& editor) {
  const struct {
    int n;
    const char* name;
  } objects[] = {{kPage, "page"},
                 {kPresetButton, "button"},
                 {kSlider, "slider"},
                 {kText, "text"},
                 {kV2Button, "button2"},
                 {kV2Slider, "slider2"},
                 {kAreaLinkButton, "arealinkbutton"},
                 {kOneTouchButton, "onetouchbutton"}};
  for (const auto& o : objects) {
    CTPPageEd copy;
    copy.SetFile(&editor);
    ShootSheet(copy, o.n, o.name);
  }
  ShootFunctions(editor);
  ShootAreaLink(editor);
  return g_failures == 0 ? 0 : 1;
}

// ---- real input ---------------------------------------------------------------------------

constexpr unsigned long kTab = 0xFF09;
constexpr unsigned long kReturn = 0xFF0D;
constexpr unsigned long kEscape = 0xFF1B;
constexpr unsigned long kEnd = 0xFF57;
constexpr unsigned long kControl = 0xFFE3;
constexpr unsigned long kAlt = 0xFFE9;

bool Expect(bool ok, const char* what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
  if (!ok) ++g_failures;
  return ok;
}

// Runs the widget sheet on object n while a second thread types the keys
// (the sheet's modal loop keeps this thread busy); returns what it returned.
bool TypeIntoSheet(CXTestInput& x, CTPPageEd& editor, int n, const std::function<void()>& keys) {
  std::thread driver;
  bool started = false;
  SetModalIdleHook([&](CWnd* d) {
    if (started || !dynamic_cast<CTPPageSh*>(d)) return;
    started = true;
    RECT frame;
    ::GetWindowRect(d->m_hWnd, &frame);
    // A click on the sheet's empty lower left corner gives it the keyboard.
    const POINT corner{frame.left + 20, frame.bottom - 20};
    driver = std::thread([&x, corner, keys] {
      usleep(300000);
      x.Click(corner);
      usleep(300000);
      keys();
    });
  });
  const bool accepted = CTPPageSh::EditWidgetProperties(&editor, n);
  SetModalIdleHook(nullptr);
  if (driver.joinable()) driver.join();
  return accepted;
}

int Input(CTPPageEd& editor) {
  CXTestInput x(false);
  if (!x.Load()) return 77;
  auto pause = [] { usleep(250000); };
  auto key = [&](unsigned long sym, unsigned long modifier = 0) {
    x.Key(sym, modifier);
    pause();
  };
  auto type = [&](const char* text) {
    x.Type(text);
    pause();
  };
  const std::vector<BYTE> before = editor.Data();
  // General page: Alt+T to the title, End, "2"; Alt+D hides the title.
  // Ctrl+Tab to Position: Alt+X, End, "5"; Tab to Y, End, "1"; Enter is OK.
  const bool accepted = TypeIntoSheet(x, editor, kPresetButton, [&] {
    key('t', kAlt);
    key(kEnd);
    type("2");
    key('d', kAlt);
    key(kTab, kControl);
    key('x', kAlt);
    key(kEnd);
    type("5");
    key(kTab);
    key(kEnd);
    type("1");
    key(kReturn);
  });
  Expect(accepted, "Enter accepts the sheet");
  CString title;
  editor.GetText(&title, kPresetButton);
  Expect(title == "Lights2", "the title typed after Alt+T and End is stored");
  Expect((editor.GetStyle(kPresetButton) & 3u) == 3u, "Alt+D ticked Hide Title");
  CRect rect;
  editor.GetObjectRect(&rect, kPresetButton);
  Expect(rect.left == 205, "Alt+X on the Position page reached X");
  Expect(rect.top == 201, "Tab went on from X to Y");
  Expect(rect.Width() == 80 && rect.Height() == 30, "the size stayed");
  Expect(editor.Data() != before, "the page changed");

  // Escape cancels: what was typed stays out of the page.
  const std::vector<BYTE> kept = editor.Data();
  const bool cancelled = !TypeIntoSheet(x, editor, kText, [&] {
    key('t', kAlt);
    key(kEnd);
    type("9");
    key(kEscape);
  });
  Expect(cancelled, "Escape cancels the sheet");
  Expect(editor.Data() == kept, "Escape leaves the page as it was");
  return g_failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s shots FOLDER | input\n", argv[0]);
    return 2;
  }
  const std::string mode = argv[1];
  if (mode == "shots" && argc < 3) return 2;
  if (mode == "shots") g_out = argv[2];
  if (!StartQtHost(argc, argv)) return 1;
  RegisterStandardControls();
  int result = 0;
  {
    TempDir dir;
    RegSetStoreFolder(dir.Path());
    CProfile profile;
    profile.SetRegistryKey("Orvelion");
    profile.SetProfileName("Kestrune");
    AfxSetProfile(&profile);
    COptKRN options;
    SetAppOptions(&options);
    SetV2WidgetSupportCheck([](const CDeviceInfo&) { return true; });
    PanelProject project;
    CPanelProjectScope scope(&project);
    CTPPageEd editor;
    editor.SetFile(FillProject(project));
    result = mode == "shots" ? Shots(editor) : mode == "input" ? Input(editor) : 2;
    SetV2WidgetSupportCheck({});
    SetAppOptions(nullptr);
    AfxSetProfile(nullptr);
    RegSetStoreFolder(nullptr);
  }
  StopQtHost();
  return result;
}
