// A popup's drop shadow: owns the shadow window and, when it follows the
// popup itself, a hook on the popup that shows, hides and moves the shadow
// with it and lets the attachment go after the popup is destroyed.
#pragma once

#include "uitoolkit/core/WndHook.h"

class CKTDropShadow;
class CKTDropShadowWnd;

class CKTDropShadowHook : public CKTWndHook {
 public:
  explicit CKTDropShadowHook(CKTDropShadow* owner) : m_pOwner(owner) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CKTDropShadow* m_pOwner;
  int m_nDepth = 0;
  bool m_bDeleteWhenDone = false;
};

class CKTDropShadow {
 public:
  CKTDropShadow(HWND popup, BOOL showNow, BOOL hookPopup);
  virtual ~CKTDropShadow();
  CKTDropShadow(const CKTDropShadow&) = delete;
  CKTDropShadow& operator=(const CKTDropShadow&) = delete;

  void ShowShadow();
  void HideShadow();
  CKTDropShadowWnd* GetShadowWnd() const { return m_pShadow; }
  HWND GetPopup() const { return m_hOwner; }

 private:
  friend class CKTDropShadowHook;
  HWND m_hOwner;
  CKTDropShadowWnd* m_pShadow;
  CKTDropShadowHook m_hook;
  bool m_bDeferredShow;
  bool m_bCreated = false;
};

// Casts a shadow under the popup. With `hookPopup` the shadow follows the
// popup and the attachment deletes itself once the popup is destroyed;
// otherwise the caller shows, hides and deletes it.
CKTDropShadow* AttachDropShadow(HWND popup, BOOL showNow, BOOL hookPopup);
