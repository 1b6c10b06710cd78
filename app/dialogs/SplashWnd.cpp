#include "app/dialogs/SplashWnd.h"

#include <cstring>
#include <vector>

#include "platform/framework/DC.h"
#include "platform/framework/WinApp.h"
#include "platform/gdi/Gdi.h"
#include "platform/resources/Resources.h"

namespace {
CSplashWnd* g_splash = nullptr;
bool g_enabled = false;
constexpr UINT_PTR kSplashTimer = 1;
// Fires at the message loop's first pass, when the splash reaches the screen.
constexpr UINT_PTR kSplashShownTimer = 2;
constexpr UINT kSplashMs = 750;
constexpr const char* kSplashClass = "KestruneSplash";
}  // namespace

BEGIN_MESSAGE_MAP(CSplashWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_TIMER()
END_MESSAGE_MAP()

CSplashWnd::~CSplashWnd() {
  if (g_splash == this) g_splash = nullptr;
  if (m_bitmap) DeleteObject(m_bitmap);
}

void CSplashWnd::SetEnabled(bool enabled) { g_enabled = enabled; }

CSplashWnd* CSplashWnd::Current() { return g_splash; }

void CSplashWnd::ShowAtStartup(CWnd* parent) {
  if (!g_enabled || g_splash) return;
  g_splash = new CSplashWnd;
  if (!g_splash->Create(parent)) {
    // A window that failed in creation may have deleted itself already.
    if (!CWnd::LastCreateDestroyedObject()) delete g_splash;
    g_splash = nullptr;
    return;
  }
  g_splash->UpdateWindow();
}

BOOL CSplashWnd::Create(CWnd* parent) {
  // The picture is drawn the first time a splash shows, not at every start.
  RegisterSplashResources();
  m_bitmap = LoadBitmap(nullptr, MAKEINTRESOURCE(IDB_SPLASH));
  if (!m_bitmap) return FALSE;
  BITMAP info{};
  GetObject(m_bitmap, sizeof info, &info);
  m_size = SIZE{info.bmWidth, info.bmHeight};
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kSplashClass;
    return RegisterClass(&wc) != 0;
  }();
  (void)registered;
  return CreateEx(0, kSplashClass, "", WS_POPUP | WS_VISIBLE, 0, 0, m_size.cx, m_size.cy,
                  parent ? parent->m_hWnd : nullptr, nullptr);
}

int CSplashWnd::OnCreate(LPCREATESTRUCT cs) {
  (void)cs;
  CenterWindow();
  // The 750 ms count from the moment the splash is on the screen: the rest of
  // the start-up runs before the message loop does, and on a busy machine it
  // would otherwise use up the splash's whole time before it was ever shown.
  ::SetTimer(m_hWnd, kSplashShownTimer, 0, nullptr);
  return 0;
}

void CSplashWnd::OnPaint() {
  CPaintDC dc(this);
  HDC memory = CreateCompatibleDC(dc.m_hDC);
  HGDIOBJ old = SelectObject(memory, m_bitmap);
  BitBlt(dc.m_hDC, 0, 0, m_size.cx, m_size.cy, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
}

void CSplashWnd::OnTimer(UINT_PTR id) {
  if (id == kSplashShownTimer) {
    ::KillTimer(m_hWnd, kSplashShownTimer);
    ::SetTimer(m_hWnd, kSplashTimer, kSplashMs, nullptr);
  } else if (id == kSplashTimer) {
    HideSplashScreen();
  }
}

void CSplashWnd::HideSplashScreen() {
  // The object goes with its window (PostNcDestroy).
  ::KillTimer(m_hWnd, kSplashShownTimer);
  ::KillTimer(m_hWnd, kSplashTimer);
  DestroyWindow();
  if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd) main->UpdateWindow();
}

void CSplashWnd::PostNcDestroy() { delete this; }

bool CSplashWnd::FilterAppMessage(const MSG* msg) {
  if (!g_splash || !g_splash->m_hWnd || !msg) return false;
  switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
      g_splash->HideSplashScreen();
      return true;
    default:
      return false;
  }
}

// ---- The picture ----

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 150;

// Night blue with a row of lit lamps, the program's name and what it is.
std::vector<BYTE> SplashBmp() {
  std::vector<DWORD> pixels(static_cast<size_t>(kWidth) * kHeight, 0x00182848u);
  auto lamp = [&](int cx, int cy, int r) {
    for (int y = cy - r; y <= cy + r; ++y)
      for (int x = cx - r; x <= cx + r; ++x) {
        const int dx = x - cx, dy = y - cy;
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight || dx * dx + dy * dy > r * r) continue;
        pixels[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)] =
            (dx + 2) * (dx + 2) + (dy + 2) * (dy + 2) <= (r / 3) * (r / 3) ? 0x00FFF0C0u : 0x00F0B020u;
      }
  };
  for (int i = 0; i < 5; ++i) lamp(40 + i * 60, 30, 9);
  for (size_t x = 0; x < kWidth; ++x) pixels[52 * kWidth + x] = 0x00F0B020u;
  HBITMAP bitmap = CreateBitmap(kWidth, kHeight, 1, 32, pixels.data());
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  HFONT title = CreateFont(-36, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  HFONT line = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  HGDIOBJ oldFont = SelectObject(dc, title);
  RECT r{0, 62, kWidth, 104};
  DrawText(dc, "Kestrune", -1, &r, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
  SelectObject(dc, line);
  SetTextColor(dc, RGB(240, 200, 120));
  RECT s{0, 108, kWidth, 128};
  DrawText(dc, "Varnet2(c) Flash File Loader", -1, &s, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
  SelectObject(dc, oldFont);
  DeleteObject(title);
  DeleteObject(line);
  // Out as a bottom-up 24-bit device-independent bitmap.
  BITMAPINFO info{};
  info.bmiHeader.biWidth = kWidth;
  info.bmiHeader.biHeight = kHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  const int stride = (kWidth * 3 + 3) & ~3;
  std::vector<BYTE> bits(static_cast<size_t>(stride * kHeight));
  SelectObject(dc, oldBitmap);
  GetDIBits(dc, bitmap, 0, kHeight, bits.data(), &info, DIB_RGB_COLORS);
  DeleteDC(dc);
  DeleteObject(bitmap);
  BITMAPINFOHEADER header = info.bmiHeader;
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biSizeImage = static_cast<DWORD>(bits.size());
  std::vector<BYTE> bmp(sizeof header + bits.size());
  std::memcpy(bmp.data(), &header, sizeof header);
  std::memcpy(bmp.data() + sizeof header, bits.data(), bits.size());
  return bmp;
}

}  // namespace

void RegisterSplashResources() {
  static const bool done = [] {
    AddBitmapResource(IDB_SPLASH, SplashBmp());
    return true;
  }();
  (void)done;
}
