// A small program hosting the toolkit's hex editor as a view would.
//   toolkit_controls_host shot DIR    writes hexedit.png (128 KB, scrolled, a selection) and
//                                     hexedit-menu.png (its context menu open) into DIR
//   toolkit_controls_host input FILE  under an X display, edits bytes with real mouse and
//                                     key events (XTest), also through the context menu,
//                                     checks them and writes the pictures (FILE, and FILE
//                                     with "-menu" before ".png" while the menu is open)
// Exit codes: 0 passed, 1 failed, 77 skipped (no X display or no XTest).
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QImage>

#include "platform/controls/Controls.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemTables.h"
#include "platform/qt/QtHost.h"
#include "platform/window/Clipboard.h"
#include "platform/framework/Dialog.h"
#include "platform/controls/Rebar.h"
#include "tests/support/HostSupport.h"
#include "uitoolkit/controls/ColorCellPopup.h"
#include "uitoolkit/controls/ColorDialog.h"
#include "uitoolkit/controls/HexEdit.h"
#include "uitoolkit/core/GlobalData.h"
#include "uitoolkit/core/WndHook.h"
#include "uitoolkit/menus/MenuWndHook.h"

namespace {

void RunFor(int milliseconds) { PumpMessagesFor(milliseconds); }

bool Save(HWND hwnd, const std::string& path) { return SaveWindowShot(hwnd, path.c_str()); }

struct HexHost {
  HWND frame = nullptr;
  std::unique_ptr<CKTHexEdit> edit;
  HWND button = nullptr;

  HexHost() = default;
  HexHost(const HexHost&) = delete;
  HexHost& operator=(const HexHost&) = delete;
  // The editor and its button go with the frame before the host thread stops.
  ~HexHost() {
    if (frame && IsWindow(frame)) DestroyWindow(frame);
  }

  bool Make() {
    WNDCLASS wc;
    wc.lpfnWndProc = &DefWindowProc;
    wc.lpszClassName = "HexHostFrame";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    RegisterClass(&wc);
    frame = CreateWindowEx(0, "HexHostFrame", "Hex editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 560, 300,
                           nullptr, nullptr, nullptr, nullptr);
    if (!frame) return false;
    edit = std::make_unique<CKTHexEdit>();
    if (!edit->Create("Edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, CRect(8, 8, 440, 250),
                      CWnd::FromHandle(frame), 100))
      return false;
    button = CreateWindowEx(0, WC_BUTTON, "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 450, 8, 80, 24, frame,
                            reinterpret_cast<HMENU>(1), nullptr, nullptr);
    std::vector<BYTE> data(128 * 1024);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(i * 7 + (i >> 8));
    const char text[] = "Kestrune hex editor";
    std::memcpy(data.data() + 0x40, text, sizeof text - 1);
    edit->SetData(data.data(), static_cast<int>(data.size()));
    ShowWindow(frame, SW_SHOW);
    return true;
  }
  std::vector<BYTE> Data() const {
    std::vector<BYTE> out(static_cast<size_t>(edit->GetDataLength()));
    edit->GetData(out.data(), static_cast<int>(out.size()));
    return out;
  }
  // Screen point of a byte's cell in an area.
  POINT Cell(int offset, int area) const {
    const HexEditModel& m = edit->Model();
    const int row = offset / m.BytesPerRow() - m.TopRow();
    const int column = offset % m.BytesPerRow();
    const int x = area == HexEditModel::kChars ? m.CharsX() + column * m.CharWidth()
                                                : m.HexX() + 3 * column * m.CharWidth();
    POINT p{x + m.CharWidth() / 2, row * m.LineHeight() + m.LineHeight() / 2};
    ClientToScreen(edit->m_hWnd, &p);
    return p;
  }
};

// Takes a picture of the screen around the frame once the editor's context menu is open;
// then closes the menu, or leaves it to the keys of the test.
class MenuShot : public CKTWndHook {
 public:
  static constexpr UINT_PTR kTimer = 0x51;
  std::string m_path;
  RECT m_area{};
  bool m_close = true;
  int m_loops = 0;
  bool m_saved = false;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_ENTERMENULOOP) {
      ++m_loops;
      SetTimer(m_hWnd, kTimer, 400, nullptr);
    }
    if (message == WM_TIMER && wParam == kTimer) {
      KillTimer(m_hWnd, kTimer);
      // The menu and its shadow band may reach beyond the frame.
      if (CKTMenuWndHook* menu = KTMenuWndHooks().Newest()) {
        RECT r;
        GetWindowRect(menu->GetHookedWindow(), &r);
        r.right += 4;
        r.bottom += 4;
        UnionRect(&m_area, &m_area, &r);
      }
      HDC screen = GetDC(nullptr);
      const QImage picture = DcImage(screen)->copy(m_area.left, m_area.top, m_area.right - m_area.left,
                                                   m_area.bottom - m_area.top);
      ReleaseDC(nullptr, screen);
      m_saved = picture.save(QString::fromStdString(m_path), "PNG");
      if (m_saved) std::printf("%s\n", m_path.c_str());
      if (m_close) PostMessage(m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
      return 0;
    }
    return CKTWndHook::WindowProc(message, wParam, lParam);
  }
};

