// The soft shadow a popup casts: a window named "Shadow" directly behind the
// popup, 4 pixels wider and taller, clipped to the L-shaped band along the
// popup's right and bottom edges, showing a darkened copy of what was under
// that band. It never takes activation or keeps the focus.
#pragma once

#include "platform/base/Rect.h"
#include "platform/framework/DC.h"
#include "platform/framework/Wnd.h"

class CKTMemDC;

// Darkens the 4-pixel bands along the right and bottom edges of `r`: by 60,
// 45, 30 and 15 (times intensity / 100) from the innermost row outwards.
void DarkenShadowEdges(CDC* dc, CRect r, int intensity);

class CKTDropShadowWnd : public CWnd {
 public:
  static constexpr int kDepth = 4;

  CKTDropShadowWnd() = default;
  ~CKTDropShadowWnd() override;

  BOOL Create(HWND owner);
  // Follows the owner's window rectangle.
  void UpdatePosition(HWND owner);

  // Where the visible bands lie in a shadow window of the given client rectangle.
  static void Bands(const CRect& client, CRect* right, CRect* bottom);

  int m_nIntensity = 100;
  CKTMemDC* m_pBackground = nullptr;  // when set, the source of the picture instead of the screen

 protected:
  void OnPaint();
  BOOL OnEraseBkgnd(HDC) { return TRUE; }
  void OnSetFocus(CWnd* lost);
  LRESULT OnWindowPosChanging(WPARAM wParam, LPARAM lParam);
  LRESULT OnWindowPosChanged(WPARAM wParam, LPARAM lParam);
  LRESULT OnMouseActivate(WPARAM, LPARAM) { return MA_NOACTIVATE; }
  DECLARE_MESSAGE_MAP()

 private:
  void SetRegion(const CRect& client);
  void StayBehindOwner();
  CRect OwnerRect() const;

  CKTMemDC* m_pShaded = nullptr;
  int m_nMoveState = 0;  // 0 idle, 1 hidden for a move, 2 showing again
  HWND m_hOwner = nullptr;
  bool m_bOwnerIsPopup = false;
  bool m_bImageValid = false;
};
