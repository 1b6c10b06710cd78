// CMainFrame: the main window. It runs the 200 ms timer work, keeps the
// status panes and the progress control, hands the serial link's packets
// to the application (command 1236) and restores and saves its placement.
#pragma once

#include "platform/framework/FrameWnd.h"
#include "resources/CommandIds.h"

// The command through which a worker thread has the user-interface thread
// run a call for it (a message box, a look into the project).
constexpr UINT ID_RUN_UI_CALL = 1237;
constexpr UINT_PTR kMainFrameTimerId = 1;
constexpr UINT kMainFrameTimerMs = 200;

// What the frame asks of the application object (found through AfxGetApp).
class IMainFrameOwner {
 public:
  virtual ~IMainFrameOwner() = default;
  virtual void DispatchPacketOnUiThread() = 0;
  virtual void RunUiCall() {}
  virtual int OnTimerWork() = 0;
  virtual void SetViewMode(UINT commandId) = 0;
  // The frame is made (the splash screen shows over it).
  virtual void OnMainFrameCreated(CWnd* frame) { (void)frame; }
  // The frame is going: nothing may be handed to it any more.
  virtual void OnMainFrameDestroyed() {}
};

class CMainFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)
 public:
  CMainFrame() = default;

  // The progress control in status pane 1; null before the first timer tick.
  HWND GetProgressCtrl() const { return m_hProgress; }
  CStatusBar* GetStatusBar() { return &m_wndStatusBar; }
  // Loads the saved placement and shows the window with the show state.
  void RestoreLayout(int showCommand);
  void SaveLayout();
  int GetTimerTicks() const { return m_nTicks; }

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  void OnTimer(UINT_PTR id);
  void OnClose();
  void OnDestroy();
  void OnSize(UINT type, int cx, int cy);
  void OnViewMode(UINT id);
  // A global hot key: its identifier is the command it issues.
  LRESULT OnHotKey(WPARAM id, LPARAM keys);
  void PlaceProgressCtrl();
  IMainFrameOwner* Owner() const;

  CStatusBar m_wndStatusBar;
  HWND m_hProgress = nullptr;
  int m_nTicks = 0;

  DECLARE_MESSAGE_MAP()
};

// The profile place of the main window's placement.
constexpr const char* kLayoutSection = "MainFrame";
constexpr const char* kLayoutPlacement = "Placement";
