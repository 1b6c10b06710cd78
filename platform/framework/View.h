// Views: CView draws its document through OnDraw and takes commands before
// the document does; CScrollView adds a scrolled picture of a fixed total size.
#pragma once

#include "platform/framework/Wnd.h"

class CCmdUI;
class CDocument;
class CFrameWnd;
class CPrintInfo;
class CView;

// What the frame passes to the views and documents it creates.
struct CCreateContext {
  const CRuntimeClass* m_pNewViewClass = nullptr;
  CDocument* m_pCurrentDoc = nullptr;
  class CDocTemplate* m_pNewDocTemplate = nullptr;
  CView* m_pLastView = nullptr;
  CFrameWnd* m_pCurrentFrame = nullptr;
};

class CView : public CWnd {
  DECLARE_DYNAMIC(CView)
 public:
  CView() = default;
  ~CView() override;

  CDocument* GetDocument() const { return m_pDocument; }
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  virtual void OnDraw(HDC dc) = 0;
  virtual void OnInitialUpdate();
  virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
  virtual void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView);
  // Sets up the DC before OnDraw: the scroll origin on screen; on a printer
  // page (info not null) the mapping that prints 96 view pixels per inch, and
  // the end of the job after page 1 while the page count is unknown.
  virtual void OnPrepareDC(HDC dc, CPrintInfo* info);

  // ---- Printing ----
  // Before a job: the default runs DoPreparePrinting. False cancels the job.
  virtual BOOL OnPreparePrinting(CPrintInfo* info);
  virtual void OnBeginPrinting(HDC dc, CPrintInfo* info);
  // One page: the default draws the view through OnDraw.
  virtual void OnPrint(HDC dc, CPrintInfo* info);
  virtual void OnEndPrinting(HDC dc, CPrintInfo* info);
  // The print dialog (not for direct printing or the preview, which take the
  // application's print setup); false when the user cancels.
  BOOL DoPreparePrinting(CPrintInfo* info);
  // ID_FILE_PRINT and ID_FILE_PRINT_DIRECT: the print job.
  void OnFilePrint(UINT id);
  // ID_FILE_PRINT_PREVIEW: the pages in the preview window.
  void OnFilePrintPreview();
  void OnUpdateFilePrint(CCmdUI* ui);
  // Whether the view has something to print (the print commands' state).
  virtual BOOL CanPrint() const;
  // Prepares and draws page info->m_nCurPage onto a printer DC; false when
  // the view says there is no such page.
  BOOL PrintPage(HDC dc, CPrintInfo* info);
  // The pages of a prepared job (OnBeginPrinting to OnEndPrinting) into a
  // PDF file; false with the reason when the file could not be written.
  BOOL PrintToPdf(CPrintInfo* info, const CString& path, CString* reason);
  // Prints a prepared job into its file or on its printer (through the print
  // system); false, after a message that says why, when nothing was printed.
  BOOL PrintJob(CPrintInfo* info);

  CDocument* m_pDocument = nullptr;

 protected:
  void PostNcDestroy() override { delete this; }
  int OnCreate(LPCREATESTRUCT cs);
  void OnDestroy();
  void OnPaint();
  LRESULT OnInitialUpdateMessage(WPARAM, LPARAM);
  int OnMouseActivateView();

  DECLARE_MESSAGE_MAP()
};

constexpr int MM_TEXT_SCROLL = 1;  // the mapping mode of scroll views (MM_TEXT)

class CScrollView : public CView {
  DECLARE_DYNAMIC(CScrollView)
 public:
  // The picture's size and the page and line steps (zero: a page is what
  // the view shows, a line a hundredth of the total).
  void SetScrollSizes(int mapMode, SIZE total, SIZE page = SIZE{0, 0}, SIZE line = SIZE{0, 0});
  SIZE GetTotalSize() const { return m_totalSize; }
  POINT GetScrollPosition() const { return m_scrollPos; }
  void ScrollToPosition(POINT pt);
  // Pages print from the top of the picture: the scroll position is for the screen.
  void OnPrepareDC(HDC dc, CPrintInfo* info) override;

 protected:
  void UpdateBars();
  void OnSize(UINT type, int cx, int cy);
  void OnHScroll(UINT code, UINT pos, CWnd* bar);
  void OnVScroll(UINT code, UINT pos, CWnd* bar);
  // The wheel scrolls the picture by lines (or pages); one that has nothing
  // to scroll that way goes on to the parent.
  LRESULT OnMouseWheel(WPARAM wParam, LPARAM lParam);
  LRESULT OnMouseHWheel(WPARAM wParam, LPARAM lParam);
  // The arrows, Page Up and Down, Home and End scroll the picture as its
  // bars do; other keys, and these where nothing scrolls, go on by default.
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void ScrollBy(int bar, UINT code, int trackPos);

  SIZE m_totalSize{0, 0};
  SIZE m_pageSize{0, 0};
  SIZE m_lineSize{0, 0};
  POINT m_scrollPos{0, 0};
  int m_mapMode = 0;
  bool m_inUpdateBars = false;

  DECLARE_MESSAGE_MAP()
};

// A view that is a control (a tree, a list...): the window is made of the
// control's class, which paints itself; its notifications come back to the
// view by reflection (ON_NOTIFY_REFLECT, ON_CONTROL_REFLECT).
class CCtrlView : public CView {
  DECLARE_DYNAMIC(CCtrlView)
 public:
  CCtrlView(LPCSTR className, DWORD style) : m_strClass(className), m_dwDefaultStyle(style) {}
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void OnDraw(HDC) override {}
  // The control paints itself; the view draws nothing to print.
  BOOL CanPrint() const override { return FALSE; }

  CString m_strClass;
  DWORD m_dwDefaultStyle;

 protected:
  void OnPaint() { Default(); }
  DECLARE_MESSAGE_MAP()
};
