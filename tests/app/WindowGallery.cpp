// Every dialog, property sheet and property page of the program, each page
// of each sheet and the widget sheet's Function page with each function,
// opened one after the other in one run under an X display. For each, the
// picture the X server shows of the window (read back from the server) is
// compared with the window as the program drew it (its surfaces composed
// offscreen, the way the window core stacks and clips them).
//   app_window_gallery DATA_FOLDER [PICTURE_FOLDER]
// Prints "same NAME" or "DIFFERS NAME" for each window and at the end how
// many windows were compared. With a picture folder, the X server's picture
// of each window is written there; for a window that differs, both
// pictures are written beside the data. Exit codes: 0 all the same, 1 a
// window differs or did not show, 77 no X display.
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QImage>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/PresetsDlg.h"
#include "app/dialogs/AboutDlg.h"
#include "app/dialogs/HotKeyHost.h"
#include "app/dialogs/ListSearchDlg.h"
#include "app/dialogs/OptSh.h"
#include "app/dialogs/SplashWnd.h"
#include "app/dialogs/TPNew.h"
#include "app/dialogs/TPUserButtonPropSh.h"
#include "app/dialogs/VersionInfo.h"
#include "devicecfg/PassFilter.h"
#include "devicecfg/ui/DeviceToolIds.h"
#include "devicecfg/ui/Dim.h"
#include "devicecfg/ui/DimSetSh.h"
#include "devicecfg/ui/PassFiltSh.h"
#include "devicecfg/ui/PassFilterSetDlg.h"
#include "devicecfg/ui/SerialNumberDlg.h"
#include "devicecfg/ui/TranslateSettingsSh.h"
#include "devicecfg/ui/UpdateFWDlg.h"
#include "devicecfg/ui/UpdateFWPSh.h"
#include "mainwindow/PageEditGrid.h"
#include "mainwindow/pcfile/PCFileExport.h"
#include "pageeditor/PanelResources.h"
#include "pageeditor/TPPageEd.h"
#include "pageeditor/V2WidgetSupport.h"
#include "pageeditor/ui/TPLCDFontSh.h"
#include "pageeditor/ui/sheet/PageSheetIds.h"
#include "pageeditor/ui/sheet/TPPageSh.h"
#include "pageeditor/ui/sheet/TPWidgAreaLink.h"
#include "panelcontent/dmx/DMXIndexData.h"
#include "panelcontent/dmx/ui/DMXDialogIds.h"
#include "panelcontent/dmx/ui/TPDMXDimNewDataFile.h"
#include "panelcontent/dmx/ui/TPDMXScnSh.h"
#include "panelcontent/ir/TPDIRFileInfo.h"
#include "panelcontent/ir/TPDIROperation.h"
#include "panelcontent/ir/ui/IRDialogIds.h"
#include "panelcontent/ir/ui/TPDIRLrnOpDlg.h"
#include "panelcontent/ir/ui/TPDIRPlayIRCodeDlg.h"
#include "panelcontent/ir/ui/TPDIRTestModelDlg.h"
#include "panelcontent/lcd/ui/TPGeneral.h"
#include "panelcontent/lcd/ui/TPLCDSh.h"
#include "panelcontent/names/ProjectFiles.h"
#include "platform/base/MessageBox.h"
#include "platform/controls/Controls.h"
#include "platform/controls/ToolbarCustomize.h"
#include "platform/framework/Dialog.h"
#include "platform/framework/FrameworkIds.h"
#include "platform/framework/MessageBoxDialog.h"
#include "platform/framework/FrameWnd.h"
#include "platform/framework/Print.h"
#include "platform/framework/PrintPreview.h"
#include "platform/framework/PrintSetup.h"
#include "platform/framework/View.h"
#include "platform/framework/WinApp.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemTables.h"
#include "platform/qt/QtHost.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"
#include "project/DeviceData.h"
#include "project/OptKRN.h"
#include "project/SelObj.h"
#include "project/document/KestruneDoc.h"
#include "tests/devicecfg/SrecTool.h"
#include "tests/devicecfg/ui/DimTestSupport.h"
#include "tests/pageeditor/ui/sheet/SheetFixture.h"
#include "tests/panelcontent/ir/IRDeviceTestSupport.h"
#include "tests/panelcontent/ir/MemoryProject.h"
#include "tests/panelcontent/lcd/ui/LCDTestProject.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempDir.h"
#include "uitoolkit/controls/ColorDialog.h"
#include "uitoolkit/controls/ShortcutTable.h"
#include "uitoolkit/core/GlobalData.h"

