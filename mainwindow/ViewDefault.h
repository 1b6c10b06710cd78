// CViewDefault: the main view. It shows the item selected in the device tree
// through one content page (a CViewPage) per display type: a message, a page
// or bitmap preview, a font, a listing, a record grid, a hex dump, or the hex
// editor child. The display type is worked out on every paint from the
// selection, the selected file's type and the view mode; the content page is
// kept while the type and the selection stay the same.
#pragma once

#include <memory>

#include "mainwindow/HexDump.h"
#include "pageeditor/Grid.h"
#include "pageeditor/TPPageEd.h"
#include "pageeditor/ui/TPToolTipCtrl.h"
#include "pageeditor/ui/TPTracker.h"
#include "platform/framework/View.h"
#include "project/SelObj.h"

class CCmdUI;
class CKTPopupMenu;
class CFFile;
class CKestruneDoc;
class CViewPage;

// The display types: what the view shows.
enum DisplayType : int {
  kDisplayNone = 0,
  kDisplayNoSelection = 2,
  kDisplayNotUploaded = 3,
  kDisplayDevice = 4,
  kDisplayHexDump = 5,
  kDisplayPage = 6,
  kDisplayBitmap = 7,
  kDisplayFont = 8,
  kDisplayFontList = 9,
  kDisplayDmxSceneIndex = 11,
  kDisplayDmxScenes = 12,
  kDisplayDmxSceneNames = 13,
  kDisplayDimmerGrid = 14,
  kDisplayIrComponents = 15,
  kDisplayIrModels = 16,
  kDisplayIrModelCodes = 17,
  kDisplayAreaNames = 18,
  kDisplayChannelNames = 19,
  kDisplayPresetNames = 20,
  kDisplayEventNames = 21,
  kDisplayHexEditor = 22,
  kDisplayDamaged = 23,  // a file whose contents do not hold: its problem instead of its contents
};

// View modes (the settings' view index).
enum ViewMode : int { kViewHex = 0, kViewGraphic = 1, kViewText = 2 };

// Bit of the developer flag word that turns the hex dump into the hex editor.
constexpr unsigned kTbaHexEditor = 0x100;

// Where page pixel (0, 0) lies in the view, before scrolling.
constexpr int kPageOrigin = 10;
// The child windows of the view.
constexpr UINT kContentGridId = 101;
constexpr UINT kHexEditId = 103;

class CViewDefault : public CScrollView {
  DECLARE_DYNCREATE(CViewDefault)
 public:
  CViewDefault();
  ~CViewDefault() override;
  CViewDefault(const CViewDefault&) = delete;
  CViewDefault& operator=(const CViewDefault&) = delete;

  CKestruneDoc* GetDocument() const;

  // The display type for a selection (null: none), its file (null: none),
  // a view mode and the developer flag word.
  static int DisplayTypeFor(const CSelObj* selection, const CFFile* file, int viewMode, unsigned tba);
  // The display type for the document's selection now.
  int GetDisplayType() const;
  // What is wrong with the contents the display type would show (the
  // selected file, or for the IR grids the device's IR files); empty when
  // they hold or the type shows no contents.
  CString ContentProblem(int displayType) const;
  // A new content page for the type, or null for 22 and types without one.
  static std::unique_ptr<CViewPage> CreateViewPage(int displayType, const CSelObj* selection);

  void OnDraw(HDC dc) override;
  // Printing keeps the framework's behaviour: the print dialog, then each
  // page drawn through OnDraw.
  BOOL OnPreparePrinting(CPrintInfo* info) override;
  void OnBeginPrinting(HDC dc, CPrintInfo* info) override;
  void OnPrint(HDC dc, CPrintInfo* info) override;
  void OnEndPrinting(HDC dc, CPrintInfo* info) override;
  // Nothing to print while a grid or the hex editor (child windows) show the item.
  BOOL CanPrint() const override;
  void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
  void OnInitialUpdate() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  // The edit commands (cut, copy, paste, clear, select all, undo) of the menus
  // and toolbars go first to the child window with the keyboard focus (a
  // grid of records), as that window's own keys do; then the view's way.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  // The settings' zoom as the whole factor the view draws with, 1..4 (a
  // stored zoom outside that range is taken as the nearest of them).
  static int ZoomFactor();
  static int ViewMode();
  static unsigned DeveloperFlags();

  // Client points and page pixels.
  POINT ViewToPage(POINT point) const;
  POINT PageToView(POINT point) const;
  CRect ViewToPage(const CRect& rect) const;
  CRect PageToView(const CRect& rect) const;

  // Sets the scroll total (and the line the bars' arrows and the wheel
  // scroll by; zero: the framework's default) when it differs, scrolls to
  // the top and asks for a repaint; true when it did (the paint that asked
  // then ends).
  bool FitScrollTotal(SIZE total, SIZE line = SIZE{0, 0});

  // The commands of the view mode and the zoom.
  void OnHexDump();
  void OnGraphicView();
  void OnTextView();
  void OnZoom(UINT id);
  void OnUpdateEditorCommand(CCmdUI* ui);
  // The Page menu's commands (insert, delete, properties, rows): offered
  // where they act on what the view shows.
  void OnUpdatePageCommand(CCmdUI* ui);
  // Whether the selection is a page the view can edit: a page file of the
  // project with data, not shown as a dump.
  bool CanEditPage() const;

