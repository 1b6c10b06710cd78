// The toolkit's floating frame. A floating docking window gets the
// framework's small frame, sizable at its corners too, in the toolkit font.
// A floating toolbar gets a caption of the toolkit's look instead: its
// title, a close button and, for a toolbar the user may customise, an
// options button, both with hot and pressed states and tooltips; dragging
// the caption drags the bar, a double click docks it again.
#pragma once

#include <memory>
#include <vector>

#include "platform/framework/DC.h"
#include "platform/framework/MiniDockFrameWnd.h"
#include "platform/framework/ToolTipCtrl.h"

class CDockContext;
class CKTExpMenuWnd;

class CKTMiniDockFrameWnd : public CMiniDockFrameWnd {
  DECLARE_DYNCREATE(CKTMiniDockFrameWnd)
 public:
  // A caption button: close (kind 0) or options (kind 1).
  struct CaptionButton {
    BOOL hidden = FALSE;       // the caption is too narrow for it
    BOOL hot = FALSE;
    BOOL pressed = FALSE;
    BOOL highlighted = FALSE;  // drawn raised or sunken
    int kind = 0;
    CKTMiniDockFrameWnd* frame = nullptr;
    CControlBar* bar = nullptr;
  };
  enum { kClose = 0, kOptions = 1 };

  CKTMiniDockFrameWnd();
  ~CKTMiniDockFrameWnd() override;

  BOOL Create(CWnd* parent, DWORD style) override;
  virtual BOOL IsToolBar(CWnd* bar);
  virtual BOOL IsMenuBar(CWnd* bar);
  virtual BOOL IsDockWindow(CWnd* bar);
  virtual CDockBar* GetDockBar();
  virtual CControlBar* GetFloatingBar();
  virtual CDockContext* GetDockContext(CControlBar* bar);
  virtual void DrawCaptionButton(CDC* dc, const CRect* windowRect, const CaptionButton& button);
  virtual void UpdateButtonTip(int x, int y, BOOL close);

  // A button's rectangle in window coordinates of a window of this size.
  CRect GetButtonRect(const CRect& windowRect, const CaptionButton& button) const;
  const std::vector<std::unique_ptr<CaptionButton>>& Buttons() const { return m_arrButtons; }
  int GetLook() const { return m_nLook; }
  // The toolbar's options popup while it is open (null otherwise).
  CKTExpMenuWnd* GetOptionsPopup() const { return m_pPopup; }
  CToolTipCtrl* GetToolTip() { return &m_wndToolTip; }
  // Opens the options popup under the options button (nothing when it is
  // open already or there is no options button).
  void OpenOptionsPopup();
  // Hides the caption buttons that do not fit a frame of this width (on every resize).
  void HideButtonsBeyond(int width);
  // Runs the set-up now (otherwise once the message loop runs).
  void SetUp();

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PaintToolCaption();
  CaptionButton* ButtonAt(POINT screen);
  void ClearButtonStates();
  // Whether the caption is ours to draw (a floating toolbar or menu bar).
  bool OwnCaption();
  // Puts the buttons' hot and pressed looks right for the mouse at a screen
  // point (or off the buttons for null); TRUE when a look changed.
  BOOL TrackHot(const POINT* screen);
  void PopTip();
  // The frame the floating frame belongs to (its owner's top-level window) becomes the active one.
  void ActivateTopLevelParent();

  int m_nLook = 0;
  std::vector<std::unique_ptr<CaptionButton>> m_arrButtons;
  // Set from the popup's opening until its close message is read; the
  // popup itself is deleted as its window goes, which may be before that
  // (with its owner), so it is reached only while its window lives.
  CKTExpMenuWnd* m_pPopup = nullptr;
  HWND m_hPopup = nullptr;
  CKTExpMenuWnd* LivePopup() const { return m_pPopup && m_hPopup && ::IsWindow(m_hPopup) ? m_pPopup : nullptr; }
  CaptionButton* m_pPressed = nullptr;
  CToolTipCtrl m_wndToolTip;
  CaptionButton* m_pTipButton = nullptr;  // the button the tip is for
};
