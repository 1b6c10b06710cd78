// A small program that hosts a grid the way the editors will: a window with a
// grid of headings, row numbers, a selection and a focused cell.
//   grid_host shot FILE.png   draws it and writes its picture
//   grid_host edit FILE.png   the same with an edit box open and typed into
//   grid_host list FILE.png   the same with a drop-down list editor open
//   grid_host input FILE.png  under an X display, selects and resizes with
//                             real pointer events (XTest), checks the result
//                             and writes the picture afterwards
//   grid_host sx FILE.png     a program grid showing each of the program's cell kinds
//   grid_host sxedit FILE.png the same with a numeric edit box open
//   grid_host sxlist FILE.png the same with an option cell's drop-down list open
//   grid_host chooser FILE.png the program grid's column chooser menu, open
//   grid_host sxinput FILE.png DIR  under an X display, edits a cell, copies and
//                             pastes a block, toggles a join rectangle and an
//                             on/off button, hides a column with the chooser and
//                             widens another with real input; the layout goes to
//                             the profile in DIR
//   grid_host sxcheck DIR     a second run: the program grid comes back with
//                             the layout the first run left in DIR
// Exit codes: 0 passed, 1 failed, 77 skipped (no X display or no XTest).
#include <dlfcn.h>
#include <unistd.h>

#include <QPainter>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "grid/GridCellSXCheckRect.h"
#include "grid/GridCellSXCombo.h"
#include "grid/GridCellSXJoin.h"
#include "grid/GridCellSXNumeric.h"
#include "grid/GridCellSXOnOff.h"
#include "grid/GridCtrl.h"
#include "grid/GridCtrlSX.h"
#include "grid/InPlaceList.h"
#include "platform/controls/Menu.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemTables.h"
#include "platform/qt/QtHost.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"
#include "platform/window/ScrollBar.h"
#include "tests/support/HostSupport.h"

namespace {

const char* const kHeadings[] = {"", "Name", "Box", "Area", "Level", "Fade", "Group", "Note"};

LRESULT HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) return 0;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

void RunFor(int milliseconds) { PumpMessagesFor(milliseconds); }

bool Save(HWND hwnd, const char* path) { return SaveWindowShot(hwnd, path); }