// The area of a picture of the frame with the context menu open on it.
RECT AroundFrame(HWND frame) {
  RECT r;
  GetWindowRect(frame, &r);
  return r;
}

// The colour dialog's two pages: the standard one with a colour of the honeycomb chosen
// (outlined), the custom one with the crosshair and the luminance marker.
int ColourShots(const char* dir) {
  int failures = 0;
  int step = 0;
  CKTColorDialog dialog(RGB(0x33, 0x99, 0xFF), RGB(0x80, 0x00, 0x00), KT_CD_HEXEDIT | KT_CD_SUNKENSWATCH);
  ModalIdleHook previous = SetModalIdleHook([&](CWnd* w) {
    auto* d = static_cast<CKTColorDialog*>(w);
    switch (step++) {
      case 0:
        if (!Save(d->m_hWnd, std::string(dir) + "/colour-standard.png")) ++failures;
        d->SetActivePage(1);
        break;
      case 1: {
        CKTSpectrumCtrl& spectrum = d->GetCustomPage()->m_spectrum;
        spectrum.SetFocus();
        if (!Save(d->m_hWnd, std::string(dir) + "/colour-custom.png")) ++failures;
        break;
      }
      default: d->SendMessage(WM_COMMAND, IDCANCEL); break;
    }
  });
  dialog.DoModal();
  // With a smaller toolkit font the pages shrink, and the honeycomb with them.
  LOGFONT lf{};
  lf.lfHeight = -8;
  std::strcpy(lf.lfFaceName, "Tahoma");
  CFont small;
  small.CreateFontIndirect(&lf);
  ktAfxData->SetInterfaceFont(&small);
  {
    CKTColorDialog smaller(RGB(0x11, 0x11, 0x11), RGB(0x80, 0x00, 0x00), KT_CD_HEXEDIT);
    SetModalIdleHook([&](CWnd* w) {
      if (!Save(w->m_hWnd, std::string(dir) + "/colour-small-font.png")) ++failures;
      w->SendMessage(WM_COMMAND, IDCANCEL);
    });
    smaller.DoModal();
  }
  ktAfxData->UpdateFonts();
  SetModalIdleHook(std::move(previous));
  return failures ? 1 : 0;
}

