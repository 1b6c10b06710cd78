// A toolkit frame with one customizable toolbar that has two drop-down
// buttons, for the tests that use it with real input under Xvfb.
//
//     toolbar_use_host PROFILE-FOLDER
//
// The toolbar: New, Open, Save, a separator, "Colour" (drops the colour
// picker down, its colour bar shows the colour chosen) and "Scenes" (drops a
// menu down). A right click on the bar offers "Customize...", which opens the
// customise dialog; the bar's arrangement is kept in the profile in the
// folder given, across runs.
//
// The host prints "ready", then whenever the bar changes "order ID ID ..."
// (0 for a separator), "button ID left top right bottom" for every button
// (screen coordinates), "chevron X Y" (the middle of the bar's chevron while it
// shows), "popup ID left top right bottom" for every button of the chevron's
// popup while it is open, "picker left top right bottom" for the colour picker
// while one is open, and "end"; "command ID" for every command that
// reaches the frame, "colour R G B" for a colour chosen in the picker and
// "bar R G B" for the colour the button then shows; "stored" after the frame
// closed (Alt+F4) and the bar stored its arrangement. Below the bar lies an
// edit; "text TEXT" tells what it holds whenever that changes.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/controls/Controls.h"
#include "platform/framework/FrameworkIds.h"
#include "platform/qt/QtHost.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"
#include "uitoolkit/bars/ExpButton.h"
#include "uitoolkit/bars/FrameWnd.h"
#include "uitoolkit/bars/ToolBar.h"
#include "uitoolkit/controls/ColorCellPopup.h"
#include "uitoolkit/controls/ColorDialog.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/ToolkitMessages.h"
#include "uitoolkit/menus/MenuWndHook.h"

namespace {

constexpr UINT kBar = 9701, kScenesMenu = 9702;
constexpr UINT kNew = 57600, kOpen = 57601, kSave = 57603, kColour = 9710, kScenes = 9711;
constexpr UINT kMorning = 9720, kEvening = 9721, kNight = 9722;
constexpr UINT_PTR kReportTimer = 7;

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

std::string Rgb(COLORREF c) {
  return std::to_string(GetRValue(c)) + " " + std::to_string(GetGValue(c)) + " " + std::to_string(GetBValue(c));
}

// Five 16 x 15 images: a square, a disc and a triangle in turn, each in a colour of its own.
std::vector<BYTE> Images() {
  const int w = 16, h = 15, count = 5;
  const int stride = (w * count * 3 + 3) & ~3;
  std::vector<BYTE> bmp(40 + static_cast<size_t>(stride * h), 0);
  auto put32 = [&](size_t at, DWORD value) {
    for (int i = 0; i < 4; ++i) bmp[at + static_cast<size_t>(i)] = static_cast<BYTE>(value >> (8 * i));
  };
  put32(0, 40);
  put32(4, static_cast<DWORD>(w * count));
  put32(8, static_cast<DWORD>(h));
  bmp[12] = 1;
  bmp[14] = 24;
  const COLORREF colours[] = {RGB(200, 0, 0), RGB(0, 150, 0), RGB(0, 0, 200), RGB(200, 120, 0), RGB(120, 0, 160)};
  for (int y = 0; y < h; ++y) {
    BYTE* row = &bmp[40 + static_cast<size_t>(stride * (h - 1 - y))];
    for (int x = 0; x < w * count; ++x) {
      const int i = x / w;
      const int dx = x % w - w / 2;
      const int dy = y - h / 2;
      bool inside = false;
      switch (i % 3) {
        case 0: inside = x % w >= 3 && x % w < w - 3 && y >= 3 && y < h - 3; break;
        case 1: inside = dx * dx + dy * dy <= 30; break;
        default: inside = y >= 3 && y < h - 3 && (dx < 0 ? -dx : dx) <= (y - 3) / 2 + 1; break;
      }
      const COLORREF c = inside ? colours[i] : RGB(192, 192, 192);
      row[x * 3] = GetBValue(c);
      row[x * 3 + 1] = GetGValue(c);
      row[x * 3 + 2] = GetRValue(c);
    }
  }
  return bmp;
}

void AddHostResources() {
  AddToolbarResource(kBar, 16, 15, {kNew, kOpen, kSave, 0, kColour, kScenes});
  AddBitmapResource(kBar, Images());
  MenuTemplate scenes;
  scenes.items = {MenuPopup("Scenes", {MenuCommand(kMorning, "&Morning"), MenuCommand(kEvening, "&Evening"),
                                       MenuCommand(kNight, "&Night")})};
  AddMenuResource(MAKEINTRESOURCE(kScenesMenu), scenes);
  AddStringResources({{kNew, "Create a new project\nNew"},
                      {kOpen, "Open a project\nOpen"},
                      {kSave, "Save the project\nSave"},
                      {kColour, "Colour of the panel text\nColour"},
                      {kScenes, "Recall a scene\nScenes"},
                      {kMorning, "Recall the morning scene\nMorning"},
                      {kEvening, "Recall the evening scene\nEvening"},
                      {kNight, "Recall the night scene\nNight"}});
}

class HostFrame : public CKTFrameWnd {
 public:
  CKTToolBar m_bar;
  HWND m_edit = nullptr;
  std::string m_lastReport;
  std::string m_lastText;