bool SaveWithPopups(HWND frame, const char* path) {
  RunFor(50);
  RedrawWindow(frame, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  RECT all;
  GetWindowRect(frame, &all);
  const RECT frameRect = all;
  std::vector<std::pair<HWND, RECT>> popups;
  for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    char cls[32] = {};
    GetClassName(w, cls, sizeof cls);
    if (!IsWindowVisible(w) ||
        (std::strcmp(cls, "ComboLBox") != 0 && std::strcmp(cls, MENU_POPUP_CLASS) != 0))
      continue;
    RedrawWindow(w, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    RECT r;
    GetWindowRect(w, &r);
    popups.emplace_back(w, r);
    UnionRect(&all, &all, &r);
  }
  QImage out(all.right - all.left, all.bottom - all.top, QImage::Format_RGB32);
  out.fill(0xFF808080u);
  QPainter p(&out);
  p.drawImage(frameRect.left - all.left, frameRect.top - all.top, ComposeWindow(frame));
  // The list of windows runs from the top down: the lowest is drawn first.
  for (auto it = popups.rbegin(); it != popups.rend(); ++it)
    p.drawImage(it->second.left - all.left, it->second.top - all.top, ComposeWindow(it->first));
  p.end();
  if (!out.save(QString::fromUtf8(path), "PNG")) {
    std::fprintf(stderr, "could not write %s\n", path);
    return false;
  }
  std::printf("%s\n", path);
  return true;
}

using XTest = CXTestInput;

struct Host {
  HWND frame = nullptr;
  std::unique_ptr<CGridCtrl> grid;

  bool Make() {
    WNDCLASS wc;
    wc.lpfnWndProc = HostProc;
    wc.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
    wc.lpszClassName = "GridHostFrame";
    RegisterClass(&wc);
    frame = CreateWindowEx(WS_EX_APPWINDOW, "GridHostFrame", "Grid", WS_POPUP | WS_VISIBLE, 40, 40, 440, 240,
                           nullptr, nullptr, nullptr, nullptr);
    if (!frame) return false;
    grid = std::make_unique<CGridCtrl>();
    if (!grid->Create(RECT{8, 8, 432, 232}, CWnd::FromHandle(frame), 101, WS_CHILD | WS_VISIBLE | WS_TABSTOP))
      return false;
    grid->SetColumnCount(8);
    grid->SetRowCount(40);
    grid->SetFixedRowCount(1);
    grid->SetFixedColumnCount(1);
    for (int c = 0; c < 8; ++c) {
      grid->SetColumnWidth(c, c == 0 ? 32 : 58);
      grid->SetCellText(0, c, kHeadings[c]);
    }
    for (int r = 1; r < 40; ++r) {
      char buf[40];
      std::snprintf(buf, sizeof buf, "%d", r);
      grid->SetCellText(r, 0, buf);
      std::snprintf(buf, sizeof buf, "Dimmer %d", r);
      grid->SetCellText(r, 1, buf);
      for (int c = 2; c < 8; ++c) {
        std::snprintf(buf, sizeof buf, "%d", (r * 7 + c * 13) % 100);
        grid->SetCellText(r, c, buf);
      }
    }
    grid->SetColumnWidth(1, 80);
    ::SetFocus(grid->m_hWnd);
    return true;
  }
  ~Host() {
    grid.reset();
    if (frame) DestroyWindow(frame);
  }
  POINT ScreenPoint(int row, int col, int dx = 0, int dy = 0) {
    RECT r{};
    grid->GetCellRect(row, col, &r);
    POINT p{(dx >= 0 ? r.left : r.right) + dx, (r.top + r.bottom) / 2 + dy};
    if (dx == 0) p.x = (r.left + r.right) / 2;
    ClientToScreen(grid->m_hWnd, &p);
    return p;
  }
};

int Shot(const char* path) {
  Host host;
  if (!host.Make()) return 1;
  host.grid->SetFocusCell(2, 2);
  host.grid->SelectRange(4, 1, 6, 3);
  return Save(host.frame, path) ? 0 : 1;
}

// The grid with an edit box open over (2, 2), typed into.
int EditShot(const char* path) {
  Host host;
  if (!host.Make()) return 1;
  host.grid->SetFocusCell(2, 2);
  host.grid->BeginCellEdit(2, 2, POINT{-1, -1}, 'L');
  RunFor(50);
  HWND ed = ::GetFocus();
  for (const char* p = "obby lights, east wall"; *p; ++p)
    ::SendMessage(ed, WM_CHAR, static_cast<WPARAM>(*p), 0);
  RunFor(50);
  return Save(host.frame, path) ? 0 : 1;
}

// The grid with a drop-down list editor open over (2, 2).
int ListShot(const char* path) {
  Host host;
  if (!host.Make()) return 1;
  host.grid->SetFocusCell(2, 2);
  RECT r{};
  host.grid->GetCellRect(2, 2, &r);
  new CInPlaceList(host.grid.get(), r, CBS_DROPDOWN, IDC_INPLACE_CONTROL, 2, 2, 0, 0,
                   {"Off", "On", "Toggle", "Momentary"}, "On", {0, 1, 2, 3}, -1, nullptr, VK_LBUTTON);
  RunFor(50);
  return SaveWithPopups(host.frame, path) ? 0 : 1;
}

int Input(const char* path) {
  XTest x;
  if (!x.Load()) {
    std::fprintf(stderr, "no X display with the test extension: skipped\n");
    return 77;
  }
  Host host;
  if (!host.Make()) return 1;
  RunFor(300);
  int failures = 0;
  // Waits (pumping events) until the condition holds: the X server and the
  // event loop may take their time on a busy machine.
  auto check = [&](const std::function<bool()>& ok, const char* what) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!ok() && std::chrono::steady_clock::now() < end) RunFor(20);
    if (!ok()) {
      std::fprintf(stderr, "FAILED: %s\n", what);
      ++failures;
    }
  };
  // Drag from (2, 1) to (4, 3): the rectangle is selected and (4, 3) has the focus.
  x.Move(host.ScreenPoint(2, 1));
  x.Button(true);
  x.Move(host.ScreenPoint(3, 2));
  x.Move(host.ScreenPoint(4, 3));
  x.Button(false);
  check([&] { return host.grid->GetSelectedCellRange() == CCellRange(2, 1, 4, 3); },
        "the drag selects rows 2-4, columns 1-3");
  check([&] { return host.grid->GetSelectedCount() == 9; }, "nine cells are selected");
  check([&] { return host.grid->GetFocusCell() == CCellID(4, 3); }, "the focus follows the drag");
  // Widen column 2 by dragging its divider in the heading row 30 pixels right.
  int before = host.grid->GetColumnWidth(2);
  RECT head{};
  host.grid->GetCellRect(0, 2, &head);
  POINT divider{head.right - 1, (head.top + head.bottom) / 2};
  ClientToScreen(host.grid->m_hWnd, &divider);
  x.Move(divider);
  x.Button(true);
  x.Move(POINT{divider.x + 15, divider.y});
  x.Move(POINT{divider.x + 30, divider.y});
  x.Button(false);
  // The new width runs from the column's left edge to where the pointer was let go.
  check([&] { return host.grid->GetColumnWidth(2) == head.right - 1 + 30 - head.left; },
        "the divider drag widens column 2 to the release point");
  std::fprintf(stderr, "column 2: %d -> %d\n", before, host.grid->GetColumnWidth(2));
  // A click on a row heading selects the row.
  x.Move(host.ScreenPoint(6, 0));
  x.Button(true);
  x.Button(false);
  check([&] { return host.grid->GetSelectedCellRange() == CCellRange(6, 1, 6, 7); },
        "a row heading click selects the row");
  // The keyboard moves the focus as a Windows user expects.
  constexpr unsigned long kRight = 0xFF53, kDown = 0xFF54, kTab = 0xFF09, kEnd = 0xFF57, kShift = 0xFFE1;
  x.Move(host.ScreenPoint(3, 2));
  x.Button(true);
  x.Button(false);
  check([&] { return host.grid->GetFocusCell() == CCellID(3, 2); }, "a click gives the cell the focus");
  x.Key(kDown);
  x.Key(kRight);
  check([&] { return host.grid->GetFocusCell() == CCellID(4, 3); }, "Down and Right move the focus");
  x.Key(kTab);
  check([&] { return host.grid->GetFocusCell() == CCellID(4, 4); }, "Tab moves right");
  x.Key(kTab, kShift);
  check([&] { return host.grid->GetFocusCell() == CCellID(4, 3); }, "Shift+Tab moves left");
  x.Key(kDown, kShift);
  check([&] { return host.grid->GetSelectedCellRange() == CCellRange(4, 3, 5, 3); },
        "Shift+Down extends the selection");
  x.Key(kEnd);
  check([&] { return host.grid->GetFocusCell() == CCellID(5, 7); }, "End goes to the last column");
  check([&] { return host.grid->IsCellShown(5, 7); }, "the last column is scrolled into view");
  // One notch of the wheel down scrolls three rows.
  constexpr unsigned kWheelDown = 5;
  x.Move(host.ScreenPoint(5, 3));
  x.Button(true, kWheelDown);
  x.Button(false, kWheelDown);
  check([&] { return host.grid->GetTopLeftScrolledCell().row == 4; }, "a wheel notch scrolls three rows");
  // Dragging the vertical bar's thumb scrolls while it moves.
  ScrollBarLayout bar = GetScrollBarLayout(host.grid->m_hWnd, SB_VERT);
  RECT frame;
  GetWindowRect(host.grid->m_hWnd, &frame);
  POINT thumb{frame.left + (bar.thumb.left + bar.thumb.right) / 2,
              frame.top + (bar.thumb.top + bar.thumb.bottom) / 2};
  int rowBefore = host.grid->GetTopLeftScrolledCell().row;
  x.Move(thumb);
  // The bar's own drag loop runs while the button is held, so the pointer is
  // driven from another thread and this one keeps pumping.
  x.SetPumping(false);
  std::thread driver([&] {
    auto pause = [] { usleep(150000); };
    x.Button(true);
    pause();
    x.Move(POINT{thumb.x, thumb.y + 20});
    pause();
    x.Move(POINT{thumb.x, thumb.y + 40});
    pause();
    x.Button(false);
  });
  RunFor(1000);
  driver.join();
  x.SetPumping(true);
  check([&] { return host.grid->GetTopLeftScrolledCell().row > rowBefore + 3; },
        "dragging the thumb scrolls");
  if (!Save(host.frame, path)) ++failures;
  return failures ? 1 : 0;
}