namespace {

std::string g_data;
std::string g_pictures;
int g_compared = 0;
std::vector<std::string> g_problems;

// ---- comparing -----------------------------------------------------------------------------

void Settle() {
  MSG m;
  for (int round = 0; round < 3; ++round) {
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) continue;
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

// The window's pixels as the X server has them (null while it is not on the
// screen). Asked on Qt's own connection, so that everything Qt has sent
// before is on the screen first.
QImage Grab(QWidget* w) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !w || !w->isVisible()) return {};
  xcb_connection_t* c = x11->connection();
  const int width = w->width(), height = w->height();
  xcb_generic_error_t* error = nullptr;
  const xcb_get_image_cookie_t cookie =
      xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_drawable_t>(w->winId()), 0, 0,
                    static_cast<uint16_t>(width), static_cast<uint16_t>(height), ~0u);
  xcb_get_image_reply_t* reply = xcb_get_image_reply(c, cookie, &error);
  std::free(error);
  if (!reply) return {};
  QImage out;
  const int length = xcb_get_image_data_length(reply);
  if (reply->depth >= 24 && length >= width * height * 4) {
    out = QImage(width, height, QImage::Format_RGB32);
    const uint8_t* data = xcb_get_image_data(reply);
    for (int y = 0; y < height; ++y) std::memcpy(out.scanLine(y), data + static_cast<size_t>(y) * width * 4, width * 4);
  }
  std::free(reply);
  return out;
}

int Differing(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return -1;
  int n = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* p = reinterpret_cast<const unsigned*>(a.constScanLine(y));
    const auto* q = reinterpret_cast<const unsigned*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x)
      if ((p[x] & 0xFFFFFFu) != (q[x] & 0xFFFFFFu)) ++n;
  }
  return n;
}

std::string Slug(const std::string& name) {
  std::string out;
  for (char c : name) out += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '-';
  return out;
}

