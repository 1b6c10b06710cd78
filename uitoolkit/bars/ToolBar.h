// The toolkit toolbar: a dockable bar over the platform's toolbar control
// that loads its buttons and colour-mapped images from a toolbar resource,
// shows button texts, wraps and sizes itself for each way it is docked or
// floats, hides the buttons that do not fit behind a chevron, draws its
// buttons in the toolkit's flat look and keeps what customisation and
// drop-down buttons build on.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/controls/Controls.h"
#include "platform/controls/CustomDraw.h"
#include "platform/framework/CmdTarget.h"
#include "platform/resources/Resources.h"
#include "uitoolkit/bars/ControlBar.h"

class CKTToolBar;
class CKTExpButton;
class CKTColorCellPopup;

// Packed button styles as callers exchange them: low word the style byte,
// high word the state byte with the enabled bit inverted (set: disabled).
constexpr UINT TBBS_BUTTON = 0x0000;
constexpr UINT TBBS_SEPARATOR = 0x0001;
constexpr UINT TBBS_CHECKBOX = 0x0002;
constexpr UINT TBBS_CHECKED = 0x10000;
constexpr UINT TBBS_PRESSED = 0x20000;
constexpr UINT TBBS_DISABLED = 0x40000;
constexpr UINT TBBS_HIDDEN = 0x80000;
constexpr UINT TBBS_INDETERMINATE = 0x100000;
constexpr UINT TBBS_WRAPPED = 0x200000;

// The expand (chevron) button's id, also the "Customize..." command.
constexpr UINT ID_KT_TOOLBAR_EXPAND = ID_KT_CUSTOMIZE_TOOLBAR;
// What the chevron adds to a bar's length.
constexpr int KT_EXPAND_BUTTON_EXTENT = 13;

// The drop-down a button carries: a menu, the colour picker, or a note to
// the owner.
struct CKTToolBarDropDown {
  UINT m_nCommandId = 0;
  UINT m_nMenuId = 0;
  BOOL m_bColorBar = FALSE;
  BOOL m_bColorPopup = FALSE;
  DWORD m_dwPopupStyle = 0;
  COLORREF m_clrDefault = 0xFF000000;
  COLORREF m_clrCurrent = 0xFF000000;
};

// One button as loaded: the set customisation resets to, and where child
// controls and drop-downs are registered by command id.
struct CKTToolBarButtonEntry {
  TBBUTTON m_button{};
  CWnd* m_pControl = nullptr;
  CKTToolBarDropDown* m_pDropDown = nullptr;
  BYTE m_bOwnsDropDown = 1;
  BYTE m_bBoldFont = 0;
  BYTE m_bHiddenAtLoad = 0;
};

// The command updater of one toolbar button.
class CKTToolCmdUI : public CCmdUI {
 public:
  void Enable(BOOL on = TRUE) override;
  void SetCheck(int check = 1) override;
  void SetRadio(BOOL on = TRUE) override { SetCheck(on ? 1 : 0); }
  void SetText(LPCSTR) override {}
};

class CKTToolBar : public CKTControlBar {
  DECLARE_DYNAMIC(CKTToolBar)
 public:
  CKTToolBar();
  ~CKTToolBar() override;

