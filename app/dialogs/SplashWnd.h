// The splash screen: the program's picture over the main window for a moment
// at start-up, gone after 750 ms or at the first key or mouse button.
#pragma once

#include "platform/framework/Wnd.h"

constexpr UINT IDB_SPLASH = 102;

class CSplashWnd : public CWnd {
 public:
  ~CSplashWnd() override;
  CSplashWnd(const CSplashWnd&) = delete;
  CSplashWnd& operator=(const CSplashWnd&) = delete;

  // Whether the splash may show (from the command line at start-up).
  static void SetEnabled(bool enabled);
  // Creates and shows the splash when it is enabled and none exists; the
  // main frame calls it when it is created.
  static void ShowAtStartup(CWnd* parent);
  // The application's message filter asks first: while the splash shows, a
  // key or mouse button hides it and the message is consumed (true).
  static bool FilterAppMessage(const MSG* msg);
  // The splash window now showing, null when none.
  static CSplashWnd* Current();

 protected:
  CSplashWnd() = default;
  BOOL Create(CWnd* parent);
  void HideSplashScreen();
  int OnCreate(LPCREATESTRUCT cs);
  void OnPaint();
  void OnTimer(UINT_PTR id);
  void PostNcDestroy() override;

  HBITMAP m_bitmap = nullptr;
  SIZE m_size{};

  DECLARE_MESSAGE_MAP()
};

// Draws the splash picture and adds it to the program's bitmaps, once; the
// splash calls it when it first shows.
void RegisterSplashResources();
