// The size grip in a resizable sheet's bottom-right corner: pressing it
// starts the window's own sizing from that corner.
#pragma once

#include "platform/framework/GdiObject.h"
#include "platform/framework/Wnd.h"

class CKTSizeGripWnd : public CWnd {
 public:
  CKTSizeGripWnd();
  ~CKTSizeGripWnd() override;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Shows the grip's picture unless the static has one (WM_CREATE does it when the object sees it).
  void AttachImage();

 private:
  void MakeGripBitmap();

  CBitmap m_bitmap;
  HCURSOR m_hCursor = nullptr;
};
