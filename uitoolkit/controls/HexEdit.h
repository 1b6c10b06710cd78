// The hex editor control: addresses, hex and text columns in a fixed-pitch
// font, a caret through the bytes, selection by mouse and Shift+arrows,
// overwriting as hex digits or characters, growing at the end, inserting and
// deleting, and the clipboard as "BinaryData" and text. The data, caret and
// layout live in HexEditModel; this class is the window around it.
#pragma once

#include "platform/controls/Controls.h"
#include "platform/framework/GdiObject.h"
#include "platform/framework/Wnd.h"
#include "uitoolkit/controls/HexEditModel.h"

// Menu and image resources of the context menu.
constexpr UINT IDR_KT_HEXEDIT_MENU = 4519;
constexpr UINT IDR_KT_HEXEDIT_TOOLBAR = 4524;

class CKTHexEdit : public CWnd {
  DECLARE_DYNAMIC(CKTHexEdit)
 public:
  CKTHexEdit();
  ~CKTHexEdit() override;

  // The creator names the window class (an edit control's, whose procedure
  // gets what this control does not handle).
  BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
              void* context = nullptr) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

  void SetData(const BYTE* data, int length, int limit = -1);
  int GetData(BYTE* out, int capacity) const;
  int GetDataLength() const { return m_model.Length(); }
  void SetSelection(int start, int end);
  void SetBytesPerRow(int count);
  DWORD SetAddressBase(DWORD base);
  void SetOptions(BOOL address, BOOL hex, BOOL ascii, BOOL wide);
  void RepositionCaret(int offset);
  void ResetFont();
  void SetEditFont(const LOGFONT* font);
  void SetEditFont(CFont* font);

  const HexEditModel& Model() const { return m_model; }
  // The context menu's popup as it would open now (the caller destroys it).
  HMENU MakeContextMenu() const;
  // Greys what cannot be done now in the context menu's popup.
  void EnableContextItems(HMENU popup) const;
  BOOL m_bAutoWidth = FALSE;
  BOOL m_bShowCaret = TRUE;
  BOOL m_bHScroll = FALSE;
  BOOL m_bVScroll = TRUE;
  // The colours, enabled and disabled (from the toolkit's system colours);
  // an owner may change them before the control paints.
  COLORREF m_clrWindow = 0;
  COLORREF m_clrWindowDisabled = 0;
  COLORREF m_clrText = 0;
  COLORREF m_clrTextDisabled = 0;
  COLORREF m_clrSelText = 0;
  COLORREF m_clrSelTextDisabled = 0;
  COLORREF m_clrSelBack = 0;
  COLORREF m_clrSelBackDisabled = 0;

  void OnEditClear();
  void OnEditCopy();
  void OnEditCut();
  void OnEditPaste();
  void OnEditSelectAll();
  void OnEditUndo() {}

  void OnChar(UINT ch, UINT repeat, UINT flags);
  void OnKeyDown(UINT vk, UINT repeat, UINT flags);
  void OnPaint();
  void OnSetFocus(CWnd* lost);
  void OnKillFocus(CWnd* gained);
  void OnSize(UINT type, int cx, int cy);
  void OnVScroll(UINT code, UINT pos, CWnd* bar);
  void OnHScroll(UINT, UINT, CWnd*) {}
  void OnLButtonDown(UINT flags, POINT point);
  void OnLButtonDblClk(UINT, POINT) {}
  void OnMouseMove(UINT flags, POINT point);
  void OnLButtonUp(UINT flags, POINT point);
  void OnContextMenu(CWnd* wnd, POINT point);
  LRESULT OnGetDlgCode(WPARAM, LPARAM) { return DLGC_WANTALLKEYS; }
  LRESULT OnMouseWheel(WPARAM wParam, LPARAM lParam);
  BOOL OnEraseBkgnd(HDC) { return TRUE; }

 private:
  void Relayout();
  void UpdateScrollBars();
  void MakeCaret();
  void AfterEdit();
  void MoveFocusToSibling(bool previous);
  void PaintRow(CDC* dc, int row, int offset, int selFrom, int selTo) const;

  HexEditModel m_model;
  CFont m_font;
  BOOL m_bInScroll = FALSE;
  BOOL m_bLayoutChanged = TRUE;
  BOOL m_bSelecting = FALSE;
  int m_nCaretWidth = 0;
  int m_nCaretHeight = 0;
  UINT m_cfBinary = 0;

  DECLARE_MESSAGE_MAP()
};