  void ReportText() {
    if (!m_edit) return;
    char text[256] = {};
    ::GetWindowText(m_edit, text, sizeof text);
    if (m_lastText == text) return;
    m_lastText = text;
    Say(std::string("text ") + text);
  }

  static std::string Place(const char* what, UINT id, const CRect& r) {
    return std::string(what) + (id ? " " + std::to_string(id) : std::string()) + " " + std::to_string(r.left) + " " +
           std::to_string(r.top) + " " + std::to_string(r.right) + " " + std::to_string(r.bottom);
  }
  // The buttons of a bar, screen coordinates (a hidden one's empty rectangle at the bar's corner).
  static void Buttons(CKTToolBar& bar, const char* what, std::vector<std::string>* out) {
    for (int i = 0; i < bar.GetButtonCount(); ++i) {
      const UINT id = bar.GetItemID(i);
      if (id == 0) continue;
      CRect r;
      bar.GetItemRect(i, &r);
      bar.ClientToScreen(&r);
      out->push_back(Place(what, id, r));
    }
  }
  // The bar's order and its buttons' places, its chevron, the chevron's popup and an open colour
  // picker, when they changed.
  void Report() {
    if (!m_bar.m_hWnd) return;
    std::string order = "order";
    for (int i = 0; i < m_bar.GetButtonCount(); ++i) order += " " + std::to_string(m_bar.GetItemID(i));
    std::vector<std::string> buttons;
    Buttons(m_bar, "button", &buttons);
    CKTColorCellPopup* picker = m_bar.GetOpenColorPopup();
    if (CKTExpButton* chevron = m_bar.GetExpandButton(); chevron && chevron->IsWindowVisible()) {
      CRect r;
      chevron->GetWindowRect(&r);
      buttons.push_back("chevron " + std::to_string((r.left + r.right) / 2) + " " +
                        std::to_string((r.top + r.bottom) / 2));
      if (CKTExpMenuWnd* popup = chevron->GetPopup(); popup && popup->m_hWnd) {
        CKTToolBar* inside = popup->GetHiddenButtonsToolbar();
        if (inside->m_hWnd) {
          Buttons(*inside, "popup", &buttons);
          if (!picker) picker = inside->GetOpenColorPopup();
        }
      }
    }
    if (picker) {
      CRect r;
      picker->GetWindowRect(&r);
      buttons.push_back(Place("picker", 0, r));
    }
    std::string report = order;
    for (const std::string& b : buttons) report += "\n" + b;
    if (report == m_lastReport) return;
    m_lastReport = report;
    Say(report);
    Say("end");
  }

