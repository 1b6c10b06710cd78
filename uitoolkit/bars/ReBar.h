// A control bar that is a rebar: toolkit bars and plain windows become its
// bands, the frame's layout follows its height, toolkit bars are asked for
// their band sizes and told their band's room, and the order, lengths and
// styles of the bands are kept in the profile.
#pragma once

#include "platform/controls/Rebar.h"
#include "uitoolkit/bars/BandLayoutInfo.h"
#include "uitoolkit/bars/ControlBar.h"

// The framework's id of a frame's rebar.
constexpr UINT AFX_IDW_REBAR = 0xE804;

class CKTReBar : public CKTControlBar {
  DECLARE_DYNAMIC(CKTReBar)
 public:
  CKTReBar();
  ~CKTReBar() override;

  virtual BOOL Create(CWnd* parent, DWORD ctrlStyle, DWORD style, UINT id);
  BOOL AddBar(CWnd* bar, LPCSTR text, CBitmap* background, DWORD bandStyle, UINT bandId);
  BOOL AddBar(CWnd* bar, COLORREF foreground, COLORREF background, LPCSTR text, DWORD bandStyle, UINT bandId);
  BOOL InsertBand(CWnd* bar, REBARBANDINFO* info);
  // The bands' ids, lengths, styles and order under the profile section.
  void SaveBandState(LPCSTR section);
  // Takes a saved band state back; one saved for another band count is ignored.
  void LoadBandState(LPCSTR section);

  SIZE CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  SIZE CalcDynamicLayout(int length, DWORD mode) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
  INT_PTR OnToolHitTest(POINT point, TOOLINFO* info) const override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  int GetBandCount() const { return static_cast<int>(SendMessage(RB_GETBANDCOUNT)); }

 protected:
  BOOL IsHorizontal() const { return (m_dwStyle & CBRS_ORIENT_HORZ) != 0; }
  // A control bar counts by its own visibility, any other window by WS_VISIBLE.
  static BOOL IsChildVisible(HWND child);
  LRESULT OnNcCreateMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnNcCalcSizeMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnNcPaintMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnDefaultPaint(WPARAM wParam, LPARAM lParam);
  LRESULT OnShowBand(WPARAM wParam, LPARAM lParam);
  LRESULT OnRecalcParent(WPARAM wParam, LPARAM lParam);
  void OnHeightChange(NMHDR* header, LRESULT* result);
  void OnChildSize(NMHDR* header, LRESULT* result);

  DECLARE_MESSAGE_MAP()
};
