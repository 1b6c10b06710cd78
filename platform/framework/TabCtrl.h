// CTabCtrl: the framework's object for a tab control; every operation is the
// control's message of the same meaning (TCM_...).
#pragma once

#include "platform/controls/Controls.h"
#include "platform/framework/ImageList.h"
#include "platform/framework/Wnd.h"

class CTabCtrl : public CWnd {
  DECLARE_DYNAMIC(CTabCtrl)
 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  int GetItemCount() const;
  BOOL GetItem(int index, TCITEM* item) const;
  BOOL SetItem(int index, const TCITEM* item);
  // The new tab's index, or -1.
  LONG InsertItem(int index, const TCITEM* item);
  LONG InsertItem(int index, LPCSTR text);
  LONG InsertItem(int index, LPCSTR text, int image);
  LONG InsertItem(UINT mask, int index, LPCSTR text, int image, LPARAM param);
  BOOL DeleteItem(int index);
  BOOL DeleteAllItems();
  BOOL GetItemRect(int index, RECT* rect) const;
  int GetCurSel() const;
  // Selects quietly (no TCN_ notifications); returns the previous selection, or -1.
  int SetCurSel(int index);
  int GetCurFocus() const;
  void SetCurFocus(int index);
  int HitTest(TCHITTESTINFO* info) const;
  // Window rectangle to page rectangle (larger FALSE) or back (TRUE).
  void AdjustRect(BOOL larger, RECT* rect);
  SIZE SetItemSize(SIZE size);
  void SetPadding(SIZE size);
  int SetMinTabWidth(int width);
  int GetRowCount() const;
  HIMAGELIST GetImageList() const;
  // Attaches the list (or none); returns the old one.
  HIMAGELIST SetImageList(CImageList* list);
  void RemoveImage(int image);
  HWND GetToolTips() const;
  void SetToolTips(HWND toolTips);
};
