// CStatusBar: the framework's status bar, a row of panes named by indicator
// ids along the bottom of the frame; the first stretchy pane shows prompts.
#pragma once

#include <vector>

#include "platform/framework/ControlBar.h"
#include "platform/framework/FrameworkIds.h"

constexpr UINT SBPS_NORMAL = 0x0000;
constexpr UINT SBPS_NOBORDERS = 0x0100;
constexpr UINT SBPS_POPOUT = 0x0200;
constexpr UINT SBPS_DISABLED = 0x04000000;
constexpr UINT SBPS_STRETCH = 0x08000000;
// Control style: a size grip at the right end of the bar.
constexpr DWORD SBARS_SIZEGRIP = 0x0100;

class CStatusBar : public CControlBar {
  DECLARE_DYNAMIC(CStatusBar)
 public:
  BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT id = AFX_IDW_STATUS_BAR);
  // With the control's own style bits (SBARS_SIZEGRIP).
  BOOL CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                UINT id = AFX_IDW_STATUS_BAR);
  // Panes in order; each takes its default text (and width) from the string of its id.
  BOOL SetIndicators(const UINT* ids, int count);
  int CommandToIndex(UINT id) const;
  UINT GetItemID(int index) const;
  int GetCount() const { return static_cast<int>(m_panes.size()); }
  BOOL SetPaneText(int index, const char* text, BOOL update = TRUE);
  CString GetPaneText(int index) const;
  void SetPaneInfo(int index, UINT id, UINT style, int width);
  void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
  void GetItemRect(int index, RECT* rect) const;

  SIZE CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
  // WM_PAINT with a DC in wParam draws the bar into that DC, as the control does.
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  struct Pane {
    UINT id = 0;
    UINT style = 0;
    int width = 0;
    CString text;
  };
  HFONT Font() const;
  // The panes, their borders and texts, and the size grip.
  void DrawBar(HDC dc);
  void OnPaint();
  LRESULT OnSetText(WPARAM, LPARAM);
  LRESULT OnSetFont(WPARAM, LPARAM);
  LRESULT OnGetFont(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(m_hFont); }
  std::vector<Pane> m_panes;
  HFONT m_hFont = nullptr;  // set by WM_SETFONT; the GUI font without one

  DECLARE_MESSAGE_MAP()
};
