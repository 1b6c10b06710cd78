// A resizable docking window: a control bar hosting one child (usually a
// view) beside or below a caption with a title, grip lines and two buttons,
// one hiding the window and one expanding it to fill its row. It docks in
// rows of the toolkit dock bars, floats in the toolkit floating frame, and
// keeps one size for docking left or right, one for top or bottom and one
// for floating; the sizes are saved beside the bar layout ("Bar Position").
#pragma once

#include "platform/framework/ImageList.h"
#include "platform/framework/ToolTipCtrl.h"
#include "uitoolkit/bars/ControlBar.h"
#include "uitoolkit/bars/DockWindowSizes.h"
#include "uitoolkit/core/Button.h"
#include "uitoolkit/core/ToolkitResources.h"

class CDocument;
struct CCreateContext;
class CKTDockWindow;

// Toolkit bar style bits of a docking window.
constexpr DWORD KTDW_CAPTION = 0x1;         // a caption (else a 5-pixel strip)
constexpr DWORD KTDW_CAPTIONTEXT = 0x2;     // the caption shows the window text
constexpr DWORD KTDW_TWOGRIPS = 0x4;        // two grip lines
constexpr DWORD KTDW_COLORCAPTION = 0x8;    // active or inactive caption colour
constexpr DWORD KTDW_GRADIENT = 0x10;       // with 0x8: a gradient when the system draws them
constexpr DWORD KTDW_BUTTONS = 0x20;        // with 0x1: hide and expand buttons
constexpr DWORD KTDW_FLATBUTTONS = 0x40;
constexpr DWORD KTDW_THINBUTTONS = 0x100;
constexpr DWORD KTDW_ETCHED = 0x200;
constexpr DWORD KTDW_SUNKEN = 0x400;
constexpr DWORD KTDW_RAISED = 0x800;
constexpr DWORD KTDW_NEWCOMER = 0x1000;     // docked or shown: its row must make room for it

// A caption button of a docking window (hide or expand): the toolkit's flat
// button, filled with the active caption's colour while its window is active
// in the flat look, showing its glyph (white on that colour).
class CKTBarButton : public CKTButton {
  DECLARE_DYNAMIC(CKTBarButton)
 public:
  explicit CKTBarButton(CKTDockWindow* owner = nullptr) : m_pOwner(owner) {}
  ~CKTBarButton() override;

  // An owner-drawn push button of the docking window with the id.
  BOOL Create(UINT id);
  void DrawItem(DRAWITEMSTRUCT* item) override;
  void DrawButtonIcon(CDC* dc, UINT state, CRect* rect) override;
  // Shows glyph `glyph` (a copy of the icon; the button owns its copy).
  void SetGlyph(int glyph, HICON icon);
  int GetGlyph() const { return m_nGlyph; }
  CKTDockWindow* GetOwnerWindow() const { return m_pOwner; }

 protected:
  CKTDockWindow* m_pOwner;
  int m_nGlyph = -1;
};

class CKTDockWindow : public CKTControlBar {
  DECLARE_DYNAMIC(CKTDockWindow)
 public:
  CKTDockWindow();
  ~CKTDockWindow() override;

  SIZE CalcDynamicLayout(int length, DWORD mode) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
  void DoPaint(HDC dc) override;
  void DrawBorders(HDC dc, CRect& rect) override;
  void DelayShow(BOOL show) override;
  BOOL ModifyBarStyleEx(DWORD remove, DWORD add, BOOL redraw) override;
  void PaintNonClient() override;
  BOOL PreTranslateMessage(MSG* msg) override;

  virtual BOOL Create(CWnd* parent, UINT id, LPCTSTR title, SIZE size, DWORD style, DWORD styleEx);
  virtual void GetInsideRect(CRect& rect);
  virtual int GetCaptionSize();
  virtual BOOL IsExpanded() const { return m_sizes.expanded; }
  virtual BOOL IsAloneInRow() const { return m_sizes.aloneInRow; }
  virtual void SetDockedSize(const SIZE& size);
  virtual void RestoreFloatSize();
  virtual void RestoreDockedSize();
  virtual int Contract();
  virtual void Expand(int length);
  virtual int GetCurrentWidth() const { return m_sizes.current.cx; }
  virtual int GetCurrentHeight() const { return m_sizes.current.cy; }
  virtual CWnd* CreateView(const CRuntimeClass* viewClass, CDocument* doc, CCreateContext* context);
  virtual void SetChild(CWnd* child);
  virtual void ApplyBarPosition(const void* record);
  virtual void GetCaptionRect(CRect& rect);
  virtual void GetButtonRect(CRect& rect);
  virtual void DrawCaption(CDC* dc);
  virtual void DrawCaptionBack(CDC* dc, const CRect& rect);
  virtual void UpdateButtonStyle();

  void SetAloneInRow(BOOL alone) { m_sizes.aloneInRow = alone; }
  void SetWindowText(LPCTSTR text);
  // The "Bar Position" value in a bar section of the layout.
  void SaveBarPosition(LPCTSTR section);
  BOOL LoadBarPosition(LPCTSTR section);
  // A stored record, checked without applying it.
  static BOOL ReadBarPosition(LPCTSTR section, CKTDockWindowSizes* sizes);
  KTDockPlace GetPlace() const;
  const CKTDockWindowSizes& Sizes() const { return m_sizes; }
  CWnd* GetChild() const { return m_pChild; }
  int GetExpandState() const { return m_nExpandState; }
  CKTBarButton* GetHideButton() const { return m_pHideButton; }
  CKTBarButton* GetExpandButton() const { return m_pExpandButton; }
  BOOL IsActive() const { return m_bActive; }
  CToolTipCtrl* GetToolTip() { return &m_wndToolTip; }
  BOOL HasCaptionButtons() const {
    return (GetBarStyleEx() & (KTDW_CAPTION | KTDW_BUTTONS)) == (KTDW_CAPTION | KTDW_BUTTONS);
  }
  // The caption runs along the top (docked left or right, or floating) or down the left edge (docked top or bottom).
  BOOL CaptionAtLeft() const { return IsDockedHorizontal(); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnCreateButtons();
  void PlaceChildren();
  void OnCommandHide();
  void OnCommandExpand();
  void LoadGlyphs();

  CKTDockWindowSizes m_sizes;
  int m_nExpandState = 0;
  CWnd* m_pChild = nullptr;
  CKTBarButton* m_pHideButton = nullptr;
  CKTBarButton* m_pExpandButton = nullptr;
  CToolTipCtrl m_wndToolTip;
  BOOL m_bActive = FALSE;
  BOOL m_bSysMenuRemoved = FALSE;
  CWnd* m_pParentWnd = nullptr;
  // The caption glyphs of the toolkit's glyph bitmap; null when it is missing.
  HICON m_hGlyphs[kKTDockWindowGlyphCount] = {};
  int m_nInitialUpdate = 1;
};
