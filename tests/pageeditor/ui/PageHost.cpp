// A small program that shows a touch-panel page the way the page view does:
// the widgets drawn at zoom 2, the centred alignment grid with snap on, the
// tracker on the selected widget and the widget tip. A press on a widget
// selects it; a drag of the tracker moves or sizes it, snapped to the grid,
// and the page record takes the new rectangle.
//   pageeditor_page_host shot FILE.png   draws it and writes its picture
//   pageeditor_page_host picker FILE.png the page picker of a device with pages
//   pageeditor_page_host fonts FILE.png  the font-management sheet
//   pageeditor_page_host chars FILE.png  the character table of the system font
//   pageeditor_page_host input FILE.png  under an X display, moves and sizes
//                                        the selected widget with real
//                                        pointer events (XTest), checks the
//                                        page record, writes the picture
// Exit codes: 0 passed, 1 failed, 77 skipped (no X display or no XTest).
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

#include "pageeditor/Grid.h"
#include "pageeditor/PanelResources.h"
#include "pageeditor/TPPageEd.h"
#include "pageeditor/Widget.h"
#include "pageeditor/TPLCDFontEnum.h"
#include "pageeditor/ui/TPLCDFontCharListCtrl.h"
#include "pageeditor/ui/TPLCDFontSh.h"
#include "pageeditor/ui/TPPageListCtrl.h"
#include "pageeditor/ui/TPToolTipCtrl.h"
#include "pageeditor/ui/TPTracker.h"
#include "platform/controls/Controls.h"
#include "platform/gdi/Surface.h"
#include "platform/qt/QtHost.h"
#include "tests/support/HostSupport.h"
#include "tests/pageeditor/PageBytes.h"
#include "tests/pageeditor/graphics/FontFixtures.h"
#include "tests/pageeditor/graphics/GraphicsFixtures.h"

namespace {

constexpr int kZoom = 2;
constexpr int kOrigin = 10;
constexpr int kGridSpacing = 10;
constexpr int kSelected = 4;

void RunFor(int milliseconds) { PumpMessagesFor(milliseconds); }

// A page of nine widgets: fills, borders, a slider, one- and two-line titles.
pagebytes::Bytes DemoPage() {
  using namespace pagebytes;
  struct W {
    const char* tag;
    unsigned x, y, w, h;
    unsigned style;  // text alignment | border << 4 | fill << 6
    const char* title;
  };
  const W widgets[] = {
      {"<butt>", 20, 20, 80, 30, 0x00, "Lights"},     {"<butt>", 120, 20, 80, 30, 0xA0, "Scenes"},
      {"<text>", 220, 20, 80, 30, 0x70, "Lobby"},      {"<butt>", 20, 70, 120, 40, 0xD0, "All Off"},
      {"<slid>", 280, 70, 20, 100, 0x00, ""},          {"<butt>", 160, 70, 100, 40, 0x20, "Blinds\nOpen"},
      {"<text>", 20, 130, 240, 24, 0xC1, "Level 75%"}, {"<butt>", 20, 180, 60, 40, 0xA0, "Up"},
      {"<butt>", 100, 180, 60, 40, 0xA0, "Down"},
  };
  Head page;
  page.tag = "<page>";
  page.id = 0;
  page.style = 0;
  std::vector<Bytes> records{V1Record(page, "", "Demo page", 0, Bytes(32, 0))};
  unsigned id = 1;
  for (const W& w : widgets) {
    Head h;
    h.tag = w.tag;
    h.id = id++;
    h.x = w.x, h.y = w.y, h.w = w.w, h.h = w.h;
    h.style = w.style;
    records.push_back(V1Record(h, "", w.title, 0, Bytes(32, 0)));
  }
  return Page(records);
}

// The page view's part that the aids serve: page, grid, tracker and tip.
class PageView : public CWnd {
 public:
  bool Make() {
    const pagebytes::Bytes bytes = DemoPage();
    CFFile file;
    file.SetName("PAGE0001PAG_");
    file.SetDevice(207, 1);
    file.SetData(bytes.data(), static_cast<DWORD>(bytes.size()));
    if (!m_editor.SetFile(&file)) return false;
    m_grid.SetSpacing(kGridSpacing);
    m_grid.SetFlags(CGrid::kShown | CGrid::kSnap | CGrid::kCentred);
    // As the view sets the tracker up from the grid and the zoom.
    const int s = m_grid.GetSpacing();
    m_tracker.m_nStyle = CRectTracker::dottedLine | CRectTracker::resizeOutside;
    m_tracker.SetGridSpacing(s * kZoom);
    m_tracker.SetSnap((m_grid.GetFlags() & CGrid::kSnap) != 0);
    m_tracker.SetPageOrigin(kOrigin, kOrigin);
    m_tracker.SetMinSize(5 * kZoom);
    if (m_grid.GetFlags() & CGrid::kCentred)
      m_tracker.SetGridOffset((160 % s) * kZoom, (120 % s) * kZoom);
    const int width = 2 * kOrigin + kPanelWidth * kZoom, height = 2 * kOrigin + kPanelHeight * kZoom;
    if (!CreateEx(WS_EX_APPWINDOW, AfxWndClassName(), "Page", WS_POPUP | WS_VISIBLE, 40, 40, width, height, nullptr,
                  nullptr))
      return false;
    m_tip.Create(this);
    m_tip.AddTool(this, "");
    Select(kSelected);
    return true;
  }

