// Pictures of the toolkit's drop shadow (a popup over a window with text and
// coloured stripes, its shadow darkening what lies under its right and
// bottom edges) and of the toolkit's cursors with their hot spots. Written as PNG files into the folder named on the command
// line, so that a person can look at them and the offscreen and Xvfb sets can
// be compared.
#include <QPainter>
#include <cstdio>
#include <string>

#include "platform/framework/DC.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemTables.h"
#include "platform/qt/QtHost.h"
#include "platform/window/Window.h"
#include "platform/window/WindowHost.h"
#include "uitoolkit/core/DropShadow.h"
#include "uitoolkit/core/GlobalData.h"

namespace {

void Settle() {
  for (int round = 0; round < 3; ++round) {
    if (GetWindowHost()) GetWindowHost()->ProcessEvents(0);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
      if (m.message != WM_QUIT) DispatchMessage(&m);
    RedrawWindow(nullptr, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
}

HFONT Font() {
  static CFont* font = [] {
    auto* f = new CFont;
    f->CreatePointFont(80, "Tahoma");
    return f;
  }();
  return *font;
}

// The window under the popup: stripes of colour and lines of text.
LRESULT BackdropProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProc(hwnd, message, wParam, lParam);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  FillSolidRect(dc, &client, ktAfxData->m_clrBtnFace);
  const COLORREF stripes[] = {RGB(255, 255, 255), RGB(10, 36, 106), RGB(50, 200, 10), RGB(230, 180, 40)};
  for (int i = 0; i < 4; ++i) FillSolidRect(dc, 150 + 30 * i, 0, 30, client.bottom, stripes[i]);
  HGDIOBJ old = SelectObject(dc, Font());
  SetBkMode(dc, TRANSPARENT);
  for (int line = 0; line < 12; ++line) {
    RECT r{8, 8 + 18 * line, client.right, 26 + 18 * line};
    DrawText(dc, "The shadow darkens whatever lies beneath it.", -1, &r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  }
  SelectObject(dc, old);
  EndPaint(hwnd, &ps);
  return 0;
}

// The popup: a flat menu-like panel with a one-pixel border.
LRESULT PopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProc(hwnd, message, wParam, lParam);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  FillSolidRect(dc, &client, ktAfxData->m_clrFlatMenuBack);
  HBRUSH border = CreateSolidBrush(ktAfxData->m_clrFlatBorder);
  FrameRect(dc, &client, border);
  DeleteObject(border);
  HGDIOBJ old = SelectObject(dc, Font());
  SetBkMode(dc, TRANSPARENT);
  const char* const items[] = {"Dock", "Float", "Hide", "Customize..."};
  for (int i = 0; i < 4; ++i) {
    RECT r{24, 6 + 22 * i, client.right - 8, 26 + 22 * i};
    if (i == 1) {
      RECT hot{3, r.top, client.right - 3, r.bottom};
      FillSolidRect(dc, &hot, ktAfxData->m_clrFlatHot);
    }
    DrawText(dc, items[i], -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  SelectObject(dc, old);
  EndPaint(hwnd, &ps);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 2;
  }
  const std::string out = argv[1];
  if (!StartQtHost(argc, argv)) return 1;
  WNDCLASS wc;
  wc.lpfnWndProc = &BackdropProc;
  wc.lpszClassName = "ShotBackdrop";
  RegisterClass(&wc);
  wc.lpfnWndProc = &PopupProc;
  wc.lpszClassName = "ShotPopup";
  RegisterClass(&wc);

  HWND backdrop = CreateWindowEx(0, "ShotBackdrop", "", WS_POPUP, 20, 20, 360, 240, nullptr, nullptr, nullptr,
                                 nullptr);
  ShowWindow(backdrop, SW_SHOWNA);
  HWND popup = CreateWindowEx(0, "ShotPopup", "", WS_POPUP, 100, 60, 180, 100, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(popup, SW_SHOWNA);
  Settle();
  CKTDropShadow* shadow = AttachDropShadow(popup, TRUE, TRUE);
  (void)shadow;  // deletes itself with the popup
  Settle();

  int failures = 0;
  HDC screen = GetDC(nullptr);
  const QImage picture = DcImage(screen)->copy(20, 20, 360, 240);
  ReleaseDC(nullptr, screen);
  const std::string path = out + "/shadowed-popup.png";
  if (!picture.save(QString::fromStdString(path), "PNG")) {
    std::fprintf(stderr, "could not write %s\n", path.c_str());
    ++failures;
  }
  DestroyWindow(popup);
  DestroyWindow(backdrop);

  // The toolkit's cursors side by side, twice their size, on the button face.
  const HCURSOR cursors[] = {ktAfxData->m_hcurDragCopy, ktAfxData->m_hcurDragMove, ktAfxData->m_hcurDragNone,
                             ktAfxData->m_hcurHand,     ktAfxData->m_hcurHandNone, ktAfxData->m_hcurSplitHorz,
                             ktAfxData->m_hcurSplitVert};
  QImage sheet(8 + 72 * 7, 80, QImage::Format_RGB32);
  sheet.fill(ColorToPixel(ktAfxData->m_clrBtnFace));
  {
    QPainter p(&sheet);
    for (int i = 0; i < 7; ++i) {
      QImage cursor;
      POINT hot{};
      if (!CursorPicture(cursors[i], &cursor, &hot)) {
        std::fprintf(stderr, "cursor %d has no picture\n", i);
        ++failures;
        continue;
      }
      const QRect place(8 + 72 * i, 8, 64, 64);
      p.drawImage(place, cursor);
      p.fillRect(place.x() + 2 * hot.x, place.y() + 2 * hot.y, 2, 2, QColor(255, 0, 0));  // the hot spot
    }
  }
  const std::string cursorPath = out + "/toolkit-cursors.png";
  if (!sheet.save(QString::fromStdString(cursorPath), "PNG")) {
    std::fprintf(stderr, "could not write %s\n", cursorPath.c_str());
    ++failures;
  }
  StopQtHost();
  return failures ? 1 : 0;
}