// The picker: sixteen colours with "More Colors..." marked for a colour in no cell and a
// hot cell; forty colours with "No Fill".
int PickerShots(const char* dir) {
  int failures = 0;
  CKTColorCellPopup::RecentColors() = {RGB(200, 30, 90), RGB(10, 20, 30)};
  const struct {
    DWORD style;
    COLORREF current;
    int hot;
    const char* name;
  } shots[] = {{KT_CP_MORECOLORS, RGB(10, 20, 30), 3, "/picker.png"},
               {KT_CP_EXTENDED | KT_CP_NOFILL, RGB(51, 153, 102), 0, "/picker-extended.png"}};
  for (const auto& shot : shots) {
    // A picker closes when the program loses the focus. Under a display
    // without a window manager nothing takes the keyboard back when the
    // picker before goes, and the X server's word that the program has lost
    // it can come after the next picker opened and close that one: it is
    // opened again (the program stays without the focus from then on).
    bool saved = false;
    for (int attempt = 0; attempt < 3 && !saved; ++attempt) {
      CKTColorCellPopup popup;
      const RECT button{60, 60, 83, 82};
      if (!popup.Create(&button, nullptr, shot.style, shot.current, RGB(0, 0, 0))) return 1;
      RunFor(50);
      if (!IsWindow(popup.m_hWnd)) continue;
      UpdateWindow(popup.m_hWnd);
      popup.SelectCell(shot.hot);
      RunFor(50);
      if (!IsWindow(popup.m_hWnd)) continue;
      saved = SaveWindowPng(popup.m_hWnd, (std::string(dir) + shot.name).c_str());
      ReleaseCapture();
      popup.DestroyWindow();
    }
    if (!saved) ++failures;
    std::printf("%s%s\n", dir, shot.name);
  }
  CKTColorCellPopup::RecentColors().clear();
  return failures ? 1 : 0;
}

// A rebar of three bands in two rows: a captioned band with buttons, a band with an edit, and a
// band that starts a row.
int RebarShot(const char* dir) {
  HWND frame = CreateWindowEx(0, "HexHostFrame", "Rebar", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 420, 140,
                              nullptr, nullptr, nullptr, nullptr);
  HWND rebar = CreateWindowEx(0, REBARCLASSNAME, "",
                              WS_CHILD | WS_VISIBLE | RBS_VARHEIGHT | RBS_BANDBORDERS | CCS_NODIVIDER |
                                  CCS_NOPARENTALIGN | CCS_NORESIZE,
                              0, 0, 400, 60, frame, nullptr, nullptr, nullptr);
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  SendMessage(rebar, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  auto add = [&](HWND child, const char* text, UINT cx, UINT cy, UINT style, UINT id) {
    SendMessage(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    REBARBANDINFO info;
    info.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_ID | RBBIM_STYLE | (text ? RBBIM_TEXT : 0);
    info.hwndChild = child;
    info.cxMinChild = 60;
    info.cyMinChild = cy;
    info.cx = cx;
    info.wID = id;
    info.fStyle = style;
    info.lpText = const_cast<char*>(text);
    SendMessage(rebar, RB_INSERTBAND, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&info));
  };
  add(CreateWindowEx(0, WC_BUTTON, "Scan", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, frame, nullptr, nullptr, nullptr),
      "Network", 170, 22, 0, 1);
  add(CreateWindowEx(WS_EX_CLIENTEDGE, WC_EDIT, "Lobby dimmer", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, frame, nullptr,
                     nullptr, nullptr),
      "Find", 200, 20, RBBS_CHILDEDGE, 2);
  add(CreateWindowEx(0, WC_STATIC, "Ready", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, frame, nullptr, nullptr, nullptr),
      nullptr, 120, 18, RBBS_BREAK, 3);
  const int height = static_cast<int>(SendMessage(rebar, RB_GETBARHEIGHT, 0, 0));
  SetWindowPos(rebar, nullptr, 0, 0, 400, height, SWP_NOZORDER | SWP_NOMOVE);
  const bool ok = Save(frame, std::string(dir) + "/rebar.png");
  DestroyWindow(frame);
  return ok ? 0 : 1;
}

int Shot(const char* dir) {
  HexHost host;
  if (!host.Make()) return 1;
  SetFocus(host.edit->m_hWnd);
  host.edit->SendMessage(WM_VSCROLL, SB_LINEDOWN);
  host.edit->SendMessage(WM_VSCROLL, SB_LINEDOWN);
  host.edit->SetSelection(0x43, 0x4E);  // "strune hex " in the hex column
  if (!Save(host.frame, std::string(dir) + "/hexedit.png")) return 1;
  // The context menu as the keyboard opens it, with its images, the flat look and its shadow.
  MenuShot shot;
  shot.m_path = std::string(dir) + "/hexedit-menu.png";
  shot.m_area = AroundFrame(host.frame);
  shot.HookWindow(host.edit->m_hWnd);
  host.edit->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(host.edit->m_hWnd), MAKELPARAM(-1, -1));
  RunFor(50);
  shot.HookWindow(static_cast<HWND>(nullptr));
  if (!shot.m_saved) return 1;
  return ColourShots(dir) | PickerShots(dir) | RebarShot(dir);
}

