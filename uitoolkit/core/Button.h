// The toolkit's flat button: an owner-drawn push button that is flat until the
// mouse is over it (or thin-bordered, hot-filled or fully 3-D), shows an icon
// or a bitmap beside or above its text and paints through a memory DC. The
// caption buttons of the docking windows and the toolbar's chevron derive
// from it.
#pragma once

#include "platform/controls/Controls.h"
#include "platform/framework/DC.h"
#include "platform/framework/Wnd.h"

// Draw styles (the button's own flag word).
constexpr UINT BTN_FLAT = 0x0001;
constexpr UINT BTN_THINBORDER = 0x0002;
constexpr UINT BTN_IMAGEABOVE = 0x0004;
constexpr UINT BTN_FOCUSRECT = 0x0010;
constexpr UINT BTN_DITHERPRESSED = 0x0020;
constexpr UINT BTN_HOTFILL = 0x0040;

// The platform has no framework button class: the toolkit button is a
// window of the platform's "Button" class with its own object.
class CKTButton : public CWnd {
  DECLARE_DYNAMIC(CKTButton)
 public:
  CKTButton();
  ~CKTButton() override;

  // A button window of the platform's button class.
  BOOL Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void PreSubclassWindow() override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  virtual void DrawItem(DRAWITEMSTRUCT* item);
  virtual void SetButtonColors(COLORREF face, COLORREF highlight, COLORREF shadow, COLORREF text);
  virtual void SetFaceColor(COLORREF color);
  virtual COLORREF GetFaceColor();
  virtual void SetHighlightColor(COLORREF color);
  virtual void SetShadowColor(COLORREF color);
  virtual void SetButtonTextColor(COLORREF color);
  virtual void SetHotColors(COLORREF border, COLORREF hotFill, COLORREF pressedFill);
  virtual BOOL SetButtonIcon(SIZE size, LPCSTR icon, LPCSTR pushedIcon, BOOL redraw);
  virtual BOOL SetButtonIcon(SIZE size, UINT iconId, UINT pushedIconId, BOOL redraw);
  virtual BOOL SetButtonIcon(SIZE size, HICON icon, HICON pushedIcon, BOOL redraw);
  virtual BOOL SetButtonBitmap(SIZE size, UINT bitmapId, BOOL redraw);
  virtual BOOL SetTextAndImagePos(POINT image, POINT text, BOOL redraw);
  virtual UINT GetDrawStyle();
  virtual void ResetImage();
  virtual void FreeImages();
  virtual void DrawButtonIcon(CDC* dc, UINT state, CRect* rect);
  virtual void DrawButtonText(CDC* dc, UINT state, CRect* rect);
  virtual void DrawButtonBitmap(CDC* dc, UINT state, CRect* rect);
  virtual void GetButtonText(CString* out, BOOL stripMnemonics);
  virtual void GetImagePosition(POINT* out, CDC* dc, UINT state, CRect* rect, BOOL noPressOffset);

  // Replaces the draw style word; returns the previous one.
  UINT SetDrawStyle(UINT flags, BOOL redraw);
  void SetMouseDown(BOOL down);
  BOOL IsMouseDown() const { return m_bMouseDown; }
  BOOL IsHot() const { return m_bHot; }
  void PostDeferredInit();

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint();
  void OnTimerStep();
  // The automatic position of a block of w x h in the client area.
  POINT AutoPosition(int width, int height);
  SIZE TextExtent(CDC* dc);

  HICON m_hIcon = nullptr;
  HICON m_hPushedIcon = nullptr;
  HBITMAP m_hBitmap = nullptr;
  HBITMAP m_hDisabledBitmap = nullptr;
  SIZE m_sizeImage{0, 0};
  POINT m_ptImage{0, 0};
  POINT m_ptText{0, 0};
  int m_nMargin = 4;
  int m_nGap = 8;
  UINT m_nDrawStyle = BTN_FLAT;
  BOOL m_bHot = FALSE;
  BOOL m_bExplicitPositions = FALSE;
  BOOL m_bMouseDown = FALSE;
  BOOL m_bCustomColors = FALSE;
  BOOL m_bHotShown = FALSE;
  COLORREF m_clrText;
  COLORREF m_clrFace;
  COLORREF m_clrHighlight;
  COLORREF m_clrShadow;
  COLORREF m_clrHotFill = 0;
  COLORREF m_clrPressedFill = 0;
  COLORREF m_clrHotBorder = 0;
  BOOL m_bHotColorsSet = FALSE;
  UINT m_nDeferredInit = 1;
};
