// A parent window that records what its controls tell it, on the offscreen Qt host.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/controls/Controls.h"

struct Notice {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  UINT code;  // WM_NOTIFY: the header's code
};

class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  HWND Create(LPCSTR cls, LPCSTR text, DWORD style, int x, int y, int cx, int cy, int id, DWORD exStyle = 0);
  // WM_COMMAND notification codes from the control with this id, in order.
  std::vector<WORD> Codes(int id) const;
  void ClearNotices() { notices.clear(); }
  // Runs what is posted to this thread.
  static void Pump();
  // Colour of a pixel of a window's surface, in client coordinates.
  static COLORREF Pixel(HWND hwnd, int x, int y);
  // Paints every window under hwnd now.
  static void PaintNow(HWND hwnd);

  HWND parent = nullptr;

 public:
  static std::vector<Notice> notices;
  static LRESULT notifyResult;  // what the parent answers to WM_NOTIFY
};
