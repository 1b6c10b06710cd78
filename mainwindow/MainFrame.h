// CMainFrame: the program's one top-level window. It carries the four
// toolbars, the "Project" docking bar with the device tree, the status bar
// with the maker's logo, the progress control and the mouse position, runs
// the 200 ms timer work, hands the serial link's packets to the application
// (command 1236), routes the hot keys and the editor commands, and saves and
// restores its placement and bar layout.
#pragma once

#include "mainwindow/TPUserBar.h"
#include "platform/framework/ImageList.h"
#include "resources/CommandIds.h"
#include "uitoolkit/bars/FrameWnd.h"
#include "uitoolkit/bars/LabelPane.h"
#include "uitoolkit/bars/StatusBar.h"
#include "uitoolkit/bars/TabCtrlBar.h"
#include "uitoolkit/bars/ToolBar.h"
#include "uitoolkit/core/WindowPlacement.h"

class CViewDefault;

// The command through which a worker thread has the user-interface thread
// run a call for it (a message box, a look into the project).
constexpr UINT ID_RUN_UI_CALL = 1237;
constexpr UINT_PTR kMainFrameTimerId = 1;
constexpr UINT kMainFrameTimerMs = 200;
// Posted to the frame when the transfer queue has work for the application:
// finished transfers are handed on at once, not at the next tick.
constexpr UINT WM_KESTRUNE_TRANSFERS = WM_APP + 0x102;

// The frame's bars and panes.
constexpr UINT kMainToolBarId = 59392;  // AFX_IDW_TOOLBAR
constexpr UINT kPanelToolBarId = 59396;
constexpr UINT kUserToolBarId = 59397;
constexpr UINT kControlsToolBarId = 59398;
constexpr UINT kProjectBarId = 59493;
constexpr UINT kLogoPaneId = ID_INDICATOR_LOGO;
constexpr UINT kLogoWindowId = 0xFFFF;
constexpr UINT kProgressCtrlId = 1;
// Toolbar and bitmap resources of the frame.
constexpr UINT IDR_MAIN_TOOLBAR = 128;
constexpr UINT IDR_PANEL_TOOLBAR = 147;
constexpr UINT IDR_CONTROLS_TOOLBAR = 292;
constexpr UINT IDB_PROJECT_TABS = 130;
// The profile section of the bar layout.
constexpr const char* kBarStateSection = "Control Bar State";
// Where the window placement is kept (the toolkit's placement record, 48 bytes).
constexpr const char* kLayoutSection = "Settings";
constexpr const char* kLayoutPlacement = "Window Position";

// What the frame asks of the application object (found through AfxGetApp).
class IMainFrameOwner {
 public:
  virtual ~IMainFrameOwner() = default;
  virtual void DispatchPacketOnUiThread() = 0;
  virtual void RunUiCall() {}
  virtual int OnTimerWork() = 0;
  // The transfer queue's work, run as soon as the queue asks for it.
  virtual void HandOnTransfers() {}
  // Whether the timer's next tick has work to do; when none has, the timer
  // rests until something asks for it again.
  virtual bool WantsTimerWork() { return true; }
  virtual void SetViewMode(UINT commandId) = 0;
  // The frame is made (the splash screen shows over it).
  virtual void OnMainFrameCreated(CWnd* frame) { (void)frame; }
  // The frame is going: nothing may be handed to it any more.
  virtual void OnMainFrameDestroyed() {}
};