// Real input through the host's own loop; clicks send press and release
// together: the editor watches a pressed button for a drag in a loop of its
// own, which this thread could not leave to send the release later.
struct XTest : CXTestInput {
  XTest() : CXTestInput(Pump([](int milliseconds) { RunFor(milliseconds); })) {}
  void Press(unsigned long sym, bool down) { Hold(sym, down); }
  void With(unsigned long modifier, unsigned long sym) { Key(sym, modifier); }
  void Click(POINT p) { Tap(p); }
};

constexpr unsigned long kRight = 0xFF53, kDown = 0xFF54, kHome = 0xFF50, kEnd = 0xFF57, kTab = 0xFF09,
                        kDelete = 0xFFFF, kInsert = 0xFF63, kBackSpace = 0xFF08, kShift = 0xFFE1,
                        kControl = 0xFFE3, kPageDown = 0xFF56;

int Input(const char* path) {
  XTest x;
  if (!x.Load()) {
    std::fprintf(stderr, "no X display with the test extension: skipped\n");
    return 77;
  }
  HexHost host;
  if (!host.Make()) return 1;
  RunFor(300);
  const std::vector<BYTE> original = host.Data();
  int failures = 0;
  auto check = [&](const std::function<bool()>& ok, const char* what) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ok() && std::chrono::steady_clock::now() < end) RunFor(20);
    if (!ok()) {
      std::fprintf(stderr, "FAILED: %s\n", what);
      ++failures;
    }
  };
  const HexEditModel& m = host.edit->Model();
  x.Click(host.Cell(2, HexEditModel::kHigh));
  check([&] { return GetFocus() == host.edit->m_hWnd; }, "a click gives the editor the focus");
  check([&] { return m.Caret() == 2 && m.CaretArea() == HexEditModel::kHigh; }, "the caret is on byte 2");
  x.Type("41");
  check([&] { return host.Data()[2] == 0x41; }, "typing 4 1 writes 0x41");
  check([&] { return m.Caret() == 3; }, "and moves on to byte 3");
  x.Type("g");
  check([&] { return host.Data()[3] == original[3]; }, "a letter that is no digit changes nothing");
  x.Key(kTab);
  check([&] { return m.CaretArea() == HexEditModel::kChars; }, "Tab goes to the character column");
  x.Type("z");
  check([&] { return host.Data()[3] == 'z'; }, "a character is stored as it is");
  x.Key(kDown);
  x.Key(kRight);
  check([&] { return m.Caret() == 13; }, "Down and Right move by a row and a byte");
  x.Key(kInsert);
  check([&] { return host.Data().size() == original.size() + 1 && host.Data()[13] == 0; },
        "Insert puts a zero byte in");
  x.Key(kDelete);
  check([&] { return host.Data().size() == original.size() && host.Data()[13] == original[13]; },
        "Delete takes it out again");
  x.Key(kPageDown);
  check([&] { return m.Top() > 0 && m.Caret() >= m.Top(); }, "Page Down scrolls and the caret comes along");
  x.With(kControl, kEnd);
  check([&] { return m.Caret() == static_cast<int>(original.size()) && m.Top() == m.MaxTop(); },
        "Ctrl+End goes to the end of 128 KB and shows it");
  x.Type("q");
  check([&] { return host.Data().size() == original.size() + 1 && host.Data().back() == 'q'; },
        "typing at the end grows the data");
  x.Key(kBackSpace);
  check([&] { return host.Data().size() == original.size(); }, "Backspace takes the byte back");
  x.With(kControl, kHome);
  check([&] { return m.Caret() == 0 && m.Top() == 0; }, "Ctrl+Home goes back to the start");
  x.Press(kShift, true);
  x.Key(kRight);
  x.Key(kRight);
  x.Key(kRight);
  x.Press(kShift, false);
  int from = 0;
  int to = 0;
  check([&] { return m.Normalised(&from, &to) && from == 0 && to == 3; }, "Shift+Right selects three bytes");
  x.With(kControl, 'c');
  check(
      [&] {
        if (!OpenClipboard(nullptr)) return false;
        auto block = static_cast<HGLOBAL>(GetClipboardData(RegisterClipboardFormat("BinaryData")));
        const bool ok = block && GlobalSize(block) == 3 &&
                        std::memcmp(GlobalLock(block), host.Data().data(), 3) == 0;
        if (block) GlobalUnlock(block);
        CloseClipboard();
        return ok;
      },
      "Ctrl+C copies the three bytes");
  x.Key(kDelete);
  check([&] { return host.Data().size() == original.size() - 3; }, "Delete removes the selection");
  x.With(kControl, 'v');
  check([&] { return host.Data().size() == original.size() && host.Data()[2] == 0x41 && host.Data()[3] == 'z'; },
        "Ctrl+V puts them back");
  // A drag with the mouse selects from one byte to another.
  const POINT a = host.Cell(0x41, HexEditModel::kHigh);
  const POINT b = host.Cell(0x4C, HexEditModel::kHigh);
  x.Move(a);
  x.SetPumping(false);
  x.Button(true);
  x.Move(POINT{a.x + 6, a.y});
  x.Move(b);
  RunFor(200);
  x.SetPumping(true);
  x.Move(POINT{b.x + 1, b.y});
  x.SetPumping(false);
  x.Button(false);
  x.SetPumping(true);
  RunFor(150);
  check([&] { return m.Normalised(&from, &to) && from == 0x41 && to == 0x4D; }, "a drag selects bytes");
  check([&] { return GetCapture() == nullptr; }, "the capture ends with the button");
  // The caret, gone while the selection was dragged, is back at its end.
  check(
      [&] {
        POINT caret{};
        return m.Caret() == 0x4C && GetCaretPos(&caret) &&
               caret.x == m.HexX() + 3 * (0x4C % m.BytesPerRow()) * m.CharWidth() &&
               caret.y == (0x4C / m.BytesPerRow() - m.TopRow()) * m.LineHeight();
      },
      "the caret is back at the selection's end");
  // The context menu by a right click in the selection; "&Delete" chosen by its key, which
  // another thread sends while this one runs the menu's loop.
  MenuShot shot;
  shot.m_path = std::string(path);
  shot.m_path.insert(shot.m_path.size() > 4 ? shot.m_path.size() - 4 : shot.m_path.size(), "-menu");
  shot.m_close = false;
  shot.m_area = AroundFrame(host.frame);
  shot.HookWindow(host.edit->m_hWnd);
  const size_t before = host.Data().size();
  std::thread keys([] {
    XTest typist;
    typist.SetPumping(false);
    if (!typist.Load()) return;
    usleep(1200 * 1000);
    typist.Type("d");
  });
  x.Tap(host.Cell(0x45, HexEditModel::kHigh), 3);
  keys.join();
  check([&] { return shot.m_loops == 1; }, "a right click opens the context menu once");
  check([&] { return shot.m_saved; }, "the open menu's picture is taken");
  check([&] { return host.Data().size() == before - 12 && host.Data()[0x41] == original[0x4D]; },
        "D in the menu deletes the selected bytes");
  shot.HookWindow(static_cast<HWND>(nullptr));
  x.With(kShift, kTab);
  check([&] { return GetFocus() == host.button; }, "Shift+Tab in the hex column leaves the editor");
  if (!Save(host.frame, path)) ++failures;
  return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s shot DIR | input FILE.png\n", argv[0]);
    return 2;
  }
  int one = 1;
  if (!StartQtHost(one, argv)) return std::strcmp(argv[1], "input") == 0 ? 77 : 1;
  RegisterStandardControls();
  RegisterRebarControl();
  // The look the program's frame gives the toolkit: flat menus with shadows.
  KTGlobalData();
  ktAfxData->m_bFlatLook = TRUE;
  ktAfxData->m_bMenuShadows = TRUE;
  InstallMenuWindowHooks();
  const int code = std::strcmp(argv[1], "shot") == 0 ? Shot(argv[2]) : Input(argv[2]);
  StopQtHost();
  return code;
}
