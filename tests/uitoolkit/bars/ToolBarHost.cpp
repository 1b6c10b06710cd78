// A frame with three toolkit toolbars as the main window has them: "Main"
// and "Panel" docked at the top, "Controls" at the left (one button per
// row), and a status bar. The frame is too narrow for "Panel", which hides
// its last buttons behind the chevron.
//
//   toolbar_host shot FOLDER   pictures: the frame with the chevron's popup open, a
//                              floating toolbar with its options popup open, and a
//                              frame with a rebar of two toolbars and a dialog bar
//   toolbar_host input         prints "ready", then where buttons are, what the status
//                              bar and the tool tip say, which bars show, and
//                              "command ID" for every command that reaches the frame
#include <QImage>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/controls/Controls.h"
#include "platform/framework/FrameworkIds.h"
#include "platform/framework/StatusBar.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemTables.h"
#include "platform/qt/QtHost.h"
#include "platform/resources/Resources.h"
#include "platform/window/Window.h"
#include "platform/window/WindowHost.h"
#include "tests/uitoolkit/bars/BarTestSupport.h"
#include "uitoolkit/bars/DialogBar.h"
#include "uitoolkit/bars/ExpButton.h"
#include "uitoolkit/bars/FrameWnd.h"
#include "uitoolkit/bars/MiniDockFrameWnd.h"
#include "uitoolkit/bars/ReBar.h"
#include "uitoolkit/bars/ToolBar.h"
#include "uitoolkit/core/GlobalData.h"