  void Select(int n) {
    m_selected = n;
    CRect r;
    if (n > 0 && m_editor.GetObjectRect(&r, n)) m_tracker.m_rect = ToView(r);
    Invalidate();
  }

  CRect PageRect(int n) const {
    CRect r;
    m_editor.GetObjectRect(&r, n);
    return r;
  }
  CRect TrackerRect() const { return m_tracker.m_rect; }
  int Selected() const { return m_selected; }

  static CRect ToView(const CRect& r) {
    return {kOrigin + kZoom * r.left, kOrigin + kZoom * r.top, kOrigin + kZoom * r.right,
            kOrigin + kZoom * r.bottom};
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_PAINT:
        Paint();
        return 0;
      case WM_ERASEBKGND:
        return 1;
      case WM_SETCURSOR:
        if (m_tracker.SetCursor(this, LOWORD(lParam))) return TRUE;
        break;
      case WM_LBUTTONDOWN:
        Press(POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
        return 0;
      case WM_MOUSEMOVE:
        Hover(POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
        break;
      default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }

 private:
  void Paint() {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(m_hWnd, &ps);
    CDC dc;
    dc.Attach(hdc);
    RECT client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, RGB(212, 208, 200));
    dc.FillSolidRect(kOrigin, kOrigin, kPanelWidth * kZoom, kPanelHeight * kZoom, RGB(255, 255, 255));
    CWidget widget;
    const int count = CTPPageEd::GetObjectCount(&m_editor);
    for (int n = 1; n < count; ++n) {
      CTPPageOb ob;
      if (!ReadRecord(n, &ob)) continue;
      widget.SetObject(&ob);
      widget.Draw(&dc, kOrigin, kOrigin, static_cast<float>(kZoom));
    }
    m_grid.Draw(&dc, kOrigin, kOrigin, static_cast<float>(kZoom));
    if (m_selected > 0) m_tracker.Draw(&dc);
    dc.Detach();
    EndPaint(m_hWnd, &ps);
  }

  bool ReadRecord(int n, CTPPageOb* ob) const { return ob->Attach(&m_editor, n); }

  void Press(POINT p) {
    int hit = m_selected > 0 ? m_tracker.HitTest(p) : CRectTracker::hitNothing;
    if (hit < 0) {
      const int n = m_editor.HitTest((p.x - kOrigin) / kZoom, (p.y - kOrigin) / kZoom, true);
      Select(n);
      UpdateWindow();
      if (n <= 0) return;
      hit = m_tracker.HitTest(p);
      if (hit < 0) return;
    }
    m_tracker.SetLimitRect(kOrigin, kOrigin, kOrigin + kPanelWidth * kZoom, kOrigin + kPanelHeight * kZoom);
    m_tracker.SetDragHandle(hit);
    if (m_tracker.Track(this, p)) {
      const CRect v = m_tracker.m_rect;
      const CRect page((v.left - kOrigin) / kZoom, (v.top - kOrigin) / kZoom, (v.right - kOrigin) / kZoom,
                       (v.bottom - kOrigin) / kZoom);
      m_editor.SetObjectRect(page, m_selected);
      Select(m_selected);
      std::printf("object %d moved to %ld,%ld %ldx%ld\n", m_selected, static_cast<long>(PageRect(m_selected).left),
                  static_cast<long>(PageRect(m_selected).top), static_cast<long>(PageRect(m_selected).Width()),
                  static_cast<long>(PageRect(m_selected).Height()));
      std::fflush(stdout);
    }
    m_tracker.SetDragHandle(-1);
    Invalidate();
  }

  void Hover(POINT p) {
    const int n = m_editor.HitTest((p.x - kOrigin) / kZoom, (p.y - kOrigin) / kZoom, true);
    if (n == m_tipObject) return;
    m_tipObject = n;
    const bool ctrlOnly = m_tip.LoadOptions();
    m_tip.Activate(!ctrlOnly || (GetKeyState(VK_CONTROL) & 0x8000));
    m_tip.UpdateWidgetTip(this, &m_editor, n);
  }

  CTPPageEd m_editor;
  CGrid m_grid;
  CTPTracker m_tracker;
  CTPToolTipCtrl m_tip;
  int m_selected = 0;
  int m_tipObject = -1;
};

bool Save(HWND hwnd, const char* path) { return SaveWindowShot(hwnd, path); }

int Shot(const char* path) {
  PageView view;
  if (!view.Make()) return 1;
  RunFor(100);
  return Save(view.m_hWnd, path) ? 0 : 1;
}

// A device with pages and fonts, as the pickers and the font sheet see it.
constexpr int kDeviceCode = 207;
constexpr int kDeviceBox = 12;

graphics_test::MemoryProject& DemoProject() {
  static graphics_test::MemoryProject project;
  static const bool filled = [] {
    CPanelProjectScope scope(&project);  // the font list is built through the project
    const char* const pages[][2] = {{"PAGE0001PAG_", "Main menu"}, {"PAGE0002PAG_", "Lighting"},
                                    {"PAGE0003PAG_", "Blinds"},    {"PAGE0010PAG_", "Scenes: lounge"},
                                    {"PAGE0011PAG_", "Scenes: hall"}, {"SETUP___PAG_", "Installer setup"}};
    for (const auto& page : pages) {
      pagebytes::Head h;
      h.tag = "<page>";
      h.id = 0;
      h.style = 0;
      project.Put(kDeviceCode, kDeviceBox, page[0], pagebytes::V1Record(h, "", page[1], 0, pagebytes::Bytes(32, 0)));
    }
    CFFile system;
    if (CTPLCDFontEnum::GetSystemFontFile(&system)) project.Put(kDeviceCode, kDeviceBox, "SYSTEM6XFNT_", system.Data());
    project.Put(kDeviceCode, kDeviceBox, "PROPFONTFNT_", graphics_test::ProportionalFont());
    CTPLCDFontEnum list;
    list.WriteEnumFile(kDeviceCode, kDeviceBox);
    int number = 0;
    project.Put(kDeviceCode, kDeviceBox, "LARGE___FNT_", graphics_test::FixedFont());
    list.AddFont(kDeviceCode, kDeviceBox, &number, 1, "LARGE___FNT_");
    list.ReadAndSetDefaultFont(kDeviceCode, kDeviceBox, 2);
    return true;
  }();
  (void)filled;
  return project;
}

// A plain window that holds one control, the size of a small dialog.
struct Holder : CWnd {
  bool Make(const char* title, int width, int height) {
    return CreateEx(WS_EX_APPWINDOW, AfxWndClassName(), title, WS_POPUP | WS_VISIBLE | WS_BORDER, 40, 40, width,
                    height, nullptr, nullptr) != FALSE;
  }
};

int PickerShot(const char* path) {
  CPanelProjectScope scope(&DemoProject());
  Holder holder;
  if (!holder.Make("Goto Page", 420, 330)) return 1;
  CTPPageListCtrl list;
  if (!list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                   RECT{8, 8, 412, 322}, &holder, 100))
    return 1;
  list.FillList(kDeviceCode, kDeviceBox, CTPPageListCtrl::kAllTargets);
  list.SelectPage(2);
  list.SetFocus();
  RunFor(100);
  const bool saved = Save(holder.m_hWnd, path);
  holder.DestroyWindow();
  return saved ? 0 : 1;
}

int CharsShot(const char* path) {
  CPanelProjectScope scope(&DemoProject());
  Holder holder;
  if (!holder.Make("Characters", 300, 260)) return 1;
  CTPLCDFontCharListCtrl chars;
  if (!chars.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                    RECT{8, 8, 180, 252}, &holder, 100))
    return 1;
  CWnd hint;
  hint.CreateEx(0, WC_STATIC, "", WS_CHILD | WS_VISIBLE, RECT{188, 8, 292, 100}, &holder, 101);
  chars.SetHintCtrlId(101);
  CFFile system;
  CTPLCDFontEnum::GetSystemFontFile(&system);
  chars.LoadFont(&system);
  chars.SetItemState(0, 0, LVIS_SELECTED | LVIS_FOCUSED);
  chars.SetItemState(33, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);  // 'A'
  chars.EnsureVisible(33, FALSE);
  chars.SetFocus();
  RunFor(100);
  const bool saved = Save(holder.m_hWnd, path);
  holder.DestroyWindow();
  return saved ? 0 : 1;
}

