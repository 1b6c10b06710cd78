// The toolbar's flat look: a process-wide theme hands out the painter that
// draws toolbar buttons (hot, pressed, checked, dropped, disabled) and
// separators in the toolkit's flat palette; the classic theme has none, and
// the toolbar then leaves most drawing to the control.
#pragma once

#include "platform/framework/DC.h"

class CKTToolBar;
class CImageList;

// Whether a bar is being dragged (buttons under the cursor do not look pressed then).
class CKTDragState {
 public:
  virtual ~CKTDragState() = default;
  virtual BOOL IsDragging() const = 0;
};

class CKTToolBarPainter {
 public:
  explicit CKTToolBarPainter(const CKTDragState* drag) : m_pDrag(drag) {}
  virtual ~CKTToolBarPainter() = default;
  CKTToolBarPainter(const CKTToolBarPainter&) = delete;
  CKTToolBarPainter& operator=(const CKTToolBarPainter&) = delete;

  virtual void DrawControlBackground(CDC* dc, CKTToolBar* bar, int index);
  virtual BOOL DrawToolBarButton(CDC* dc, CKTToolBar* bar, int index);
  virtual void DrawSeparator(CDC* dc, CKTToolBar* bar, int index);
  virtual void DrawDropShadow(CDC* dc, CKTToolBar* bar, int index);
  virtual void OnDropDownClosed(CKTToolBar* bar, int index);

 protected:
  const CKTDragState* m_pDrag;
};

// Flat combo boxes (no part of this system draws one).
class CKTComboPainter {
 public:
  explicit CKTComboPainter(const CKTDragState* drag) : m_pDrag(drag) {}
  virtual ~CKTComboPainter() = default;
  virtual void DrawFlatCombo(CWnd* combo, CDC* dc, BOOL hot);

 protected:
  const CKTDragState* m_pDrag;
};

class CKTTheme {
 public:
  virtual ~CKTTheme() = default;
  virtual CKTComboPainter* GetComboPainter() = 0;
  virtual CKTToolBarPainter* GetToolBarPainter() = 0;
  virtual void SetDragging(BOOL dragging) = 0;
};

// The flat theme while the toolkit's flat look is on, else the classic one.
CKTTheme* GetTheme();

// The drop-down arrow (5 x 3, pointing down) centred in the rectangle, in
// the DC's text colour on its background colour.
void DrawDropDownArrow(CDC* dc, const RECT& rect);
// Image `index` of the list as a one-colour silhouette of its opaque pixels.
void DrawImageSilhouette(CDC* dc, CImageList* images, int index, int x, int y, COLORREF colour);