class CMainFrame : public CKTFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)
 public:
  CMainFrame();
  ~CMainFrame() override;

  // The progress control in the right half of status pane 1; null before the first timer tick.
  HWND GetProgressCtrl() const { return m_hProgress; }
  // The frame keeps no text output bar.
  CWnd* GetDataBar() const { return nullptr; }
  CKTStatusBar* GetStatusBar() { return &m_wndStatusBar; }
  CKTToolBar* GetMainBar() { return &m_wndMainBar; }
  CKTToolBar* GetPanelBar() { return &m_wndPanelBar; }
  CTPUserBar* GetUserBar() { return &m_wndUserBar; }
  CKTToolBar* GetControlsBar() { return &m_wndControlsBar; }
  CKTTabCtrlBar* GetProjectBar() { return &m_wndProjectBar; }
  CKTLabelPane* GetLogoPane() { return &m_wndLogo; }
  CImageList* GetTabImages() { return &m_tabImages; }
  // The active view when it is the main view, else null.
  CViewDefault* GetMainView() const;
  // Loads the bar layout and the placement, then shows the window.
  void RestoreLayout(int showCommand);
  // Saves the placement and the bar layout (as closing does).
  void SaveLayout();
  int GetTimerTicks() const { return m_nTicks; }
  // The 200 ms timer runs again after resting (nothing happens when it runs).
  void WakeTimer();
  bool IsTimerResting() const { return m_bTimerResting; }
  // Stops the timer for good: tests tick the timer work themselves.
  void StopTimer();
  // The line the message pane shows whenever no menu prompt does: how the
  // last device operation went ("Ready" until one has). Shown at once unless
  // a menu's prompt is up.
  void SetIdleText(const CString& text);
  const CString& GetIdleText() const { return m_idleText; }
  void GetMessageString(UINT id, CString& message) const override;

  // The view class of the project bar's "Files" tab (the device tree unless set before the frame is made).
  static void SetProjectViewClass(const CRuntimeClass* viewClass);
  static const CRuntimeClass* GetProjectViewClass();

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL DestroyWindow() override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void RecalcLayout(BOOL notify = TRUE) override;

  // The rectangle of the progress control: the right half of status pane 1,
  // one pixel in from its top and bottom.
  static RECT ProgressRect(const RECT& pane);
  // The frame's owned pop-ups without a caption (the splash, floating bars)
  // go above it again: the window manager raises the frame when it shows or
  // is activated, and an owned window never stays behind its owner.
  void RaiseOwnedPopups();

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  void OnTimer(UINT_PTR id);
  void OnClose();
  void OnDestroy();
  void OnActivate(UINT state, CWnd* other, BOOL minimized);
  void OnShowWindow(BOOL show, UINT status);
  void OnSysCommand(UINT id, LPARAM param);
  // A global hot key: its identifier is the command it issues.
  LRESULT OnHotKey(WPARAM id, LPARAM keys);
  void OnEditDmxScenes();
  void OnEditorCommand(UINT id);
  void OnUpdateEditorCommand(CCmdUI* ui);
  void OnUpdateZoom(CCmdUI* ui);
  void OnUpdateSnapToGrid(CCmdUI* ui);
  void OnUpdateShowGrid(CCmdUI* ui);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Whether the main view is active and has a handler for the command.
  BOOL MainViewHandles(UINT command) const;
  // Steps the main view's insert point on before a "Controls" insert.
  virtual void AdvanceInsertPoint(CViewDefault* view);
  BOOL CreateToolBar(CKTToolBar& bar, UINT id, UINT resource, const char* caption);
  void CreateProjectBar();
  void CreateStatusLogo();
  void PlaceProgressCtrl();
  // Sends a command to the main view, when it is the active view.
  void SendToMainView(UINT command);
  IMainFrameOwner* Owner() const;

  // Members in the order the frame keeps them.
  UINT_PTR m_nTimerId = 0;
  CKTLabelPane m_wndLogo;
  CKTStatusBar m_wndStatusBar;
  CKTToolBar m_wndMainBar;
  CKTToolBar m_wndPanelBar;
  CTPUserBar m_wndUserBar;
  CKTToolBar m_wndControlsBar;
  CKTTabCtrlBar m_wndProjectBar;
  CImageList m_tabImages;
  HWND m_hProgress = nullptr;
  CKTWindowPlacement m_placement;
  int m_nTicks = 0;
  // The timer was stopped by the frame because a tick had nothing to do.
  bool m_bTimerResting = false;
  CString m_idleText;

  DECLARE_MESSAGE_MAP()
};
