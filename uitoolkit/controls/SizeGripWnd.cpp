/*
 * Draws a small ridged bitmap into a static control and turns a press on it into corner sizing of
 * the parent window. The picture is made on first need and stays owned by the object while the
 * static shows it. The window procedure holds the diagonal cursor and hands a press to the parent
 * as a hit on its frame corner.
 */
#include "uitoolkit/controls/SizeGripWnd.h"

#include "platform/controls/Controls.h"
#include "platform/framework/DC.h"
#include "platform/gdi/SystemTables.h"
#include "platform/window/SystemMetrics.h"

CKTSizeGripWnd::CKTSizeGripWnd() : m_hCursor(LoadCursor(nullptr, IDC_SIZENWSE)) {}

CKTSizeGripWnd::~CKTSizeGripWnd() = default;

// The size grip's picture: three ridges across the corner on the button face.
void CKTSizeGripWnd::MakeGripBitmap() {
  constexpr int kSize = 16;
  HDC display = GetDC(nullptr);
  // Made from the screen DC, since a new memory DC holds a monochrome bitmap and would give a
  // monochrome copy.
  m_bitmap.Attach(CreateCompatibleBitmap(display, kSize, kSize));
  ReleaseDC(nullptr, display);
  CDC screen;
  screen.CreateCompatibleDC(nullptr);
  CBitmap* old = screen.SelectObject(&m_bitmap);
  screen.FillSolidRect(0, 0, kSize, kSize, GetSysColor(COLOR_BTNFACE));
  for (int ridge = 0; ridge < 3; ++ridge) {
    // Ridge 0 starts at x = 4 and climbs from (4,15) to (15,4); ridge 2 starts at 12 and ends at
    // (15,12).
    const int start = 4 + 4 * ridge;
    for (int i = 0; i < kSize - start; ++i) {
      screen.SetPixel(start + i, kSize - 1 - i, GetSysColor(COLOR_BTNHIGHLIGHT));
      screen.SetPixel(start + i + 1, kSize - 1 - i, GetSysColor(COLOR_BTNSHADOW));
      if (start + i + 2 < kSize) screen.SetPixel(start + i + 2, kSize - 1 - i, GetSysColor(COLOR_BTNSHADOW));
    }
  }
  screen.SelectObject(old);
}

void CKTSizeGripWnd::AttachImage() {
  if (!m_hWnd || SendMessage(STM_GETIMAGE, IMAGE_BITMAP)) return;
  if (!m_bitmap.GetSafeHandle()) MakeGripBitmap();
  SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_bitmap.GetSafeHandle()));
}

LRESULT CKTSizeGripWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      AttachImage();
      return r;
    }
    case WM_SETCURSOR:
      SetCursor(m_hCursor);
      return TRUE;
    case WM_MOUSEMOVE:
      if (GetCursor() != m_hCursor) SetCursor(m_hCursor);
      break;
    case WM_LBUTTONDOWN: {
      // The casts keep the sign, as screen coordinates are negative on a monitor left of the
      // primary one.
      POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      ::ClientToScreen(m_hWnd, &p);
      if (HWND parent = ::GetParent(m_hWnd))
        ::SendMessage(parent, WM_NCLBUTTONDOWN, HTBOTTOMRIGHT, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
      return 0;
    }
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
