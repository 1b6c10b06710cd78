// The toolkit frame: the framework's frame with docking on every side
// through the toolkit's dock bars and floating frame, docking one bar beside
// another, replacing the view, toolbar customisation on request of a bar's
// menu, and the bar layout saved to and loaded from the profile with the
// docking windows' sizes. A stored layout that does not fit the frame's
// bars, or lacks the sizes of one of its docking windows, is ignored whole.
#pragma once

#include "platform/base/Exception.h"
#include "platform/framework/FrameWnd.h"

class CDockState;

// A dock bar (or another window the frame needs) could not be made.
class CResourceException : public CException {
 public:
  CString GetErrorMessage() const override { return "A required resource was unavailable."; }
};

// The toolkit services a frame carries beside the framework's.
class CKTFrameImpl {
 public:
  CKTFrameImpl();
  virtual ~CKTFrameImpl();
  CKTFrameImpl(const CKTFrameImpl&) = delete;
  CKTFrameImpl& operator=(const CKTFrameImpl&) = delete;
};

class CKTFrameWnd : public CFrameWnd, public CKTFrameImpl {
  DECLARE_DYNCREATE(CKTFrameWnd)
 public:
  CKTFrameWnd();
  ~CKTFrameWnd() override;

  virtual void ReplaceView(const CRuntimeClass* viewClass, CDocument* doc = nullptr, CCreateContext* context = nullptr);
  virtual void LoadBarState(LPCTSTR profileName);
  virtual void SaveBarState(LPCTSTR profileName) const;
  // Docks the bar just right of (or below) another, in its row.
  virtual void DockControlBarLeftOf(CControlBar* bar, CControlBar* leftOf);
  virtual void SetDockState(const CDockState& state);
  virtual void GetDockState(CDockState& state) const;
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs, UINT iconId);
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

  // A toolkit dock bar on each side dockStyle names, in the order top,
  // bottom, left, right, none twice; floating bars float in the toolkit's
  // floating frame. The second form also gives the dock bars their toolkit style.
  void EnableDocking(DWORD dockStyle);
  void EnableDocking(DWORD dockStyle, DWORD dockBarStyleEx);
  // The toolbar a bars menu offered to customise (null when none).
  CControlBar* GetWaitingToolbar() const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