  // The hex editor child: filled from the selection, shown when show is set.
  void RefreshHexEdit(BOOL show);
  // Writes the hex editor's bytes into the selected file.
  void OnHexEditChange();

  // True in graphic mode while the selected file is a page file with data.
  bool HasSelectedPage() const;
  // True while a page is edited here: not in hex mode, the selected file is
  // a page file and the page editor holds that same file.
  bool IsPageShown() const;

  // ---- Page editing ----
  // The insert point becomes the last insert point plus (10, 10).
  void AdvanceInsertPoint();
  // Selects the object under the insert point: true when the selection changed.
  bool SelectAt();
  // Fits the tracker's grid to the zoom and places it on object n; false when
  // the object has no rectangle.
  bool RefitTracker(int n);
  // Puts the tracker around a rectangle of page pixels.
  void PlaceTracker(const CRect& pageRect);
  // Moves the tracker by what the view scrolled since it was placed.
  void TrackerFollowsScroll();
  // The properties of the page shown; true when the sheet was confirmed.
  bool PageProperties();
  // Copies the page editor into the selected file, marks it and the project modified.
  void StoreBack();
  // Files what a property sheet made of a page into that page of the
  // project, whatever is selected now; false (and a message) when it is gone.
  bool StoreEdited(const CTPPageEd& edited);
  void OnAddWidget(UINT id);
  void OnDeleteWidget();
  void OnNewPage();
  // "Add Page" is offered for a touch panel: the shown page's, else the selection's device.
  void OnUpdateNewPage(CCmdUI* ui);
  void OnShowGrid();
  void OnSnapToGrid();
  void OnGridSettings();
  void OnEditSettings();
  void OnAddRow();
  void OnDeleteRow();
  // The tracker's offset of the first grid line from the page origin, in view pixels.
  POINT TrackerGridOffset() const;
  int GetSelectedObject() const { return m_nSelectedObject; }
  POINT GetInsertPoint() const { return m_insertPoint; }
  POINT GetLastInsertPoint() const { return m_lastInsertPoint; }
  void SetInsertPoint(POINT point) { m_insertPoint = point; }
  CTPToolTipCtrl& GetToolTip() { return m_toolTip; }

  // What the content pages use of the view.
  CSelObj* GetSelection() const;
  CFFile* GetSelectedFile() const;
  CTPPageEd& GetPageEditor() { return m_pageEd; }
  CGrid& GetAlignmentGrid() { return m_grid; }
  CTPTracker& GetTracker() { return m_tracker; }
  CHexEdit& GetHexEdit() { return m_hexEdit; }
  void HideTracker() { m_tracker.m_nStyle = 0; }

  // The state the tests look at.
  CViewPage* GetViewPage() const { return m_pViewPage.get(); }
  int GetRememberedDisplayType() const { return m_nDisplayType; }
  LPARAM LastHint() const { return m_lastHint; }
  int UpdateCount() const { return m_updates; }
  int PaintCount() const { return m_paints; }
  // Content pages made so far (a new page may reuse the old one's address).
  int PagesMade() const { return m_pagesMade; }

 protected:
  void OnSize(UINT type, int cx, int cy);
  void OnSetFocus(CWnd* lost);
  void OnMouseMove(UINT flags, POINT point);
  void OnLButtonDown(UINT flags, POINT point);
  void OnLButtonDblClk(UINT flags, POINT point);
  void OnRButtonDown(UINT flags, POINT point);
  void OnContextMenu(CWnd* wnd, POINT screen);
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnAddWidgetCommand(UINT id);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // The popup menu at a client point; from the keyboard the selection stays.
  void ShowPopupMenu(POINT client, bool fromKeyboard);
  // Shows the prepared popup at a screen point; the chosen command reaches the view.
  virtual void TrackPopup(CKTPopupMenu* popup, POINT screen);
  // Takes the project's copy of the shown page into the page editor; false
  // when no page is shown.
  bool SyncPageEditor();
  void InvalidateTracker(BOOL erase);
  void OnZoomCommand(UINT id);
  void OnHexEditChangeCommand();
  BOOL OnEraseBkgnd(HDC dc);
  void PrepareHexEdit();

  int m_nDisplayType = kDisplayNone;
  CSelObj m_viewPageSelection;
  CGrid m_grid;
  CTPPageEd m_pageEd;
  int m_nHoveredObject = -1;
  int m_nSelectedObject = -1;
  CTPTracker m_tracker;
  POINT m_trackerScroll{0, 0};  // the scroll position the tracker was placed at
  POINT m_pageOrigin{kPageOrigin, kPageOrigin};
  POINT m_insertPoint{0, 0};
  POINT m_lastInsertPoint{1, 1};
  CHexEdit m_hexEdit;
  CTPToolTipCtrl m_toolTip;
  std::unique_ptr<CViewPage> m_pViewPage;

  int m_nRefreshDepth = 0;
  int m_nChangeDepth = 0;
  // Set while an edit of the hex editor is written back: the hints it causes
  // must not reload the control under the caret.
  bool m_bWritingHexEdit = false;
  // Set while an edit is stored into the project: the modified hint it
  // causes keeps the selection and the tracker.
  // Set when a right click showed the popup: its release asks for no other.
  bool m_bRightClickMenu = false;
  LPARAM m_lastHint = -1;
  int m_updates = 0;
  int m_paints = 0;
  int m_pagesMade = 0;

  DECLARE_MESSAGE_MAP()
};