// Compares the window on the screen with what the program drew. A window
// that has just been shown or changed may not have reached the screen yet:
// the two are read again for a while before they are called different.
void Compare(HWND hwnd, const std::string& name) {
  ++g_compared;
  QWidget* w = WidgetOfWindow(hwnd);
  if (!w || !w->isWindow()) {
    std::printf("DIFFERS %s: not a window on the screen\n", name.c_str());
    g_problems.push_back(name);
    return;
  }
  QImage shown, drawn;
  int differing = -1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  do {
    Settle();
    drawn = ComposeWindow(hwnd);
    shown = Grab(w);
    differing = shown.isNull() ? -1 : Differing(shown, drawn);
    if (differing == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < end);
  // The title the window manager shows, and the width it has for it.
  if ((::GetWindowLong(hwnd, GWL_STYLE) & WS_CAPTION) == WS_CAPTION)
    std::printf("title %d|%s|%s\n", w->width(), GetWindowTextString(hwnd).GetString(), name.c_str());
  const std::string slug = Slug(name);
  if (!g_pictures.empty() && !shown.isNull()) shown.save(QString::fromStdString(g_pictures + "/" + slug + ".png"));
  if (differing == 0) {
    std::printf("same %s\n", name.c_str());
    return;
  }
  g_problems.push_back(name);
  if (shown.isNull()) {
    std::printf("DIFFERS %s: the X server gave no picture\n", name.c_str());
  } else if (differing < 0) {
    std::printf("DIFFERS %s: %dx%d on the screen, %dx%d drawn\n", name.c_str(), shown.width(), shown.height(),
                drawn.width(), drawn.height());
  } else {
    std::printf("DIFFERS %s: %d pixels\n", name.c_str(), differing);
  }
  drawn.save(QString::fromStdString(g_data + "/differs-" + slug + "-drawn.png"));
  if (!shown.isNull()) shown.save(QString::fromStdString(g_data + "/differs-" + slug + "-screen.png"));
}

void NotShown(const std::string& what) {
  std::printf("DIFFERS %s: did not show\n", what.c_str());
  g_problems.push_back(what);
}

// Runs `show` on the first modal window of type T that comes up (each once),
// then cancels it.
template <typename T>
class OnModal {
 public:
  explicit OnModal(std::function<void(T*)> show) : m_show(std::move(show)) {
    SetModalIdleHook([this](CWnd* w) {
      auto* t = dynamic_cast<T*>(w);
      if (!t || m_done) return;
      m_done = true;
      m_show(t);
      t->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
  }
  ~OnModal() { SetModalIdleHook(nullptr); }
  OnModal(const OnModal&) = delete;
  OnModal& operator=(const OnModal&) = delete;
  bool Done() const { return m_done; }

 private:
  std::function<void(T*)> m_show;
  bool m_done = false;
};

// A resizable window maximised as the window manager does it: the control
// given keeps its distance to the window's right and bottom edges, and the
// window on the screen is still what the program drew. It is restored after.
void CompareMaximised(HWND hwnd, const std::string& name, int follower) {
  QWidget* w = WidgetOfWindow(hwnd);
  HWND control = ::GetDlgItem(hwnd, follower);
  RECT before{}, controlBefore{};
  ::GetWindowRect(hwnd, &before);
  ::GetWindowRect(control, &controlBefore);
  const std::string what = name + " (maximised)";
  if (!w || !control) {
    NotShown(what);
    return;
  }
  auto zoomedTo = [&](bool zoomed) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
      Settle();
      RECT now{};
      ::GetWindowRect(hwnd, &now);
      const bool sized = (now.right - now.left) == w->width() && (now.bottom - now.top) == w->height();
      if (sized && (IsZoomed(hwnd) != FALSE) == zoomed && (!zoomed || now.right - now.left > before.right - before.left))
        return true;
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  };
  w->setWindowState(Qt::WindowMaximized);
  if (!zoomedTo(true)) {
    std::printf("DIFFERS %s: the window manager's maximise did not reach the window\n", what.c_str());
    g_problems.push_back(what);
    return;
  }
  RECT after{}, controlAfter{};
  ::GetWindowRect(hwnd, &after);
  ::GetWindowRect(control, &controlAfter);
  if (after.right - controlAfter.right != before.right - controlBefore.right ||
      after.bottom - controlAfter.bottom != before.bottom - controlBefore.bottom) {
    std::printf("DIFFERS %s: its controls did not follow\n", what.c_str());
    g_problems.push_back(what);
  }
  Compare(hwnd, what);
  w->setWindowState(Qt::WindowNoState);
  zoomedTo(false);
}

// Every page of a sheet, named "NAME: page caption".
void ComparePages(CPropertySheet* sheet, const std::string& name) {
  for (int i = 0; i < sheet->GetPageCount(); ++i) {
    sheet->SetActivePage(i);
    Compare(sheet->m_hWnd, name + ": " + sheet->GetPage(i)->GetCaption().GetString());
  }
}

void Click(HWND page, int id) { ::SendMessage(::GetDlgItem(page, id), BM_CLICK, 0, 0); }

// A profile of its own for a part of the run.
class Profile {
 public:
  Profile() {
    RegSetStoreFolder(m_dir.Path());
    profile.SetRegistryKey("Orvelion");
    profile.SetProfileName("Kestrune");
    AfxSetProfile(&profile);
  }
  ~Profile() {
    AfxSetProfile(nullptr);
    RegSetStoreFolder(nullptr);
  }
  Profile(const Profile&) = delete;
  Profile& operator=(const Profile&) = delete;
  CProfile profile;

 private:
  TempDir m_dir;
};

// ---- the application's dialogs ---------------------------------------------------------------

class NoOptionsHost : public IOptionsHost {
 public:
  void ApplyTransferSettings() override {}
  bool SetSerialPort(int, int) override { return true; }
  void ApplyPacketLog(bool, const CString&) override {}
  void InvalidateMainWindow() override {}
};

void ApplicationDialogs() {
  Profile p;
  p.profile.WriteProfileInt("Options", "TBA", 0x12);
  p.profile.WriteProfileInt("Options", "Connection", 2);
  p.profile.WriteProfileInt("Options", "LogToFile", 1);
  {
    AddVersionResource(1, 1, 0, 67);
    RegisterAboutResources();
    OnModal<CAboutDlg> on([](CAboutDlg* d) { Compare(d->m_hWnd, "About"); });
    CAboutDlg about;
    about.DoModal();
    if (!on.Done()) NotShown("About");
  }
  {
    RegisterHotKeyStrings();
    RegisterOptionsResources();
    CMainWindowHotKeyHost hotKeyHost;
    COptKRN::SetHotKeyHost(&hotKeyHost);
    COptKRN options;
    options.Load();
    NoOptionsHost host;
    OnModal<CPropertySheet> on([](CPropertySheet* s) { ComparePages(s, "Options"); });
    ShowOptionsSheet(options, &host);
    COptKRN::SetHotKeyHost(nullptr);
    if (!on.Done()) NotShown("Options");
  }
  RegisterListSearchResources();
  struct SearchCase {
    int flags;
    const char* name;
    const char* caption;  // null: the template's
  };
  for (const SearchCase& c :
       {SearchCase{8, "Search-List devices", nullptr},
        SearchCase{2 | 1 | 16, "Search-List devices (one device)", nullptr},
        SearchCase{2 | 4 | 8 | 16, "Read EEPROM Image from Device", "Read EEPROM Image from Device"},
        SearchCase{2 | 4 | 8 | 16, "Write EEPROM Image to Device", "Write EEPROM Image to Device"}}) {
    OnModal<CListSearchDlg> on([&c](CListSearchDlg* d) { Compare(d->m_hWnd, c.name); });
    CListSearchDlg dialog;
    dialog.SetDevice(207, 3);
    dialog.SetFlags(c.flags);
    if (c.caption) dialog.SetCaption(c.caption);
    dialog.DoModal();
    if (!on.Done()) NotShown(c.name);
  }
  {
    RegisterUserButtonResources();
    CTPUserButton button;
    CTPUserButtonPropSh sheet(&button, nullptr);
    OnModal<CPropertySheet> on([](CPropertySheet* s) { ComparePages(s, "User button"); });
    sheet.DoModal();
    if (!on.Done()) NotShown("User button");
  }
  {
    RegisterNewItemResources();
    OnModal<CTPNew> on([](CTPNew* d) { Compare(d->m_hWnd, "New"); });
    CTPNew dialog;
    dialog.SetDevice(207, 2);
    dialog.DoModal();
    if (!on.Done()) NotShown("New");
  }
  {
    RegisterPresetsResources();
    OnModal<CPanelCfg> on([](CPanelCfg* d) { Compare(d->m_hWnd, "Presets"); });
    CPanelCfg dialog;
    dialog.DoModal();
    if (!on.Done()) NotShown("Presets");
  }
  {
    RegisterSplashResources();
    CSplashWnd::SetEnabled(true);
    CSplashWnd::ShowAtStartup(nullptr);
    if (CSplashWnd* splash = CSplashWnd::Current()) {
      Compare(splash->m_hWnd, "Splash");
      splash->DestroyWindow();
    } else {
      NotShown("Splash");
    }
  }
}

// The program's message boxes: its own dialog, in each of its forms.
void MessageBoxes() {
  IMessageBoxService* previous = GetMessageBoxService();
  InstallDialogMessageBoxes();
  const struct {
    UINT type;
    const char* text;
    const char* name;
  } boxes[] = {
      {MB_OK | MB_ICONEXCLAMATION, "Could not open COM1.\nThe port is in use.", "Message box (warning)"},
      {MB_YESNOCANCEL | MB_ICONQUESTION, "Save changes to Untitled?", "Message box (question)"},
      {MB_OK | MB_ICONINFORMATION, "The firmware update has finished.", "Message box (information)"},
      {MB_RETRYCANCEL | MB_ICONHAND, "The device did not answer.", "Message box (error)"},
  };
  for (const auto& b : boxes) {
    bool shown = false;
    SetModalIdleHook([&](CWnd* d) {
      if (shown) return;
      shown = true;
      Compare(d->m_hWnd, b.name);
      d->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    MessageBox(nullptr, b.text, "Kestrune", b.type);
    SetModalIdleHook(nullptr);
    if (!shown) NotShown(b.name);
  }
  SetMessageBoxService(previous);
}

// ---- the page editor ---------------------------------------------------------------------------

void PageEditor() {
  using namespace sheet_test;
  Profile p;
  COptKRN options;
  SetAppOptions(&options);
  SetV2WidgetSupportCheck([](const CDeviceInfo&) { return true; });
  AddPanelResources();
  {
    PanelProject project;
    CPanelProjectScope scope(&project);
    CTPPageEd editor;
    editor.SetFile(FillProject(project));
    const struct {
      int n;
      const char* name;
    } objects[] = {{kPage, "Page sheet"},
                   {kPresetButton, "Widget sheet (button)"},
                   {kSlider, "Widget sheet (slider)"},
                   {kText, "Widget sheet (text)"},
                   {kV2Button, "Widget sheet (version 2 button)"},
                   {kV2Slider, "Widget sheet (version 2 slider)"},
                   {kAreaLinkButton, "Widget sheet (area link)"},
                   {kOneTouchButton, "Widget sheet (one touch)"}};
    for (const auto& o : objects) {
      CTPPageEd copy;
      copy.SetFile(&editor);
      OnModal<CTPPageSh> on([&o](CTPPageSh* s) { ComparePages(s, o.name); });
      if (o.n == kPage)
        CTPPageSh::EditPageProperties(&copy);
      else
        CTPPageSh::EditWidgetProperties(&copy, o.n);
      if (!on.Done()) NotShown(o.name);
    }
    // The Function page with each function of a button's list chosen.
    {
      CTPPageEd copy;
      copy.SetFile(&editor);
      OnModal<CTPPageSh> on([](CTPPageSh* s) {
        constexpr int kFunctionPage = 6;
        s->SetActivePage(kFunctionPage);
        HWND page = s->GetPage(kFunctionPage)->m_hWnd;
        HWND list = ::GetDlgItem(page, IDC_WF_LIST);
        const auto count = static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
          ::SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
          ::SendMessage(page, WM_COMMAND, MAKEWPARAM(IDC_WF_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
          char text[64] = {};
          ::SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
          Compare(s->m_hWnd, std::string("Function page: ") + text);
        }
      });
      CTPPageSh::EditWidgetProperties(&copy, kPresetButton);
      if (!on.Done()) NotShown("Function page");
    }
    for (int disabled = 0; disabled < 2; ++disabled) {
      CTPPageEd copy;
      copy.SetFile(&editor);
      if (disabled) {
        CTPPageObALink link;
        copy.GetAreaLink(&link, kAreaLinkButton);
        link.SetBaseLinkArea(0xFFFF);
        copy.SetAreaLink(&link, kAreaLinkButton);
      }
      const char* name = disabled ? "Area link (disabled)" : "Area link";
      OnModal<CTPWidgAreaLink> on([name](CTPWidgAreaLink* d) { Compare(d->m_hWnd, name); });
      CTPWidgAreaLink dialog;
      dialog.SetPageEd(&copy);
      dialog.SetObjectIndex(kAreaLinkButton);
      dialog.DoModal();
      if (!on.Done()) NotShown(name);
    }
    {
      OnModal<CTPLCDFontSh> on([](CTPLCDFontSh* s) { ComparePages(s, "Font Management"); });
      CTPLCDFontSh sheet("Font Management");
      sheet.SetDevice(kCode, kBox);
      sheet.DoModal();
      if (!on.Done()) NotShown("Font Management");
    }
  }
  SetV2WidgetSupportCheck({});
  SetAppOptions(nullptr);
}

// ---- the panel's content ---------------------------------------------------------------------

void LcdSettings() {
  lcd_test::PanelProject project;
  CPanelProjectScope scope(&project);
  int n = 0;
  const char* titles[] = {"Lounge", "Kitchen", "Garden lights", "Scenes"};
  for (int page : {1, 2, 12, 40}) {
    char name[16];
    std::snprintf(name, sizeof name, "PAGE%04dPAG_", page);
    project.AddPage(207, 4, name, titles[n++]);
  }
  auto image = lcd_test::Image(lcd_test::PanelImage());
  {
    OnModal<CTPLCDSh> on([](CTPLCDSh* s) { ComparePages(s, "LCD settings"); });
    CTPLCDSet::EditImage(image.get());
    if (!on.Done()) NotShown("LCD settings");
  }
}

void DmxEditors() {
  Profile p;
  COptKRN options;
  SetAppOptions(&options);
  constexpr int kCode = 207, kBox = 3;
  CMemoryProjectFiles project;
  project.AddDevice(kCode, kBox);
  project.AddDevice(kCode, 9);
  CProjectFilesScope scope(&project);
  CTPDMXIndexData::CreateSceneIndex(kCode, kBox);
  {
    CTPDMXIndexData data;
    data.Load(kCode, kBox);
    const char* names[] = {"House lights", "Stage wash", "Interval"};
    for (int i = 0; i < 3; ++i) {
      auto* scene = new CTPDMXScene;
      scene->SetNumber(i + 1);
      scene->SetArea(1);
      scene->SetPreset(i + 1);
      scene->SetName(names[i]);
      for (int c = 1; c <= 8; ++c) scene->SetLevel(c, (c * 37 + i * 11) % 256);
      data.AddScene(scene);
    }
    data.WriteSceneIndex();
  }
  COptKRN::SetDMXLastSceneTab(0);
  COptKRN::SetDMXLastActiveScnNum(2);
  auto command = [](CWnd* w, UINT id) { w->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); };
  // The scene sheet's pages, then from its Edit page the new-scene wizard,
  // the range and copy dialogs, and from its channel page the capture dialog.
  std::vector<std::function<void(CWnd*)>> steps = {
      [&](CWnd* w) {
        auto* sheet = dynamic_cast<CTPDMXScnSh*>(w);
        ComparePages(sheet, "DMX scenes");
        sheet->SetActivePage(1);
        command(sheet->GetPage(1), IDC_DMX_NEWSCENE);
      },
      [&](CWnd* w) {
        Compare(w->m_hWnd, "New DMX scene (step 1)");
        command(w, ID_WIZNEXT);
        Compare(w->m_hWnd, "New DMX scene (step 2)");
        command(w, IDCANCEL);
      },
      [&](CWnd* w) { command(dynamic_cast<CTPDMXScnSh*>(w)->GetPage(1), IDC_DMX_MAKEUP); },
      [&](CWnd* w) {
        Compare(w->m_hWnd, "DMX scene range");
        command(w, IDCANCEL);
      },
      [&](CWnd* w) { command(dynamic_cast<CTPDMXScnSh*>(w)->GetPage(1), IDC_DMX_COPY); },
      [&](CWnd* w) {
        Compare(w->m_hWnd, "Copy DMX scene");
        command(w, IDCANCEL);
      },
      [&](CWnd* w) {
        auto* sheet = dynamic_cast<CTPDMXScnSh*>(w);
        sheet->SetActivePage(2);
        command(sheet->GetPage(2), IDC_DMX_CAPTURE);
      },
      [&](CWnd* w) {
        Compare(w->m_hWnd, "DMX capture");
        command(w, IDCANCEL);
      },
      [&](CWnd* w) { command(w, IDCANCEL); },
      [&](CWnd* w) {
        Compare(w->m_hWnd, "New dimmer data file");
        command(w, IDCANCEL);
      },
  };
  size_t next = 0;
  SetModalIdleHook([&](CWnd* w) {
    if (next < steps.size()) steps[next++](w);
  });
  CTPDMXSceneSet set;
  set.EditScenes(kCode, kBox, nullptr);
  NewDimmerDataFile(kCode, 9, nullptr);
  SetModalIdleHook(nullptr);
  if (next < steps.size()) NotShown("DMX dialogs after step " + std::to_string(next));
  SetAppOptions(nullptr);
}

void IrDialogs() {
  ir_test::TestLink link;
  link.device = &link.network.AddIR(9);
  MemoryProject project;
  CDeviceInfo info;
  info.m_nDeviceCode = 172;
  info.m_nBox = 9;
  CTPDIRFileInfo database;
  database.CreateFiles(info);
  CTPDIRModel* model = database.AddModel("Lounge TV", "");
  for (const char* name : {"Power", "Volume Up", "Volume Down"}) {
    CTPDIROperation* op = database.AddOperation(model, name);
    const BYTE code[] = {0x00, 0x00, 0x00, 0x6D, 0x00, 0x01, 0x00, 0x18};
    op->SetCodeBytes(code, sizeof code);
  }
  for (const char* name : {"Lounge TV", "Projector", "Amplifier"}) database.AddComponent(name);
  auto show = [](CDialog& d, const char* name) {
    ::ShowWindow(d.m_hWnd, SW_SHOW);
    Compare(d.m_hWnd, name);
  };
  CTPDIRLrnOpDlg learn(172, 9, &database, model);
  learn.SetRunInPlace(true);
  if (learn.Create(IDD_TPDIR_LEARN, nullptr)) {
    show(learn, "Learn IR code");
    learn.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_IR_READ, BN_CLICKED), 0);
    show(learn, "Learn IR code (learnt)");
    learn.DestroyWindow();
  } else {
    NotShown("Learn IR code");
  }
  CTPDIRPlayIRCodeDlg play(172, 9, &database);
  if (play.Create(IDD_TPDIR_PLAY, nullptr)) {
    show(play, "Play IR code");
    play.DestroyWindow();
  } else {
    NotShown("Play IR code");
  }
  CTPDIRTestModelDlg test(172, 9, &database, model);
  if (test.Create(IDD_TPDIR_TEST, nullptr)) {
    show(test, "Test IR model");
    test.DestroyWindow();
  } else {
    NotShown("Test IR model");
  }
}

// ---- device configuration ----------------------------------------------------------------------

void DeviceTools() {
  Profile p;
  p.profile.WriteProfileInt("Options", "D2Features", 1);
  COptKRN options;
  options.Load();
  SetAppOptions(&options);
  std::vector<BYTE> firmware(300);
  for (size_t i = 0; i < firmware.size(); ++i) firmware[i] = static_cast<BYTE>(i * 13);
  const BYTE head[] = {'B', 2, 177, 0x03, 0x05};
  std::copy(std::begin(head), std::end(head), firmware.begin());
  firmware[23] = 12;
  const std::string s19 = g_data + "/sensor.s19";
  WriteS1Records(s19, firmware);
  COptKRN::SetLastFirmwareFile(s19.c_str(), 177, 0, 0);
  COpt::SetLastFWFile(s19.c_str(), 177, 0);
  {
    OnModal<CUpdateFWDlg> on([](CUpdateFWDlg* d) { Compare(d->m_hWnd, "Firmware update"); });
    CUpdateFWDlg dialog;
    CDeviceInfo target;
    target.m_nDeviceCode = 177;
    target.m_nBox = 12;
    dialog.SetDeviceInfo(&target);
    dialog.DoModal();
    if (!on.Done()) NotShown("Firmware update");
  }
  {
    OnModal<CUpdateFWPSh> on([](CUpdateFWPSh* s) { ComparePages(s, "Firmware update of a range"); });
    CUpdateFWPSh sheet("FW Update");
    sheet.m_file.SetText(s19.c_str(), static_cast<int>(s19.size()));
    sheet.SetReportFile((g_data + "/report.txt").c_str());
    sheet.DoModal();
    if (!on.Done()) NotShown("Firmware update of a range");
  }
  CKestruneDoc doc;
  auto* bridge = new CDeviceData;
  bridge->SetDevice(243, 5, 1);
  bridge->SetName("Bridge North", 12);
  doc.Devices().Add(bridge);
  auto* image = new CFFile;
  image->SetName("readee");
  image->SetDevice(243, 5);
  std::vector<BYTE> ee(128, 0);
  const BYTE port1[16] = {3, 0x0B, 7, 20, 0x01, 0xF4, 0x00, 0x01, 0x02, 0x00, 9, 25, 30, 35, 40, 0x90};
  std::copy(std::begin(port1), std::end(port1), ee.begin() + 64);
  image->SetData(ee.data(), static_cast<DWORD>(ee.size()));
  bridge->AddEepromFile(image);
  CSelObj sel;
  sel.SetDevice(243, 5);
  sel.SetKind(kSelDevice);
  {
    OnModal<CPassFiltSh> on([](CPassFiltSh* s) { ComparePages(s, "Bridge filters"); });
    CPassFilterSet::EditSettings(&doc, &sel);
    if (!on.Done()) NotShown("Bridge filters");
  }
  CPassFilterDef().WriteDefaultFiles(g_data.c_str());
  p.profile.WriteProfileString("FilterSet", "File1", (g_data + "/" + kDefaultFilterFiles[0].name).c_str());
  {
    OnModal<CPassFilterSetDlg> on([](CPassFilterSetDlg* d) {
      Compare(d->m_hWnd, "Temporary port filter");
      Click(d->m_hWnd, IDC_TPF_LISTED);
      Compare(d->m_hWnd, "Temporary port filter (listed)");
    });
    CPassFilterSetDlg dialog(&doc);
    dialog.SetDevice(243, 5);
    dialog.DoModal();
    if (!on.Done()) NotShown("Temporary port filter");
  }
  {
    OnModal<CTranslateSettingsSh> on([](CTranslateSettingsSh* s) { ComparePages(s, "Translation settings"); });
    CTranslateSettingsSet::EditSettings(&doc, &sel);
    if (!on.Done()) NotShown("Translation settings");
  }
  {
    // The longest title it has: the panel's name with a three-digit box.
    CSelObj far;
    far.SetDevice(243, 999);
    far.SetKind(kSelDevice);
    OnModal<CTranslateSettingsSh> on(
        [](CTranslateSettingsSh* s) { ComparePages(s, "Translation settings (box 999)"); });
    CTranslateSettingsSet::EditSettings(&doc, &far);
    if (!on.Done()) NotShown("Translation settings (box 999)");
  }
  SetAppOptions(nullptr);
}

// The device settings sheet of each kind for each kind of device, on a
// simulated network; each page as it shows at first.
void DeviceSettings() {
  ScriptedMessageBox boxes;
  dim_test::Network net(100);
  net.AddDimmer(72, 3, 12);
  net.AddDimmer(207, 9, 0).SetStatus(2, 0, 0, 1);
  net.AddDimmer(192, 2, 0);
  net.AddDimmer(165, 1, 0);
  net.AddDimmer(172, 4, 0);
  // The longest device name, with a three-digit box: the longest titles.
  net.AddDimmer(231, 999, 12);
  if (!net.Open()) {
    NotShown("Device settings (no simulated network)");
    return;
  }
  CKestruneDoc doc;
  dim_test::AddProjectDevice(doc, 72, 3);
  dim_test::AddProjectDevice(doc, 192, 2);
  dim_test::AddProjectDevice(doc, 165, 1);
  dim_test::AddProjectDevice(doc, 231, 999);
  std::vector<BYTE> panel(300, 0);
  panel[96] = 113;
  panel[97] = 80;
  panel[117] = 12;
  dim_test::AddProjectDevice(doc, 207, 9, panel);
  dim_test::AddProjectDevice(doc, 172, 4, std::vector<BYTE>(256, 0));
  CSelObj selection;
  selection.SetDevice(207, 9);
  selection.SetKind(kSelEeprom);
  selection.SetName("readee");
  doc.SetSelection(&selection);
  CDim dim(&doc);
  const char* kinds[] = {"levels", "settings", "network and electrical", "diagnostics"};
  for (int code : {72, 207, 192, 165, 172, 231}) {
    const int box = code == 72    ? 3
                    : code == 207 ? 9
                    : code == 192 ? 2
                    : code == 165 ? 1
                    : code == 172 ? 4
                                  : 999;
    for (int kind = CDim::kLevels; kind <= CDim::kDiagnostics; ++kind) {
      const std::string name = "Device " + std::to_string(code) + " " + kinds[kind];
      bool shown = false;
      SetModalIdleHook([&](CWnd* d) {
        if (d != dim.GetSheet() || shown) return;
        shown = true;
        ComparePages(dim.GetSheet(), name);
        d->SendMessage(WM_COMMAND, IDCANCEL, 0);
      });
      dim.ShowSettings(code, box, kind);
      SetModalIdleHook(nullptr);
      net.inbox.Deliver(nullptr);
    }
  }
  {
    CSerialNumberDlg dialog;
    dialog.SetDevice(72, 3);
    OnModal<CSerialNumberDlg> on([](CSerialNumberDlg* d) { Compare(d->m_hWnd, "Device model settings"); });
    dialog.DoModal();
    if (!on.Done()) NotShown("Device model settings");
  }
}

// ---- the toolkit, the main window's dialogs and printing --------------------------------------

LRESULT CustomizeParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) {
    auto* nm = reinterpret_cast<NMTOOLBAR*>(lParam);
    static const char* const names[] = {"New Project", "Open Project", "Save Project", "Search Network"};
    if (nm->hdr.code == TBN_GETBUTTONINFO) {
      if (nm->iItem < 0 || nm->iItem >= 4) return FALSE;
      nm->tbButton.idCommand = 100 + nm->iItem;
      nm->tbButton.iBitmap = -1;
      nm->tbButton.fsState = TBSTATE_ENABLED;
      nm->tbButton.fsStyle = TBSTYLE_BUTTON;
      std::snprintf(nm->pszText, static_cast<size_t>(nm->cchText), "%s", names[nm->iItem]);
      return TRUE;
    }
    return nm->hdr.code == TBN_QUERYINSERT || nm->hdr.code == TBN_QUERYDELETE ? TRUE : 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

void Toolkit() {
  Profile p;
  KTGlobalData();
  {
    class Frame : public CFrameWnd {
      void PostNcDestroy() override {}
    } frame;
    frame.CreateEx(0, AfxWndClassName(), "Frame", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr);
    MenuTemplate menu;
    menu.items = {MenuPopup("&File", {MenuCommand(40001, "&Open...\tCtrl+O"), MenuCommand(40003, "E&xit")})};
    AddMenuResource(MAKEINTRESOURCE(9100), menu);
    AddAcceleratorResource(MAKEINTRESOURCE(9101), {{FVIRTKEY | FCONTROL, 'O', 40001}});
    CKTShortcutTable table;
    table.SetSaveOnDestroy(FALSE);
    table.Initialize(&frame, 9100, 9101, "Keyboard shortcuts of the main window", "Gallery");
    OnModal<CPropertySheet> on([](CPropertySheet* s) {
      ComparePages(s, "Keyboard shortcuts");
      CompareMaximised(s->m_hWnd, "Keyboard shortcuts", IDCANCEL);
    });
    table.ShowShortcutSheet(&frame);
    if (!on.Done()) NotShown("Keyboard shortcuts");
    frame.DestroyWindow();
  }
  {
    OnModal<CKTColorDialog> on([](CKTColorDialog* d) { ComparePages(d, "Colours"); });
    CKTColorDialog dialog(RGB(40, 120, 200), RGB(200, 60, 40));
    dialog.DoModal();
    if (!on.Done()) NotShown("Colours");
  }
  {
    WNDCLASS wc{};
    wc.lpfnWndProc = CustomizeParentProc;
    wc.lpszClassName = "GalleryToolbarHost";
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    RegisterClass(&wc);
    HWND host = CreateWindowEx(0, "GalleryToolbarHost", "Toolbar", WS_POPUP, 20, 20, 400, 200, nullptr, nullptr,
                               nullptr, nullptr);
    HWND toolbar = CreateWindowEx(0, TOOLBARCLASSNAME, "", WS_CHILD | WS_VISIBLE | CCS_ADJUSTABLE | TBSTYLE_FLAT, 0, 0,
                                  400, 30, host, reinterpret_cast<HMENU>(static_cast<INT_PTR>(59392)), nullptr, nullptr);
    TBBUTTON buttons[2]{};
    for (int i = 0; i < 2; ++i) {
      buttons[i].idCommand = 100 + i;
      buttons[i].iBitmap = -1;
      buttons[i].fsState = TBSTATE_ENABLED;
      buttons[i].fsStyle = TBSTYLE_BUTTON;
    }
    SendMessage(toolbar, TB_ADDBUTTONS, 2, reinterpret_cast<LPARAM>(buttons));
    static bool shown = false;
    SetToolbarCustomizeIdleHook([](HWND dialog) {
      if (shown) return;
      shown = true;
      Compare(dialog, "Customize Toolbar");
      SendMessage(dialog, WM_CLOSE, 0, 0);
    });
    SendMessage(toolbar, TB_CUSTOMIZE, 0, 0);
    SetToolbarCustomizeIdleHook(nullptr);
    DestroyWindow(host);
    if (!shown) NotShown("Customize Toolbar");
  }
}

class GalleryView : public CView {
  DECLARE_DYNCREATE(GalleryView)
 public:
  void OnDraw(HDC dc) override { FillSolidRect(dc, 10, 10, 96, 96, RGB(0, 0, 0)); }
};
IMPLEMENT_DYNCREATE(GalleryView, CView)

void MainWindowDialogs() {
  Profile p;
  {
    RegisterPCFileResources();
    OnModal<CPCFileExport> on([](CPCFileExport* d) { Compare(d->m_hWnd, "Export File"); });
    CPCFileExport dialog;
    dialog.DoModal();
    if (!on.Done()) NotShown("Export File");
  }
  {
    OnModal<CViewSh> on([](CViewSh* s) { ComparePages(s, "Editor view settings"); });
    CViewSh sheet("Editor view settings");
    CViewGrid page;
    page.SetFlags(1);
    page.SetSpacing(8);
    sheet.AddPage(&page);
    sheet.DoModal();
    if (!on.Done()) NotShown("Editor view settings");
  }
  PrintSetup setup;
  setup.printer = "office-laser";
  {
    OnModal<CPrintDialog> on([](CPrintDialog* d) { Compare(d->m_hWnd, "Print"); });
    CPrintDialog dialog(setup, {"office-laser", "plotter"});
    dialog.DoModal();
    if (!on.Done()) NotShown("Print");
  }
  {
    OnModal<CPrintSetupDialog> on([](CPrintSetupDialog* d) { Compare(d->m_hWnd, "Print Setup"); });
    CPrintSetupDialog dialog(setup, {"office-laser", "plotter"});
    dialog.DoModal();
    if (!on.Done()) NotShown("Print Setup");
  }
  {
    CWinApp* previousApp = AfxGetApp();
    auto app = std::make_unique<CWinApp>();
    app->m_printSetup = setup;
    auto* frame = new CFrameWnd;
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(GalleryView);
    if (frame->CreateEx(0, nullptr, "Printing", WS_POPUP, 0, 0, 480, 360, nullptr, nullptr, &context)) {
      frame->InitialUpdateFrame(nullptr, FALSE);
      bool shown = false;
      SetModalIdleHook([&shown](CWnd* w) {
        if (shown) return;
        shown = true;
        Compare(w->m_hWnd, "Print Preview");
        CompareMaximised(w->m_hWnd, "Print Preview", IDC_PREVIEW_PAGE);
        w->SendMessage(WM_COMMAND, IDCANCEL, 0);
      });
      if (CView* view = frame->GetActiveView()) view->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
      SetModalIdleHook(nullptr);
      if (!shown) NotShown("Print Preview");
      frame->DestroyWindow();
    } else {
      NotShown("Print Preview");
    }
    app.reset();
    AfxSetApp(previousApp);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DATA_FOLDER [PICTURE_FOLDER]\n", argv[0]);
    return 2;
  }
  g_data = argv[1];
  if (argc > 2) g_pictures = argv[2];
  if (!StartQtHost(argc, argv)) return 77;
  if (!qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
    std::fprintf(stderr, "not on an X display\n");
    StopQtHost();
    return 77;
  }
  RegisterStandardControls();
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // What the windows ask on the way is answered without a box; the boxes
  // themselves are compared on their own.
  ScriptedMessageBox boxes;
  ApplicationDialogs();
  MessageBoxes();
  PageEditor();
  LcdSettings();
  DmxEditors();
  IrDialogs();
  DeviceTools();
  DeviceSettings();
  Toolkit();
  MainWindowDialogs();
  StopQtHost();
  std::printf("compared %d windows, %zu differ\n", g_compared, g_problems.size());
  for (const std::string& p : g_problems) std::printf("  %s\n", p.c_str());
  return g_problems.empty() ? 0 : 1;
}
