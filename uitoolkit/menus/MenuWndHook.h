// Hooks on the popup-menu windows themselves (found through the thread's
// CBT hook): flat borders, the drop shadow and the attached look of a menu
// that drops from a bar button.
//
// Declaration only, built with the popup-menu window hooks.
#pragma once

#include <vector>

#include "uitoolkit/core/WndHook.h"

class CKTDropShadow;

class CKTMenuWndHook : public CKTWndHook {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  virtual BOOL WantsOwnShadow();
  virtual void ShowShadow();
  virtual void RemoveShadow();
  virtual void CaptureBackground();
  virtual void DropBackground();
  virtual void RefreshItems();

 protected:
  CKTDropShadow* m_pShadow = nullptr;
};

// The hooks of the open popup-menu windows (block size 10).
class CKTMenuWndHookList {
 public:
  std::vector<CKTMenuWndHook*> m_hooks;
};