  static bool Ours(UINT id) {
    return id == kNew || id == kOpen || id == kSave || id == kColour || id == kScenes || id == kMorning ||
           id == kEvening || id == kNight;
  }
  // The host's commands are all enabled, and so is "Customize..." of the bars menu, which
  // the toolkit's frame carries out.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override {
    if ((Ours(nID) || nID == ID_KT_CUSTOMIZE_TOOLBAR) && nCode == static_cast<int>(CN_UPDATE_COMMAND_UI) && pExtra) {
      static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
      return TRUE;
    }
    return CKTFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (Ours(LOWORD(wParam)) && HIWORD(wParam) == 0) {
      Say("command " + std::to_string(LOWORD(wParam)));
      return TRUE;
    }
    return CKTFrameWnd::OnCommand(wParam, lParam);
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_TIMER:
        if (wParam == kReportTimer) {
          Report();
          ReportText();
          return 0;
        }
        break;
      case WM_KTCOLOR_SELCHANGE: {
        Say("colour " + Rgb(static_cast<COLORREF>(wParam)));
        if (CKTToolBarDropDown* entry = m_bar.FindDropDownEntry(kColour)) Say("bar " + Rgb(entry->m_clrCurrent));
        return 0;
      }
      case WM_KTCOLOR_CLOSEUP:
        Say("closeup");
        break;
      case WM_NCDESTROY:
        PostQuitMessage(0);
        break;
      default:
        break;
    }
    return CKTFrameWnd::WindowProc(message, wParam, lParam);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s profile-folder\n", argv[0]);
    return 2;
  }
  if (!StartQtHost(argc, argv)) return 1;
  RegisterStandardControls();
  RegSetStoreFolder(argv[1]);
  CProfile profile;
  profile.SetRegistryKey("Orvelion");
  profile.SetProfileName("Kestrune");
  AfxSetProfile(&profile);
  KTGlobalData();
  ktAfxData->m_bFlatLook = TRUE;
  ktAfxData->m_bMenuShadows = TRUE;
  InstallMenuWindowHooks();
  AddHostResources();
  // The frame deletes itself when its window goes; its bar stores its arrangement as it goes.
  auto* frame = new HostFrame;
  if (!frame->CreateEx(0, nullptr, "Toolbar Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 520, 260, nullptr,
                       nullptr))
    return 1;
  CKTToolBar& bar = frame->m_bar;
  bar.SetCustomizable(1);
  if (!bar.CreateEx(frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS |
                                            CBRS_SIZE_DYNAMIC,
                    CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR) ||
      !bar.LoadToolBar(kBar))
    return 1;
  bar.SetWindowText("Main");
  bar.SetDropDownColor(kColour, RGB(192, 192, 192), RGB(0, 0, 0), KT_CP_MORECOLORS | KT_CD_HEXEDIT, TRUE, TRUE);
  bar.SetDropDownMenu(kScenes, kScenesMenu, TRUE);
  frame->EnableDocking(CBRS_ALIGN_ANY);
  bar.EnableDocking(CBRS_ALIGN_ANY);
  frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_TOP);
  // The frame's pane: something to type into.
  frame->m_edit = ::CreateWindowEx(WS_EX_CLIENTEDGE, WC_EDIT, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                                   0, 0, 10, 10, frame->m_hWnd,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(AFX_IDW_PANE_FIRST)), nullptr, nullptr);
  frame->RecalcLayout();
  HWND frameWindow = frame->m_hWnd;
  Say("ready");
  frame->Report();
  ::SetTimer(frameWindow, kReportTimer, 150, nullptr);
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0)) {
    if (!::IsWindow(frameWindow) || !CWnd::WalkPreTranslateTree(frameWindow, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  Say("stored");
  AfxSetProfile(nullptr);
  StopQtHost();
  return 0;
}