int FontsShot(const char* path) {
  CPanelProjectScope scope(&DemoProject());
  CFFile* list = DemoProject().GetDeviceFiles(kDeviceCode, kDeviceBox)->GetFile(0);
  bool saved = false;
  int turns = 0;
  ModalIdleHook previous = SetModalIdleHook([&](CWnd* sheet) {
    // A few idle turns first, so that the sheet has laid out and painted.
    if (++turns < 3) return;
    if (!saved) saved = Save(sheet->m_hWnd, path);
    sheet->PostMessage(WM_COMMAND, IDCANCEL);
  });
  CTPLCDFontSet::ManageFonts(list);
  SetModalIdleHook(std::move(previous));
  return saved ? 0 : 1;
}

// The pointer is driven from a second thread while this one pumps, so the
// input does not pump itself.
struct XTest : CXTestInput {
  XTest() : CXTestInput(false) {}
};

// A drag with the button held from one screen point to another. The
// tracker's loop runs on this thread while the button is down, so the
// pointer is driven from another thread while this one keeps pumping.
void Drag(XTest& x, POINT from, POINT to) {
  x.Move(from);
  RunFor(150);
  std::thread driver([&] {
    auto pause = [] { usleep(80000); };
    x.Button(true);
    pause();
    for (int i = 1; i <= 6; ++i) {
      x.Move(POINT{from.x + (to.x - from.x) * i / 6, from.y + (to.y - from.y) * i / 6});
      pause();
    }
    x.Button(false);
    pause();
  });
  RunFor(1200);
  driver.join();
  RunFor(200);
}