namespace {

// Each toolbar's number names both its button list and its bitmap. The window ids of the bars are
// separate and are given in Build.
constexpr UINT kMain = 128;
constexpr UINT kPanel = 147;
constexpr UINT kControls = 292;
constexpr UINT kLevelBar = 310;

// Handling messages can post more messages or leave more to paint, so a few rounds are run. The
// count is fixed, so it does not wait for a particular event.
void Settle() {
  for (int round = 0; round < 4; ++round) {
    if (GetWindowHost()) GetWindowHost()->ProcessEvents(0);
    MSG m;
    // WM_QUIT is taken off the queue like the others but not dispatched, and it does not end the
    // loop.
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
      if (m.message != WM_QUIT) {
        TranslateMessage(&m);
        DispatchMessage(&m);
      }
    // Paints what is still waiting, so that a picture taken after Settle shows the finished
    // windows.
    RedrawWindow(nullptr, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
}

// Images: a coloured shape per button, on light grey, outlined in black.
std::vector<BYTE> Strip(int count, int w, int h) {
  return bartest::Bmp24(w * count, h, [w, h](int x, int y) -> COLORREF {
    // x runs across the whole strip. With w = 16, x = 37 is column 5 of image 2.
    const int i = x / w;
    const int ix = x % w;
    const int cx = w / 2;
    const int cy = h / 2;
    const int dx = ix - cx;
    const int dy = y - cy;
    bool inside = false;
    bool edge = false;
    switch (i % 3) {
      case 0:  // a square
        // Three pixels are left free on each side: for w = 16 the square fills columns 3 to 12,
        // with its outline on 3 and 12.
        inside = ix >= 3 && ix < w - 3 && y >= 3 && y < h - 3;
        edge = inside && (ix == 3 || ix == w - 4 || y == 3 || y == h - 4);
        break;
      case 1:  // a disc
        // Compares squared distances from the centre, so no root is needed. Four pixels to the
        // side gives 16, which is fill; five gives 25, which is outline.
        inside = dx * dx + dy * dy <= 30;
        edge = inside && dx * dx + dy * dy >= 18;
        break;
      default:  // a triangle
        // The half-width grows by one for every two rows: 1 in row 3, and (12 - 3) / 2 + 1 = 5 in
        // row 12, the bottom row of a 16 high image.
        inside = y >= 3 && y < h - 3 && std::abs(dx) <= (y - 3) / 2 + 1;
        edge = inside && (y == h - 4 || std::abs(dx) == (y - 3) / 2 + 1);
        break;
    }
    // The outline is tested first because its pixels count as inside too.
    if (edge) return RGB(0, 0, 0);
    return inside ? bartest::ImageColour(i) : RGB(192, 192, 192);
  });
}

void AddResources() {
  // A 0 is a separator and has no image, so the strip holds one image for each id that is not 0: 8
  // here, 13 for the panel and 5 for the controls. Adding a button means raising the matching
  // count.
  AddToolbarResource(kMain, 16, 16, {57600, 57601, 57603, 0, 57635, 57634, 57637, 0, 57607, 0, 57664});
  AddBitmapResource(kMain, Strip(8, 16, 16));
  AddToolbarResource(
      kPanel, 16, 15,
      {32793, 32794, 32795, 32796, 0, 32797, 32798, 32799, 32800, 0, 32801, 32802, 32803, 32804, 0, 32805});
  AddBitmapResource(kPanel, Strip(13, 16, 15));
  AddToolbarResource(kControls, 16, 16, {32868, 32869, 32870, 32871, 32873});
  AddBitmapResource(kControls, Strip(5, 16, 16));
  // Positions and sizes in a dialog template are in dialog units, not pixels.
  DialogTemplate level;
  level.style = WS_CHILD | DS_CONTROL;
  level.cx = 200;
  level.cy = 18;
  // The label comes right before the edit field because a static's mnemonic moves the focus to the
  // next control that can take it.
  level.items.push_back(DialogItem("Static", 1000, "&Level:", SS_LEFT, 4, 5, 24, 8));
  level.items.push_back(DialogItem("Edit", 1001, "75", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 30, 3, 40, 12));
  level.items.push_back(DialogItem("Button", 1002, "&Apply", BS_PUSHBUTTON | WS_TABSTOP, 76, 2, 40, 14));
  level.items.push_back(DialogItem("Button", 1003, "&Fade", BS_AUTOCHECKBOX | WS_TABSTOP, 124, 4, 40, 10));
  AddDialogResource(kLevelBar, level);
  // By MFC's convention, the text before the line break goes to the status bar and the text after
  // it to the tool tip.
  AddStringResources(
      {{57600, "Create a new project\nNew"},
       {57601, "Open a project\nOpen"},
       {32793, "Recall preset 1\nMessage 1"},
       {ID_KT_CUSTOMIZE_TOOLBAR, "Allows for customization of the toolbar\nCustomize toolbar"}});
}

// A toolkit frame: its dock bars hide what does not fit behind a toolbar's chevron.
class CHostFrame : public CKTFrameWnd {
 public:
  // Off until Input turns it on, so taking pictures prints no commands.
  bool m_report = false;
  // Every command of the toolbars has a handler here.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override {
    // The range takes in both the panel's ids from 32793 and the standard ones from 57600. The
    // customize command is left out so that it still reaches the toolkit's own handling.
    if (nID >= 32768 && nID < 59392 && nID != ID_KT_CUSTOMIZE_TOOLBAR) {
      if (nCode == static_cast<int>(CN_UPDATE_COMMAND_UI) && pExtra) {
        static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
        return TRUE;
      }
      // TRUE says that the command was handled, though nothing is done; the report has already
      // been printed by OnCommand.
      if (nCode == static_cast<int>(CN_COMMAND)) return TRUE;
    }
    return CKTFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // A high word of 0 leaves out accelerators and notifications from controls.
    if (m_report && HIWORD(wParam) == 0) {
      std::printf("command %u\n", LOWORD(wParam));
      // Output to a pipe is buffered, and whoever reads it would otherwise wait for a line already
      // printed.
      std::fflush(stdout);
    }
    return CKTFrameWnd::OnCommand(wParam, lParam);
  }
};

// The bars are held by value, so a Bars must outlive their windows. In main it lives until after
// the frame is closed and the messages are settled.
struct Bars {
  CHostFrame* frame = nullptr;
  CKTToolBar main;
  CKTToolBar panel;
  CKTToolBar controls;
  CStatusBar status;
};

bool Build(Bars& bars) {
  KTGlobalData().m_bFlatLook = TRUE;
  KTGlobalData().m_bMenuShadows = TRUE;
  bars.frame = new CHostFrame;
  if (!bars.frame->CreateEx(0, nullptr, "Toolbars", WS_OVERLAPPEDWINDOW, 40, 40, 280, 240, nullptr, nullptr))
    return false;
  const DWORD style =
      WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
  // The window id and the resource are separate columns. Each bar needs its own id, as the frame
  // tells its control bars apart by it.
  const struct {
    CKTToolBar* bar;
    UINT id;
    UINT resource;
    const char* text;
  } list[] = {{&bars.main, AFX_IDW_TOOLBAR, kMain, "Main"},
              {&bars.panel, 59396, kPanel, "Panel"},
              {&bars.controls, 59398, kControls, "Controls"}};
  for (const auto& b : list) {
    if (!b.bar->CreateEx(bars.frame, TBSTYLE_FLAT, style, CRect(0, 0, 0, 0), b.id)) return false;
    if (!b.bar->LoadToolBar(b.resource)) return false;
    b.bar->SetWindowText(b.text);
    b.bar->EnableDocking(CBRS_ALIGN_ANY);
  }
  // A single ID_SEPARATOR makes pane 0 the message pane, the one whose text ReportButtons prints.
  static const UINT indicators[] = {ID_SEPARATOR};
  if (!bars.status.Create(bars.frame, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
      !bars.status.SetIndicators(indicators, 1))
    return false;
  // Both the frame and each bar must allow docking before DockControlBar is called, since this
  // call makes the dock bars that it docks into.
  bars.frame->EnableDocking(CBRS_ALIGN_ANY);
  bars.frame->DockControlBar(&bars.main, AFX_IDW_DOCKBAR_TOP);
  bars.frame->DockControlBar(&bars.panel, AFX_IDW_DOCKBAR_TOP);
  bars.frame->DockControlBar(&bars.controls, AFX_IDW_DOCKBAR_LEFT);
  bars.frame->ShowWindow(SW_SHOW);
  bars.frame->RecalcLayout();
  Settle();
  return true;
}

// r is in wnd's client coordinates. The result is in screen coordinates, where a reader of the
// report can point the mouse.
POINT ScreenCentre(CWnd* wnd, const RECT& r) {
  POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ::ClientToScreen(wnd->m_hWnd, &p);
  return p;
}

// Prints one block: buttons, chevron and popup if shown, status, tip, and one line for each bar,
// closed by "end".
void ReportButtons(Bars& bars) {
  for (CKTToolBar* bar : {&bars.main, &bars.panel, &bars.controls}) {
    for (int i = 0; i < bar->GetButtonCount(); ++i) {
      CRect r;
      bar->GetItemRect(i, &r);
      // Buttons without a rectangle cannot be clicked, and an id of 0 is a separator; neither is
      // reported.
      if (r.IsRectEmpty() || bar->GetItemID(i) == 0) continue;
      const POINT p = ScreenCentre(bar, r);
      std::printf("button %u %d %d\n", bar->GetItemID(i), p.x, p.y);
    }
  }
  if (CKTExpButton* expand = bars.panel.GetExpandButton(); expand && (expand->GetStyle() & WS_VISIBLE)) {
    CRect r;
    expand->GetClientRect(&r);
    const POINT p = ScreenCentre(expand, r);
    std::printf("chevron %d %d\n", p.x, p.y);
    // The hidden buttons have places only while the popup is open, so their lines come and go with
    // it.
    if (CKTExpMenuWnd* popup = expand->GetPopup(); popup && popup->m_hWnd) {
      CKTToolBar* inside = popup->GetHiddenButtonsToolbar();
      for (int i = 0; inside->m_hWnd && i < inside->GetButtonCount(); ++i) {
        CRect r;
        inside->GetItemRect(i, &r);
        if (r.IsRectEmpty() || inside->GetItemID(i) == 0) continue;
        const POINT c = ScreenCentre(inside, r);
        std::printf("popup %u %d %d\n", inside->GetItemID(i), c.x, c.y);
      }
    }
  }
  // What the status bar and the tool tip say, and which bars show.
  std::printf("status %s\n", bars.status.GetPaneText(0).GetString());
  std::string tip;
  HWND tipWindow = AfxGetToolTipWindow();
  TOOLINFO current;
  if (tipWindow && IsWindowVisible(tipWindow) &&
      SendMessage(tipWindow, TTM_GETCURRENTTOOL, 0, reinterpret_cast<LPARAM>(&current))) {
    // The text as the tip asks it of its tool.
    NMTTDISPINFO info;
    info.hdr.hwndFrom = tipWindow;
    info.hdr.idFrom = current.uId;
    info.hdr.code = TTN_GETDISPINFO;
    info.uFlags = current.uFlags;
    // The tip holds no text of its own to read here, so its tool's window is asked with the same
    // notification the tip would send, with the tool's id and flags filled in.
    SendMessage(current.hwnd, WM_NOTIFY, current.uId, reinterpret_cast<LPARAM>(&info));
    // The answer may come as a pointer or in the structure's own buffer. LPSTR_TEXTCALLBACK is a
    // marker and not a string, so it must not be read as one.
    tip = info.lpszText && info.lpszText != LPSTR_TEXTCALLBACK ? info.lpszText : info.szText;
    std::printf("tip %s\n", tip.c_str());
  }
  for (CKTToolBar* bar : {&bars.main, &bars.panel, &bars.controls})
    std::printf("bar %d %d\n", bar->GetDlgCtrlID(), bar->IsWindowVisible() ? 1 : 0);
  // Tells a reader that the block is complete; the flush sends it on at once.
  std::printf("end\n");
  std::fflush(stdout);
}

bool SaveScreen(const CRect& area, const std::string& path) {
  HDC screen = GetDC(nullptr);
  // area is in screen coordinates. copy() makes a picture of its own, so the DC can be released
  // before it is saved.
  const QImage picture = DcImage(screen)->copy(area.left, area.top, area.Width(), area.Height());
  ReleaseDC(nullptr, screen);
  if (picture.save(QString::fromStdString(path), "PNG")) return true;
  std::fprintf(stderr, "could not write %s\n", path.c_str());
  return false;
}

// "Main" with its buttons in each look: Open hot under the cursor, Save
// disabled, Cut checked, Copy pressed.
bool StatesShot(Bars& bars, const std::string& folder) {
  CKTToolBar& bar = bars.main;
  // SetButtonStyle takes an index, so each command id is converted first.
  bar.SetButtonStyle(bar.CommandToIndex(57603), TBBS_DISABLED);
  bar.SetButtonStyle(bar.CommandToIndex(57635), TBBS_CHECKBOX | TBBS_CHECKED);
  bar.SetButtonStyle(bar.CommandToIndex(57634), TBBS_PRESSED);
  const int open = bar.CommandToIndex(57601);
  CRect r;
  bar.GetItemRect(open, &r);
  POINT over{r.left + 4, r.top + 4};
  ::ClientToScreen(bar.m_hWnd, &over);
  SetCursorPos(over.x, over.y);
  // The hot button is set by message as well, so the picture does not depend on a mouse message
  // arriving first.
  bar.SendMessage(TB_SETHOTITEM, static_cast<WPARAM>(open));
  // Paints the bar directly instead of calling Settle, which would let the idle update in.
  RedrawWindow(bar.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  CRect area;
  bar.GetWindowRect(&area);
  // The result is kept rather than returned at once, so the cursor and the buttons are put back
  // even when saving fails.
  const bool saved = SaveScreen(area, folder + "/toolbar-button-states.png");
  SetCursorPos(0, 0);
  bar.SendMessage(TB_SETHOTITEM, static_cast<WPARAM>(-1));
  bar.SetButtonStyle(bar.CommandToIndex(57603), 0);
  bar.SetButtonStyle(bar.CommandToIndex(57635), 0);
  bar.SetButtonStyle(bar.CommandToIndex(57634), 0);
  // The idle update must not undo the looks before they were taken; it may now.
  Settle();
  return saved;
}

// Declared ahead because Shot calls it, while its definition has to follow CFaceFrame.
bool RebarShot(const std::string& folder);

// "Controls" floating, customizable for the moment, with its options popup open.
bool FloatingShot(Bars& bars, const std::string& folder) {
  bars.controls.SetCustomizable(1);
  bars.frame->FloatControlBar(&bars.controls, POINT{360, 60});
  Settle();
  // Once the bar floats, its parent frame is the small floating one and no longer bars.frame. The
  // cast gives null if that is not the toolkit's kind.
  auto* floating = DynamicDowncast<CKTMiniDockFrameWnd>(bars.controls.GetParentFrame());
  bool saved = false;
  if (floating) {
    floating->OpenOptionsPopup();
    Settle();
    if (CKTExpMenuWnd* popup = floating->GetOptionsPopup()) {
      CRect frame;
      floating->GetWindowRect(&frame);
      CRect pop;
      popup->GetWindowRect(&pop);
      CRect all;
      // The popup may reach past the frame, so the picture covers both, with a margin of 4 pixels
      // around them.
      UnionRect(&all, &frame, &pop);
      InflateRect(&all, 4, 4);
      saved = SaveScreen(all, folder + "/toolbar-floating-options.png");
      popup->DestroyWindow();
      Settle();
    } else {
      std::fprintf(stderr, "the options button opened no popup\n");
    }
  } else {
    std::fprintf(stderr, "the toolbar did not float in a toolkit frame\n");
  }
  // Nothing of the customisation is kept for the host.
  bars.controls.SetCustomizable(0);
  return saved;
}

// Takes the pictures in a fixed order and stops at the first failure; the result is the program's
// exit code. The floating picture comes after the chevron's, because it takes "Controls" out of
// the frame.
int Shot(Bars& bars, const std::string& folder) {
  if (!StatesShot(bars, folder)) return 1;
  CKTExpButton* expand = bars.panel.GetExpandButton();
  if (!expand || !(expand->GetStyle() & WS_VISIBLE)) {
    std::fprintf(stderr, "the panel toolbar shows no chevron\n");
    return 1;
  }
  // The press alone opens the popup; no release is sent.
  expand->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
  Settle();
  CKTExpMenuWnd* popup = expand->GetPopup();
  if (!popup || !popup->m_hWnd) {
    std::fprintf(stderr, "the chevron opened no popup\n");
    return 1;
  }
  CRect frame;
  bars.frame->GetWindowRect(&frame);
  CRect pop;
  popup->GetWindowRect(&pop);
  CRect all;
  UnionRect(&all, &frame, &pop);
  if (!SaveScreen(all, folder + "/toolbars-chevron-open.png")) return 1;
  // Closed before the next picture, so that it does not cover anything there.
  popup->DestroyWindow();
  Settle();
  return FloatingShot(bars, folder) && RebarShot(folder) ? 0 : 1;
}

// The rebar frame's face is the dialog bar's background.
class CFaceFrame : public CHostFrame {
 public:
  // wParam of WM_ERASEBKGND is the DC to paint on, and TRUE tells Windows that the background is
  // done.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_ERASEBKGND) return CHostFrame::WindowProc(message, wParam, lParam);
    CRect client;
    GetClientRect(&client);
    CDC::FromHandle(reinterpret_cast<HDC>(wParam))->FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    return TRUE;
  }
};

// A frame with a rebar holding "Main" (with a caption) and "Panel" on one
// row, too short for "Panel", and a dialog bar docked below it.
bool RebarShot(const std::string& folder) {
  auto* frame = new CFaceFrame;
  if (!frame->CreateEx(0, nullptr, "Rebar", WS_OVERLAPPEDWINDOW, 340, 40, 420, 150, nullptr, nullptr)) return false;
  CKTReBar rebar;
  CKTToolBar main;
  CKTToolBar panel;
  CKTDialogBar level;
  // From here each step runs only if all those before it succeeded, and a failure still reaches
  // the clean-up at the end.
  bool ok = rebar.Create(frame, RBS_BANDBORDERS, WS_CHILD | WS_VISIBLE | CBRS_TOP, AFX_IDW_REBAR) != 0;
  const DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
  ok = ok && main.CreateEx(frame, TBSTYLE_FLAT, style, CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR) &&
       main.LoadToolBar(kMain) && panel.CreateEx(frame, TBSTYLE_FLAT, style, CRect(0, 0, 0, 0), 59396) &&
       panel.LoadToolBar(kPanel);
  ok = ok && rebar.AddBar(&main, "Main", nullptr, RBBS_CHILDEDGE, 1) &&
       rebar.AddBar(&panel, nullptr, nullptr, RBBS_CHILDEDGE, 2);
  ok = ok && level.Create(frame, kLevelBar, WS_CHILD | WS_VISIBLE | CBRS_TOP, 59410);
  if (ok) {
    frame->ShowWindow(SW_SHOW);
    frame->RecalcLayout();
    Settle();
    CRect area;
    frame->GetWindowRect(&area);
    ok = SaveScreen(area, folder + "/rebar-dialog-bar.png");
  }
  // The bars are local objects, so their windows go before the function returns, children before
  // the frame. A bar that was never created has no window and is passed over.
  for (CWnd* w : std::initializer_list<CWnd*>{&level, &panel, &main, &rebar})
    if (w->m_hWnd) w->DestroyWindow();
  if (frame->m_hWnd) frame->DestroyWindow();
  Settle();
  return ok;
}

// Pumps messages like an application's main loop and prints a fresh report after those that may
// have changed something.
int Input(Bars& bars) {
  bars.frame->m_report = true;
  std::printf("ready\n");
  ReportButtons(bars);
  // Reports come now and then too: the window manager moves the frame.
  bars.frame->SetTimer(1, 300);
  MSG m;
  // Greater than 0 ends the loop both on WM_QUIT, which gives 0, and on an error, which gives -1.
  while (GetMessage(&m, nullptr, 0, 0) > 0) {
    // The windows get a first look at each message, as in MFC's own loop; one they take is not
    // dispatched again.
    if (!CWnd::WalkPreTranslateTree(nullptr, &m)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    // Tested after dispatch, so the report shows the outcome. Only queued messages are seen here,
    // so for a command that is sent directly it is the mouse button's message that brings the
    // report. Timers of other windows are ignored.
    if (m.message == WM_COMMAND || m.message == WM_LBUTTONUP || m.message == WM_LBUTTONDOWN ||
        (m.message == WM_TIMER && m.hwnd == bars.frame->m_hWnd))
      ReportButtons(bars);
    if (!IsWindow(bars.frame->m_hWnd)) break;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Only "shot" needs a folder. Wrong usage ends with 2, and a failure further on with 1.
  if (argc < 2 || (std::strcmp(argv[1], "shot") == 0 && argc < 3)) {
    std::fprintf(stderr, "usage: %s shot FOLDER | input\n", argv[0]);
    return 2;
  }
  if (!StartQtHost(argc, argv)) return 1;
  RegisterStandardControls();
  // The resources must be registered before Build, which loads the toolbars from them.
  AddResources();
  Bars bars;
  if (!Build(bars)) {
    std::fprintf(stderr, "the frame could not be built\n");
    return 1;
  }
  // Any first argument other than "shot" starts the input mode.
  const int result = std::strcmp(argv[1], "shot") == 0 ? Shot(bars, argv[2]) : Input(bars);
  if (bars.frame->m_hWnd) bars.frame->DestroyWindow();
  Settle();
  StopQtHost();
  return result;
}