// ---- The program grid ------------------------------------------------------------------------------

const char* const kSXHeadings[] = {"No.", "Name", "Area", "Output", "Join", "Switch", "Power", "Days"};
const char* const kNames[] = {"",    "Hall",   "Stage left", "Stage right", "Foyer",
                              "Bar", "Office", "Kitchen",    "Store"};

// A record grid in miniature: dimmer channels with a name, an area, an
// output, a join mask, a switch flag and a read-only power type. It keeps
// what reaches its store step and the cells its toggles report.
class HostRecordGrid : public CGridCtrlSX {
 public:
  std::vector<std::string> stored;
  std::vector<CCellID> toggled;
  void OnCellEditEnd(int row, int col, LPCSTR text) override {
    CGridCtrlSX::OnCellEditEnd(row, col, text);
    char buf[200];
    std::snprintf(buf, sizeof buf, "%d,%d=%s", row, col, GetCellText(row, col).GetString());
    stored.emplace_back(buf);
  }
  void OnCellToggled(const CCellID* cell) override { toggled.push_back(*cell); }
};

struct SXHost {
  HWND frame = nullptr;
  std::unique_ptr<HostRecordGrid> grid;

  bool Make(bool withLayout) {
    WNDCLASS wc;
    wc.lpfnWndProc = HostProc;
    wc.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
    wc.lpszClassName = "GridHostSXFrame";
    RegisterClass(&wc);
    frame = CreateWindowEx(WS_EX_APPWINDOW, "GridHostSXFrame", "Program grid", WS_POPUP | WS_VISIBLE, 40, 40,
                           640, 250, nullptr, nullptr, nullptr, nullptr);
    if (!frame) return false;
    grid = std::make_unique<HostRecordGrid>();
    grid->EnableColumnChooser(TRUE);
    if (withLayout) grid->SetLayoutKey("DMXSettings", "DMXDimSysInfo");
    if (!grid->Create(RECT{8, 8, 632, 242}, CWnd::FromHandle(frame), 101, WS_CHILD | WS_VISIBLE | WS_TABSTOP))
      return false;
    for (const char* h : kSXHeadings) grid->InsertColumn(h);
    grid->SetFixedRowCount(1);
    grid->SetFixedColumnCount(1);
    for (int r = 1; r <= 8; ++r) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%d", r);
      grid->InsertRow(buf);
      grid->SetRowHeight(r, 22);
      grid->SetCellText(r, 1, kNames[r]);
      grid->SetCellType(r, 2, CGridCellSXNumeric::GetThisClass());
      auto* area = static_cast<CGridCellSXNumeric*>(grid->GetCell(r, 2));
      area->SetRange(1, 65535);
      area->SetValue(r * 3);
      grid->SetCellType(r, 3, CGridCellSXCombo::GetThisClass());
      auto* output = static_cast<CGridCellSXCombo*>(grid->GetCell(r, 3));
      output->SetOptions({"1A", "1B", "2A", "2B", "3A", "3B", "4A", "4B"}, {0, 1, 2, 3, 4, 5, 6, 7});
      output->SetValue(r % 8);
      grid->SetCellType(r, 4, CGridCellSXJoin::GetThisClass());
      static_cast<CGridCellSXJoin*>(grid->GetCell(r, 4))->SetJoin(r == 3 ? 255 : (r * 37) & 0xFF);
      grid->SetCellType(r, 5, CGridCellSXOnOff::GetThisClass());
      auto* sw = static_cast<CGridCellSXOnOff*>(grid->GetCell(r, 5));
      sw->SetOnText("Sw");
      sw->SetOffText("Dim");
      sw->SetState(r % 2);
      grid->SetCellType(r, 6, CGridCellSXCombo::GetThisClass());
      auto* power = static_cast<CGridCellSXCombo*>(grid->GetCell(r, 6));
      power->SetOptions({"Low", "High", "Super High"}, {1, 2, 3});
      power->SetValue(1 + r % 3);
      // Days of the week as toggle rectangles with one label each: white when on, grey when off.
      grid->SetCellType(r, 7, CGridCellSXCheckRect::GetThisClass());
      CGridCellCheckRects& days = static_cast<CGridCellSXCheckRect*>(grid->GetCell(r, 7))->GetCheckRects();
      for (const char* d : {"M", "T", "W", "T", "F", "S", "S"}) days.Add(d, d);
      days.SetColumns(7);
      for (int d = 0; d < 7; ++d) days.SetState(d, ((r + d) % 3) != 0);
      // The name, area and output are the user's to edit.
      for (int c = 1; c <= 3; ++c) grid->SetCellState(r, c, grid->GetCellState(r, c) & ~GVIS_READONLY);
    }
    if (withLayout) {
      grid->FitColumns();
    } else {
      const int widths[] = {34, 92, 54, 60, 104, 56, 90, 92};
      for (int c = 0; c < 8; ++c) grid->SetColumnWidth(c, widths[c]);
    }
    ::SetFocus(grid->m_hWnd);
    return true;
  }
  ~SXHost() {
    grid.reset();
    if (frame) DestroyWindow(frame);
  }
  POINT ScreenPoint(int row, int col, int dx = -1, int dy = -1) {
    RECT r{};
    grid->GetCellRect(row, col, &r);
    POINT p{dx < 0 ? (r.left + r.right) / 2 : r.left + dx, dy < 0 ? (r.top + r.bottom) / 2 : r.top + dy};
    ClientToScreen(grid->m_hWnd, &p);
    return p;
  }
};

