// The colour picker popup: "Automatic" (or "No Fill"), a grid of named
// colours, the recently chosen custom colours and "More Colors..." (the
// colour dialog). It holds the mouse while open, follows the mouse and the
// keys itself, and tells its owner and listeners the outcome with the
// WM_KTCOLOR_ messages (wParam the colour, lParam the notification value).
#pragma once

#include <memory>
#include <vector>

#include "platform/framework/DC.h"
#include "platform/framework/GdiObject.h"
#include "platform/framework/ToolTipCtrl.h"
#include "platform/framework/Wnd.h"
#include "uitoolkit/core/ToolkitMessages.h"
#include "uitoolkit/core/WndHook.h"

constexpr DWORD KT_CP_NOFILL = 0x01;
constexpr DWORD KT_CP_EXTENDED = 0x02;
constexpr DWORD KT_CP_MORECOLORS = 0x04;
constexpr COLORREF KT_CP_NOCOLOR = 0xFFFFFFFF;

struct KT_COLOR_CELL {
  RECT rect{};
  UINT tooltipId = 0;
  int index = 0;
  BYTE marked = 0;
  DWORD flags = 0;  // the popup's style for the first cell, 8 a colour, 16 "More Colors..."
  CString text;
  COLORREF color = 0;
};

class CKTColorCellPopup : public CWnd {
 public:
  explicit CKTColorCellPopup(BOOL autoDelete = FALSE, LPARAM notifyValue = 0);
  ~CKTColorCellPopup() override;

  virtual int GetCurrentIndex() const { return m_nCurrent; }
  virtual void SelectCell(int index);
  virtual BOOL Create(const RECT* button, CWnd* owner, DWORD style, COLORREF current, COLORREF defaultColor);
  virtual void HighlightCell(KT_COLOR_CELL* cell, BOOL pressed, BOOL leaving);
  virtual KT_COLOR_CELL* GetCell(int index) const;
  virtual void EndSelection(int index);
  virtual void DrawPopup(CDC* dc);
  virtual void DrawCell(KT_COLOR_CELL* cell, CDC* dc, BOOL hot);
  BOOL PreTranslateMessage(MSG* msg) override;
  void PostNcDestroy() override;

  void AddListener(HWND listener) { m_listeners.push_back(listener); }
  int GetLastIndex() const { return m_nLast; }
  int GetCellCount() const { return static_cast<int>(m_cells.size()); }
  // The custom colours chosen through "More Colors..." in this process, newest last.
  static std::vector<COLORREF>& RecentColors();

  int OnCreate(LPCREATESTRUCT cs);
  void OnPaint();
  void OnMouseMove(UINT flags, POINT point);
  void OnLButtonDown(UINT flags, POINT point);
  void OnLButtonUp(UINT flags, POINT point);
  void OnKeyDown(UINT vk, UINT repeat, UINT flags);
  void OnKillFocus(CWnd* gained);
  void OnActivate(UINT state, CWnd* other, BOOL minimized);
  LRESULT OnActivateApp(WPARAM wParam, LPARAM lParam);
  LRESULT OnNcPaint(WPARAM wParam, LPARAM lParam);
  LRESULT OnNcCalcSize(WPARAM wParam, LPARAM lParam);
  void OnDestroy();

 private:
  void AddCell(const RECT& r, UINT tooltip, DWORD flags, const char* text, COLORREF color);
  bool InClient(POINT point) const;
  void Frame(CDC* dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) const;

  std::vector<HWND> m_listeners;
  CToolTipCtrl m_tooltip;
  std::vector<KT_COLOR_CELL*> m_cells;
  CDC m_cache;
  CBitmap m_cacheBitmap;
  CBitmap* m_pOldBitmap = nullptr;
  POINT m_ptLast{};
  SIZE m_szCell{18, 18};
  CRect m_rcWindow;
  DWORD m_dwStyle = 0;
  CWnd* m_pOwner = nullptr;
  LPARAM m_lNotifyValue = 0;
  int m_nRows = 0;
  int m_nColumns = 8;
  int m_nLast = 0;
  int m_nCurrent = -1;
  COLORREF m_clrCurrent = 0xFF000000;
  COLORREF m_clrDefault = 0xFF000000;
  BOOL m_bAutoDelete = FALSE;
  BOOL m_bShadow = TRUE;
  BOOL m_bDialogOpen = FALSE;
  // The popup is shown without taking the keyboard: while it is open, this
  // hook on the window that has the keyboard hands the keys to the popup.
  std::unique_ptr<CKTWndHook> m_pKeyHook;

  DECLARE_MESSAGE_MAP()
};
