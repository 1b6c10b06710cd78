/*
 * Checks drag frames that cancel themselves, font enumeration, windows printed into a DC, and the
 * call that tells a drag from a click. Drawing goes to a white Mem bitmap, where Changed counts
 * the pixels that are no longer white. The print and drag tests create their windows from one
 * window class, which the print test registers when it is absent.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Surface.h"
#include "platform/window/WindowHost.h"

namespace {

struct Mem {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp;
  HGDIOBJ old;
  Mem(int w, int h) {
    bmp = CreateBitmap(w, h, 1, 32, nullptr);
    old = SelectObject(dc, bmp);
    RECT r{0, 0, w, h};
    FillSolidRect(dc, &r, RGB(255, 255, 255));
  }
  ~Mem() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  // The size must stay within the bitmap: GetPixel outside it gives CLR_INVALID, which would count
  // as changed.
  int Changed(int w, int h) {
    int n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) n += GetPixel(dc, x, y) != RGB(255, 255, 255);
    return n;
  }
};

TEST(DragRect, FramesAreInvertedAndTakenBackExactly) {
  Mem m(30, 30);
  RECT a{2, 2, 12, 12};
  DrawDragRect(m.dc, &a, SIZE{2, 2}, nullptr, SIZE{}, nullptr, nullptr);
  // A 10 x 10 frame two pixels thick has 64 pixels; the halftone inverts every other one.
  EXPECT_EQ(m.Changed(30, 30), 32);
  EXPECT_EQ(GetPixel(m.dc, 6, 6), RGB(255, 255, 255));  // inside untouched
  RECT b{5, 5, 15, 15};
  // Passing the previous rectangle and thickness takes that frame back in the same call. The two
  // frames overlap, so leftovers of the first would show in the count.
  DrawDragRect(m.dc, &b, SIZE{2, 2}, &a, SIZE{2, 2}, nullptr, nullptr);
  EXPECT_EQ(m.Changed(30, 30), 32);  // only the new frame shows
  EXPECT_EQ(GetPixel(m.dc, 2, 2), RGB(255, 255, 255));
  DrawDragRect(m.dc, nullptr, SIZE{}, &b, SIZE{2, 2}, nullptr, nullptr);
  EXPECT_EQ(m.Changed(30, 30), 0);
}

// The LPARAM carries the caller's list. A return of 0 stops the enumeration, so a face with no
// height or of another type would also cut the list short.
int CountFaces(const LOGFONT* lf, const TEXTMETRIC* tm, DWORD type, LPARAM l) {
  auto* names = reinterpret_cast<std::vector<std::string>*>(l);
  names->push_back(lf->lfFaceName);
  return tm->tmHeight > 0 && type == TRUETYPE_FONTTYPE;
}

TEST(Fonts, EnumerationListsTheFacesThatCanBeDrawn) {
  std::vector<std::string> names;
  LOGFONT all{};
  EXPECT_EQ(EnumFontFamiliesEx(nullptr, &all, CountFaces, reinterpret_cast<LPARAM>(&names), 0), 1);
  EXPECT_EQ(names.size(), 5u);
  names.clear();
  LOGFONT one{};
  // The match ignores case, and the callback gets the name as the system spells it.
  std::strcpy(one.lfFaceName, "courier new");
  EnumFontFamiliesEx(nullptr, &one, CountFaces, reinterpret_cast<LPARAM>(&names), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"Courier New"}));
  names.clear();
  std::strcpy(one.lfFaceName, "Wingdings");
  EnumFontFamiliesEx(nullptr, &one, CountFaces, reinterpret_cast<LPARAM>(&names), 0);
  EXPECT_TRUE(names.empty());
}

COLORREF g_fill = RGB(0, 160, 0);
// The control ID picks the colour: 9 is the child, so its pixels can be told from the parent's.
LRESULT FillProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT r{0, 0, 1000, 1000};
    FillSolidRect(dc, &r, GetDlgCtrlID(h) == 9 ? RGB(0, 0, 200) : g_fill);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

TEST(Print, WindowsPrintTheirFrameClientAndChildrenIntoADc) {
  WNDCLASS wc;
  if (!GetClassInfo(nullptr, "KPrint", &wc)) {
    wc.lpfnWndProc = FillProc;
    wc.lpszClassName = "KPrint";
    RegisterClass(&wc);
  }
  HWND p = CreateWindowEx(0, "KPrint", "", WS_POPUP | WS_BORDER | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr, nullptr,
                          nullptr);
  HWND c = CreateWindowEx(0, "KPrint", "", WS_CHILD | WS_VISIBLE, 10, 10, 10, 10, p, reinterpret_cast<HMENU>(9),
                          nullptr, nullptr);
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  Mem out(40, 30);
  // The one-pixel border puts the client area at (1,1), and the child at client (10,10) lands at
  // (11,11). That is why (12,12) is the child's and (10,10) still the parent's.
  SendMessage(p, WM_PRINT, reinterpret_cast<WPARAM>(out.dc), PRF_NONCLIENT | PRF_CLIENT | PRF_CHILDREN);
  EXPECT_EQ(GetPixel(out.dc, 0, 0), RGB(0, 0, 0));      // the border
  EXPECT_EQ(GetPixel(out.dc, 5, 5), RGB(0, 160, 0));    // the client area
  EXPECT_EQ(GetPixel(out.dc, 12, 12), RGB(0, 0, 200));  // the child, at its place inside the client area
  EXPECT_EQ(GetPixel(out.dc, 10, 10), RGB(0, 160, 0));
  Mem clientOnly(40, 30);
  SendMessage(p, WM_PRINT, reinterpret_cast<WPARAM>(clientOnly.dc), PRF_CLIENT);
  // Still in window coordinates: the client area at its place inside the frame, the frame left out.
  EXPECT_EQ(GetPixel(clientOnly.dc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(clientOnly.dc, 1, 1), RGB(0, 160, 0));
  EXPECT_EQ(GetPixel(clientOnly.dc, 11, 11), RGB(0, 160, 0));  // no children asked for
  ShowWindow(p, SW_HIDE);
  Mem hidden(40, 30);
  // PRF_CHECKVISIBLE makes a hidden window print nothing.
  SendMessage(p, WM_PRINT, reinterpret_cast<WPARAM>(hidden.dc), PRF_CLIENT | PRF_CHECKVISIBLE);
  EXPECT_EQ(hidden.Changed(40, 30), 0);
  (void)c;
  DestroyWindow(p);
}

TEST(Drag, DragDetectWatchesTheDragRectangle) {
  WNDCLASS wc;
  if (!GetClassInfo(nullptr, "KPrint", &wc)) return;
  HWND h = CreateWindowEx(0, "KPrint", "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr, nullptr, nullptr);
  // The messages are queued first because DragDetect reads them in its own loop. From (10,10) the
  // first move is 1 pixel and stays inside the drag rectangle; the second is 6 and leaves it.
  PostInputMessage(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(11, 10), POINT{11, 10});
  PostInputMessage(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(16, 10), POINT{16, 10});
  EXPECT_TRUE(DragDetect(h, POINT{10, 10}));
  EXPECT_EQ(GetCapture(), nullptr);
  PostInputMessage(h, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(11, 11), POINT{11, 11});
  // Releasing the button inside the rectangle makes it a click, so the answer is FALSE.
  PostInputMessage(h, WM_LBUTTONUP, 0, MAKELPARAM(11, 11), POINT{11, 11});
  EXPECT_FALSE(DragDetect(h, POINT{10, 10}));
  DestroyWindow(h);
}

}  // namespace