int SXShot(const char* path) {
  SXHost host;
  if (!host.Make(false)) return 1;
  host.grid->SetFocusCell(2, 1);
  host.grid->SelectRange(5, 1, 6, 2);
  return Save(host.frame, path) ? 0 : 1;
}

int SXEditShot(const char* path) {
  SXHost host;
  if (!host.Make(false)) return 1;
  host.grid->SetFocusCell(2, 2);
  host.grid->BeginCellEdit(2, 2, POINT{-1, -1}, '4');
  RunFor(50);
  ::SendMessage(::GetFocus(), WM_CHAR, '2', 0);
  RunFor(50);
  return Save(host.frame, path) ? 0 : 1;
}

int SXListShot(const char* path) {
  SXHost host;
  if (!host.Make(false)) return 1;
  host.grid->SetFocusCell(3, 3);
  host.grid->BeginCellEdit(3, 3, POINT{-1, -1}, VK_LBUTTON);
  RunFor(50);
  return SaveWithPopups(host.frame, path) ? 0 : 1;
}

// The chooser is a menu with its own loop: it is pictured from inside that loop.
const char* g_chooserPath = nullptr;
HWND g_chooserFrame = nullptr;
int g_chooserResult = 1;

int ChooserShot(const char* path) {
  SXHost host;
  if (!host.Make(false)) return 1;
  host.grid->ToggleColumn(5);  // the "Switch" column hidden: its entry unchecked
  g_chooserPath = path;
  g_chooserFrame = host.frame;
  SetTimer(host.frame, 1, 1, [](HWND owner, UINT, UINT_PTR id, DWORD) {
    KillTimer(owner, id);
    g_chooserResult = SaveWithPopups(g_chooserFrame, g_chooserPath) ? 0 : 1;
    EndMenu();
  });
  // A press of the right button on the "Area" heading, as the mouse gives it.
  RECT head{};
  host.grid->GetCellRect(0, 2, &head);
  POINT at{head.left + 10, head.top + 5};
  POINT screen = at;
  ClientToScreen(host.grid->m_hWnd, &screen);
  SetCursorPos(screen.x, screen.y);
  host.grid->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
  return g_chooserResult;
}

