// A small window that draws a few shapes and texts and writes its picture to
// the PNG file named on the command line.
#include <cstdio>
#include <cstring>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemTables.h"
#include "platform/qt/QtHost.h"
#include "platform/window/ScrollBar.h"

namespace {

HFONT Font(const char* face, LONG height, LONG weight = FW_NORMAL, LONG escapement = 0) {
  LOGFONT lf;
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfEscapement = escapement;
  std::strcpy(lf.lfFaceName, face);
  return CreateFontIndirect(&lf);
}

void Paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  // A red rectangle with a black frame, a blue ellipse and a green triangle.
  HBRUSH red = CreateSolidBrush(RGB(220, 0, 0));
  HGDIOBJ oldBrush = SelectObject(dc, red);
  Rectangle(dc, 10, 10, 70, 50);
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 200));
  SelectObject(dc, blue);
  Ellipse(dc, 80, 10, 140, 50);
  HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
  SelectObject(dc, green);
  POINT tri[3] = {{150, 50}, {180, 10}, {210, 50}};
  Polygon(dc, tri, 3);
  // A hatched square and a diagonal line.
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(128, 0, 128));
  SelectObject(dc, hatch);
  Rectangle(dc, 220, 10, 260, 50);
  MoveToEx(dc, 270, 10, nullptr);
  LineTo(dc, 300, 50);
  SelectObject(dc, oldBrush);
  // Texts: left, centred and ellipsised, and one turned upwards.
  HFONT sans = Font("Arial", -13);
  HFONT mono = Font("Courier New", -12, FW_BOLD);
  HFONT up = Font("Tahoma", -11, FW_NORMAL, 900);
  HGDIOBJ oldFont = SelectObject(dc, sans);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  TextOut(dc, 10, 60, "Hello, Kestrune", 15);
  RECT centred{10, 80, 300, 100};
  DrawText(dc, "Centred &text", -1, &centred, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
  SelectObject(dc, mono);
  RECT narrow{10, 105, 120, 125};
  DrawText(dc, "A long line that does not fit", -1, &narrow, DT_SINGLELINE | DT_END_ELLIPSIS);
  SelectObject(dc, up);
  TextOut(dc, 285, 140, "Up", 2);
  SelectObject(dc, oldFont);
  // A raised edge with a caption close button inside.
  RECT edge{130, 105, 200, 140};
  DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  RECT button{210, 110, 226, 124};
  DrawFrameControl(dc, &button, DFC_CAPTION, DFCS_CAPTIONCLOSE);
  EndPaint(hwnd, &ps);
  for (HGDIOBJ o : {HGDIOBJ(red), HGDIOBJ(blue), HGDIOBJ(green), HGDIOBJ(hatch), HGDIOBJ(sans), HGDIOBJ(mono),
                    HGDIOBJ(up)})
    DeleteObject(o);
}

LRESULT DemoProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    Paint(hwnd);
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s picture.png\n", argv[0]);
    return 2;
  }
  if (!StartQtHost(argc, argv)) return 1;
  WNDCLASS wc;
  wc.lpfnWndProc = DemoProc;
  wc.lpszClassName = "KestruneDemo";
  RegisterClass(&wc);
  HWND hwnd = CreateWindowEx(0, "KestruneDemo", "Drawing demonstration", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                             40, 40, 320, 200, nullptr, nullptr, nullptr, nullptr);
  if (!hwnd) return 1;
  // A vertical scroll bar a quarter of the way down.
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  si.nMax = 99;
  si.nPage = 25;
  si.nPos = 25;
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  UpdateWindow(hwnd);
  bool ok = SaveWindowPng(hwnd, argv[1]);
  DestroyWindow(hwnd);
  StopQtHost();
  return ok ? 0 : 1;
}
