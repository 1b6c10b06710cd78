// The flat look of a tab control: a light strip along the side that carries
// the tabs, the selected tab raised out of it in the face colour, grey labels
// on the other tabs with thin separators, and a one-pixel frame around the
// page. One drawing routine per side.
#pragma once

#include "platform/base/Rect.h"
#include "platform/framework/DC.h"
#include "platform/framework/GdiObject.h"
#include "platform/framework/Wnd.h"
#include "platform/gdi/ImageList.h"

class CKTTabDrawer {
 public:
  CKTTabDrawer();
  virtual ~CKTTabDrawer();
  CKTTabDrawer(const CKTTabDrawer&) = delete;
  CKTTabDrawer& operator=(const CKTTabDrawer&) = delete;

  // The page area for the tab windows; empty when no tab is selected.
  virtual void GetChildRect(CRect* rect);
  virtual void DrawTopTabs(CDC* dc, CRect client, CRect selected);
  virtual void DrawBottomTabs(CDC* dc, CRect client, CRect selected);
  virtual void DrawLeftTabs(CDC* dc, CRect client, CRect selected);
  virtual void DrawRightTabs(CDC* dc, CRect client, CRect selected);
  // Pads a label with spaces (alternately in front and at the end) until it is
  // as wide in the normal font as in the bold one.
  virtual void PadTabLabel(CString& label);

  // The whole flat picture of the control: tabs by side, then the page frame.
  void DrawFlat(CDC* dc);
  void CreatePens();
  void UpdateEdge();

  BYTE m_bBoldSelected = TRUE;
  BYTE m_bFramePage = TRUE;
  BYTE m_bOwnDrawing = FALSE;  // the control draws itself even in the flat look

 protected:
  enum class Side { kTop, kBottom, kLeft, kRight };
  // Labels, images and separators of every tab.
  void DrawLabels(CDC* dc, Side side, int selected);
  HIMAGELIST Images() const;

  CPen m_penWindowFrame;
  CPen m_penWindow;
  CPen m_penFace;
  CPen m_penFlatBorder;
  int m_nEdge = 2;
  CWnd* m_pTabWnd = nullptr;
};