void UseProfile(CProfile& profile, const char* folder) {
  RegSetStoreFolder(folder);
  profile.SetRegistryKey("Orvelion");
  profile.SetProfileName("Kestrune");
  AfxSetProfile(&profile);
}

int SXInput(const char* path, const char* folder) {
  XTest x;
  if (!x.Load()) {
    std::fprintf(stderr, "no X display with the test extension: skipped\n");
    return 77;
  }
  CProfile profile;
  UseProfile(profile, folder);
  profile.WriteProfileString("DMXSettings", "DMXDimSysInfo", nullptr);  // a first run: no layout yet
  int failures = 0;
  std::vector<int> widths;
  {
    SXHost host;
    if (!host.Make(true)) return 1;
    HostRecordGrid* g = host.grid.get();
    RunFor(300);
    auto check = [&](const std::function<bool()>& ok, const char* what) {
      auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (!ok() && std::chrono::steady_clock::now() < end) RunFor(20);
      if (!ok()) {
        std::fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
      }
    };
    auto stored = [&](const char* entry) {
      for (const std::string& s : g->stored)
        if (s == entry) return true;
      return false;
    };
    constexpr unsigned long kReturn = 0xFF0D, kShift = 0xFFE1, kControl = 0xFFE3, kDown = 0xFF54;
    check([&] { return !g->IsLayoutLoaded(); }, "a first run has no stored layout");
    // Typing on a cell opens its edit box; Enter stores the text.
    x.Click(host.ScreenPoint(1, 1));
    check([&] { return g->GetFocusCell() == CCellID(1, 1); }, "a click gives the name cell the focus");
    x.Type("lobby");
    x.Key(kReturn);
    check([&] { return std::strcmp(g->GetCellText(1, 1), "lobby") == 0; }, "the typed name is in the cell");
    check([&] { return stored("1,1=lobby"); }, "the typed name reached the store step");
    // A numeric cell clamps what is typed and shows what it stores.
    x.Click(host.ScreenPoint(2, 2));
    x.Type("0");
    x.Key(kReturn);
    check([&] { return std::strcmp(g->GetCellText(2, 2), "1") == 0; }, "0 in a 1..65535 cell shows 1");
    // Select names and areas of rows 1 and 2, copy, and paste them at row 6.
    x.Click(host.ScreenPoint(1, 1));
    x.Hold(kShift, true);
    x.Click(host.ScreenPoint(2, 2));
    x.Hold(kShift, false);
    check([&] { return g->GetSelectedCellRange() == CCellRange(1, 1, 2, 2); },
          "Shift+click selects the block");
    x.Key('c', kControl);
    x.Click(host.ScreenPoint(6, 1));
    x.Key('v', kControl);
    check([&] { return std::strcmp(g->GetCellText(6, 1), "lobby") == 0; },
          "the block's first name is pasted");
    check([&] { return std::strcmp(g->GetCellText(7, 1), "Stage left") == 0; }, "its second name too");
    check([&] { return static_cast<CGridCellSXNumeric*>(g->GetCell(6, 2))->GetValue() == 3; },
          "the first area is pasted into the numeric cell's value");
    check([&] { return static_cast<CGridCellSXNumeric*>(g->GetCell(7, 2))->GetValue() == 1; },
          "the second area too");
    check(
        [&] { return stored("6,1=lobby") && stored("7,1=Stage left") && stored("6,2=3") && stored("7,2=1"); },
        "every pasted cell reached the store step");
    check([&] { return g->GetSelectedCellRange() == CCellRange(6, 1, 7, 2); },
          "the pasted block is selected");
    // A click on the third rectangle of row 3's join mask clears bit 2.
    RECT join{};
    g->GetCellRect(3, 4, &join);
    const int w = (join.right - join.left) / 8;
    x.Click(host.ScreenPoint(3, 4, 2 * w + w / 2, 6));
    auto* mask = static_cast<CGridCellSXJoin*>(g->GetCell(3, 4));
    check([&] { return mask->GetJoin() == 251; }, "the join mask reads 251");
    check([&] { return !g->toggled.empty() && g->toggled.back() == CCellID(3, 4); },
          "the grid heard of the toggle");
    // A click on an on/off button flips it.
    auto* sw = static_cast<CGridCellSXOnOff*>(g->GetCell(4, 5));
    const int was = sw->GetState();
    x.Click(host.ScreenPoint(4, 5));
    check([&] { return sw->GetState() != was; }, "the switch button flips");
    check([&] { return g->toggled.size() == 2 && g->toggled.back() == CCellID(4, 5); }, "and reports itself");
    // Widen the name column by dragging its divider 24 pixels to the right: the
    // column then reaches from its left edge to where the pointer was let go.
    RECT head{};
    g->GetCellRect(0, 1, &head);
    POINT divider{head.right - 1, (head.top + head.bottom) / 2};
    ClientToScreen(g->m_hWnd, &divider);
    const int before = g->GetColumnWidth(1);
    x.Move(divider);
    x.Button(true);
    x.Move(POINT{divider.x + 12, divider.y});
    x.Move(POINT{divider.x + 24, divider.y});
    x.Button(false);
    check([&] { return g->GetColumnWidth(1) == head.right - 1 + 24 - head.left; },
          "the divider drag widens the name column");
    std::fprintf(stderr, "name column: %d -> %d\n", before, g->GetColumnWidth(1));
    // The chooser: a right click on a heading opens the menu (its own loop runs
    // while the button is held, so the keys come from another thread); the
    // sixth entry, "Power", is chosen with the keyboard.
    const POINT heading = host.ScreenPoint(0, 2);
    x.Move(heading);
    x.SetPumping(false);
    std::thread driver([&] {
      auto pause = [] { usleep(150000); };
      x.Button(true, 3);
      pause();
      x.Button(false, 3);
      pause();
      for (int i = 0; i < 6; ++i) {
        x.Key(kDown);
        pause();
      }
      x.Key(kReturn);
    });
    RunFor(2000);
    driver.join();
    x.SetPumping(true);
    check([&] { return g->GetColumnWidth(6) == 0; }, "the chooser hides the Power column");
    if (!Save(host.frame, path)) ++failures;
    for (int c = 0; c < g->GetColumnCount(); ++c) widths.push_back(g->GetColumnWidth(c));
  }  // the grid goes: its layout is written to the profile
  std::ofstream expected(std::string(folder) + "/widths.txt");
  for (int w : widths) expected << w << "\n";
  std::fprintf(stderr, "layout: %s\n",
               profile.GetProfileString("DMXSettings", "DMXDimSysInfo", "").GetString());
  AfxSetProfile(nullptr);
  return failures ? 1 : 0;
}