int Input(const char* path) {
  XTest x;
  if (!x.Load()) {
    std::fprintf(stderr, "skipped: no X display with the XTest extension\n");
    return 77;
  }
  PageView view;
  if (!view.Make()) return 1;
  RunFor(300);
  int failures = 0;
  auto check = [&](bool ok, const char* what) {
    if (!ok) {
      std::fprintf(stderr, "FAILED: %s\n", what);
      ++failures;
    }
  };
  auto screen = [&](POINT client) {
    ClientToScreen(view.m_hWnd, &client);
    return client;
  };
  const CRect before = view.PageRect(kSelected);  // 20,70 120 x 40
  // The body dragged by (47, 33) view pixels: its top-left corner goes to
  // view (97, 183), snapped to the grid lines at 10 + 20 k: (90, 170), the
  // size kept. In page pixels: (40, 80), 120 x 40.
  const CRect v = view.TrackerRect();
  const POINT body{(v.left + v.right) / 2, (v.top + v.bottom) / 2};
  Drag(x, screen(body), screen(POINT{body.x + 47, body.y + 33}));
  check(view.PageRect(kSelected) == CRect(40, 80, 160, 120), "the body drag moves the widget onto the grid");
  check(view.PageRect(kSelected).Width() == before.Width(), "the move keeps the width");
  // The bottom-right handle (outside the corner) dragged by (25, 15): the
  // corner goes from view (330, 250) to (355, 265), snapped to (350, 250).
  const CRect w = view.TrackerRect();
  const POINT corner{w.right + 3, w.bottom + 3};
  Drag(x, screen(corner), screen(POINT{corner.x + 25, corner.y + 15}));
  check(view.PageRect(kSelected) == CRect(40, 80, 170, 120), "the corner drag sizes the widget onto the grid");
  // A press on another widget selects it.
  const CRect other = PageView::ToView(view.PageRect(2));
  const POINT inside = screen(POINT{other.left + 10, other.top + 10});
  Drag(x, inside, inside);
  check(view.Selected() == 2, "a click on another widget selects it");
  check(view.PageRect(2) == CRect(120, 20, 200, 50), "a click without a drag leaves the widget");
  const CRect moved = view.PageRect(kSelected);
  std::fprintf(stderr, "widget %d: %ld,%ld-%ld,%ld\n", kSelected, static_cast<long>(moved.left),
               static_cast<long>(moved.top), static_cast<long>(moved.right), static_cast<long>(moved.bottom));
  view.Select(kSelected);
  if (!Save(view.m_hWnd, path)) ++failures;
  view.DestroyWindow();
  return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s shot|input FILE.png\n", argv[0]);
    return 2;
  }
  int one = 1;
  if (!StartQtHost(one, argv)) return std::strcmp(argv[1], "input") == 0 ? 77 : 1;
  RegisterStandardControls();
  AddPanelResources();
  const char* mode = argv[1];
  const int code = std::strcmp(mode, "shot") == 0     ? Shot(argv[2])
                   : std::strcmp(mode, "picker") == 0 ? PickerShot(argv[2])
                   : std::strcmp(mode, "fonts") == 0  ? FontsShot(argv[2])
                   : std::strcmp(mode, "chars") == 0  ? CharsShot(argv[2])
                                                      : Input(argv[2]);
  StopQtHost();
  return code;
}