  // ---- Creation and loading ----
  virtual BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                      UINT id = AFX_IDW_TOOLBAR);
  virtual BOOL CreateEx(CWnd* parent, DWORD ctrlStyle = TBSTYLE_FLAT,
                        DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                        CRect borders = CRect(0, 0, 0, 0), UINT id = AFX_IDW_TOOLBAR);
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL LoadToolBar(LPCSTR resource);
  BOOL LoadToolBar(UINT resourceId) { return LoadToolBar(MAKEINTRESOURCE(resourceId)); }
  BOOL LoadBitmap(LPCSTR resource);
  BOOL LoadBitmap(UINT resourceId) { return LoadBitmap(MAKEINTRESOURCE(resourceId)); }
  BOOL SetBitmap(HBITMAP bitmap);
  BOOL SetButtons(const UINT* ids, int count);
  void SetSizes(SIZE button, SIZE image);
  void SetHeight(int height);
  void EnableDocking(DWORD dockStyle);
  void EnableDocking(DWORD dockStyle, DWORD styleEx);

  // ---- Buttons ----
  int CommandToIndex(UINT id) const;
  UINT GetItemID(int index) const;
  virtual void GetItemRect(int index, LPRECT rect);
  UINT GetButtonStyle(int index) const;
  void SetButtonStyle(int index, UINT style);
  void GetButtonInfo(int index, UINT& id, UINT& style, int& image) const;
  void SetButtonInfo(int index, UINT id, UINT style, int image);
  CString GetButtonText(int index) const;
  BOOL SetButtonText(int index, LPCSTR text);
  virtual void SetOwner(CWnd* owner);
  int GetButtonCount() const;
  SIZE GetButtonSizeMember() const { return m_sizeButton; }
  SIZE GetImageSizeMember() const { return m_sizeImage; }

  // ---- Child controls in separator slots ----
  virtual void AttachControl(CWnd* control, BOOL boldFont);
  virtual void PositionControl(CWnd* control);
  virtual void PositionControls();

  // ---- Layout ----
  virtual SIZE GetButtonSize(TBBUTTON* buttons, int index);
  int WrapToolBar(TBBUTTON* buttons, int count, int width);
  SIZE CalcSize(TBBUTTON* buttons, int count);
  void SizeToolBar(TBBUTTON* buttons, int count, int length, BOOL vertical);
  SIZE CalcLayout(DWORD mode, int length = -1);
  SIZE CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  SIZE CalcDynamicLayout(int length, DWORD mode) override;
  void Layout();
  void OnBarStyleChange(DWORD oldStyle, DWORD newStyle) override;

  // ---- Command update, tips and the rebar ----
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
  INT_PTR OnToolHitTest(POINT point, TOOLINFO* info) const override;
  BOOL GetBandInfo(REBARBANDINFO* info, BOOL horz) override;
  void OnBandLayout(WPARAM horz, LPARAM data) override;
  BOOL WantsFullWindowDrag() override { return TRUE; }
  BOOL OffersCustomize() const override { return m_nCustomizable == 1; }

  // ---- Painting ----
  virtual void DrawSeparators(CDC* dc);
  virtual BOOL DrawButton(CDC* dc, NMCUSTOMDRAW* item);
  virtual void EraseWrapGaps(CDC* dc);
  virtual void PaintToolBar();
  virtual BOOL UseFlatBackground();

  // ---- Chevron and hidden buttons ----
  virtual BOOL HasExpandButton();
  virtual BOOL HasHiddenButtons();
  virtual BOOL IsHorizontal();
  int HideOverflowButtons(int length, int available, BOOL horizontal);
  int ShowHiddenButtons(int length, int available, BOOL horizontal);
  void RestoreHiddenButtons();
  void PositionExpandButton(int length, BOOL horizontal);
  void CopyHiddenButtonsTo(CKTToolBar* target, int width);
  CKTExpButton* GetExpandButton() const;

  // ---- Drop-downs: a menu, the colour picker or a note to the owner ----
  // The drop-down of the button with that id, made (and the button marked
  // TBSTYLE_DROPDOWN) when it has none; with arrows the buttons show a
  // separate arrow part.
  CKTToolBarDropDown* GetDropDownEntry(UINT id, BOOL arrows);
  CKTToolBarDropDown* FindDropDownEntry(UINT id);
  BOOL SetDropDownMenu(UINT id, UINT menuId, BOOL arrows);
  BOOL SetDropDownColor(UINT id, COLORREF current, COLORREF defaultColor, DWORD popupStyle, BOOL colorBar,
                        BOOL arrows);
  virtual BOOL DropDownButton(NMTOOLBAR* notify, UINT id, int left, int top, int right, int bottom);
  virtual CKTColorCellPopup* CreateColorPopup(CKTToolBarDropDown* entry, CRect screenRect);
  // The colour picker a button opened, while it is open.
  CKTColorCellPopup* GetOpenColorPopup() const;

  // ---- Customisation with the customise dialog ----
  // Rebuilds the initial-buttons list from the control.
  void SaveInitialButtons();
  // The arrangement of the buttons in the profile ("Software\<key>\<profile>\Settings",
  // value "<profile>-Bar<id>"); restoring also drops the adjustable styles of a
  // bar that is no longer a direct child of its frame.
  void SaveToolBarState();
  void RestoreToolBarState();
  void SetCustomizable(int customizable) { m_nCustomizable = customizable; }
  int IsCustomizable() const { return m_nCustomizable; }
  CKTToolBarButtonEntry* FindInitialButton(UINT id);

  // Thin forwarders to the control.
  BOOL IsButtonHidden(UINT id) const { return static_cast<BOOL>(SendMessage(TB_ISBUTTONHIDDEN, id)); }
  BOOL AddButtons(int count, const TBBUTTON* buttons) {
    return static_cast<BOOL>(
        SendMessage(TB_ADDBUTTONS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(buttons)));
  }
  BOOL DeleteButton(int index) {
    return static_cast<BOOL>(SendMessage(TB_DELETEBUTTON, static_cast<WPARAM>(index)));
  }
  void AutoSize() { SendMessage(TB_AUTOSIZE); }
  HIMAGELIST GetImageList() const { return reinterpret_cast<HIMAGELIST>(SendMessage(TB_GETIMAGELIST)); }
  int GetBitmap(UINT id) const { return static_cast<int>(SendMessage(TB_GETBITMAP, id)); }
  DWORD GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(TB_GETEXTENDEDSTYLE)); }
  DWORD SetExtendedStyle(DWORD style) {
    return static_cast<DWORD>(SendMessage(TB_SETEXTENDEDSTYLE, 0, static_cast<LPARAM>(style)));
  }
  BOOL GetRect(UINT id, RECT* rect) const {
    return static_cast<BOOL>(SendMessage(TB_GETRECT, id, reinterpret_cast<LPARAM>(rect)));
  }
  BOOL SetButtonSize(SIZE size) {
    return static_cast<BOOL>(SendMessage(
        TB_SETBUTTONSIZE, 0, MAKELONG(static_cast<unsigned>(size.cx), static_cast<unsigned>(size.cy))));
  }
  BOOL SetBitmapSize(SIZE size) {
    return static_cast<BOOL>(SendMessage(
        TB_SETBITMAPSIZE, 0, MAKELONG(static_cast<unsigned>(size.cx), static_cast<unsigned>(size.cy))));
  }
  SIZE SetPadding(int cx, int cy);
  DWORD SetDrawTextFlags(DWORD mask, DWORD flags) {
    return static_cast<DWORD>(SendMessage(TB_SETDRAWTEXTFLAGS, mask, static_cast<LPARAM>(flags)));
  }
  DWORD GetToolBarStyle() const { return static_cast<DWORD>(SendMessage(TB_GETSTYLE)); }
  DWORD GetButtonSizeOfControl() const { return static_cast<DWORD>(SendMessage(TB_GETBUTTONSIZE)); }
  BOOL SetButtonWidth(int minWidth, int maxWidth) {
    return static_cast<BOOL>(SendMessage(
        TB_SETBUTTONWIDTH, 0, MAKELONG(static_cast<unsigned>(minWidth), static_cast<unsigned>(maxWidth))));
  }
  int GetHotItem() const { return static_cast<int>(SendMessage(TB_GETHOTITEM)); }

  int m_nDroppedIndex = -1;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT OnCustomDraw(NMTBCUSTOMDRAW* draw);
  // TBN_DROPDOWN: the button's drop-down opens (a colour picker already open for it stays).
  LRESULT OnDropDownNotify(NMTOOLBAR* notify);
  // The picker's choice and its closing, told to the owner as well.
  LRESULT OnColorSelChange(WPARAM color, LPARAM command);
  LRESULT OnColorCloseUp(WPARAM color, LPARAM command);
  void DeleteColorPopup();
  // The customise dialog's TBN_ notifications; FALSE for any other code.
  BOOL OnCustomizeNotify(NMTOOLBAR* notify, LRESULT* result);
  void OnBeginAdjust();
  BOOL GetCustomizeButtonInfo(NMTOOLBAR* notify);
  // After asking: the buttons as loaded (those hidden at load left out).
  void ResetToInitialButtons();
  // Runs the control's own handling with TBSTYLE_FLAT | TBSTYLE_TRANSPARENT
  // on for the while, as the control lays flat buttons out differently.
  LRESULT DefaultWithFlatStyle(UINT message, WPARAM wParam, LPARAM lParam);
  // Reads a button as the bar keeps it (enabled bit inverted).
  void GetButton(int index, TBBUTTON* button) const;
  // Writes a button back when its record changed.
  void SetButton(int index, const TBBUTTON* button);
  std::vector<TBBUTTON> ReadButtons() const;
  BOOL AddReplaceBitmap(HBITMAP bitmap);
  void DrawColorBar(CDC* dc, const CRect& rect, const TBBUTTON& button, BOOL shifted);

  friend class CKTToolCmdUI;
  friend class CKTToolBarPainter;

  std::vector<CKTToolBarButtonEntry> m_arrInitialButtons;
  std::map<int, int> m_mapHiddenButtons;  // index -> its width when it was hidden
  std::map<UINT, CString> m_mapTexts;     // command id -> its text
  SIZE m_sizeImage{16, 15};
  SIZE m_sizeButton{23, 22};
  CString m_strCustomizeKey;
  CString m_strCustomizeValue;
  BOOL m_bDelayedLayout = TRUE;
  HRSRC m_hRsrcImageWell = nullptr;
  HINSTANCE m_hInstImageWell = nullptr;
  HBITMAP m_hbmImageWell = nullptr;
  std::map<std::string, int>* m_pStringMap = nullptr;
  int m_nCustomizable = 0;
  int m_nPainting = 0;
  int m_nDrawDisabledImages = 0;
  CKTColorCellPopup* m_pColorPopup = nullptr;
  int m_nColorPopupCommand = -1;
  DWORD m_dwDrawTextMask = 0;
  DWORD m_dwDrawTextFlags = 0;
  BYTE m_bCaptureAfterDropDown = 0;
  BYTE m_bCustomizing = 0;
  CWnd* m_pOwnerBeforeCreate = nullptr;
};