// The second run: the layout the first left in the profile comes back.
int SXCheck(const char* folder) {
  CProfile profile;
  UseProfile(profile, folder);
  std::vector<int> expected;
  std::ifstream in(std::string(folder) + "/widths.txt");
  for (int w; in >> w;) expected.push_back(w);
  int failures = 0;
  {
    SXHost host;
    if (!host.Make(true)) return 1;
    HostRecordGrid* g = host.grid.get();
    if (!g->IsLayoutLoaded()) {
      std::fprintf(stderr, "FAILED: no layout was loaded\n");
      ++failures;
    }
    std::vector<int> widths;
    for (int c = 0; c < g->GetColumnCount(); ++c) widths.push_back(g->GetColumnWidth(c));
    if (widths != expected || expected.size() != 8 || expected[6] != 0) {
      std::fprintf(stderr, "FAILED: the widths of the first run do not come back\n");
      ++failures;
    }
    // The hidden column is shown again with the width it had.
    g->SendMessage(WM_COMMAND, GRIDSX_CHOOSER_BASE + 6, 0);
    if (g->GetColumnWidth(6) <= 0) {
      std::fprintf(stderr, "FAILED: the hidden column does not come back with its width\n");
      ++failures;
    }
  }
  AfxSetProfile(nullptr);
  return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s shot|input FILE.png\n", argv[0]);
    return 2;
  }
  int one = 1;
  if (!StartQtHost(one, argv)) return std::strstr(argv[1], "input") ? 77 : 1;
  const std::string mode = argv[1];
  int code = 2;
  if (mode == "shot")
    code = Shot(argv[2]);
  else if (mode == "edit")
    code = EditShot(argv[2]);
  else if (mode == "list")
    code = ListShot(argv[2]);
  else if (mode == "input")
    code = Input(argv[2]);
  else if (mode == "sx")
    code = SXShot(argv[2]);
  else if (mode == "sxedit")
    code = SXEditShot(argv[2]);
  else if (mode == "sxlist")
    code = SXListShot(argv[2]);
  else if (mode == "chooser")
    code = ChooserShot(argv[2]);
  else if (mode == "sxinput" && argc > 3)
    code = SXInput(argv[2], argv[3]);
  else if (mode == "sxcheck")
    code = SXCheck(argv[2]);
  StopQtHost();
  return code;
}
