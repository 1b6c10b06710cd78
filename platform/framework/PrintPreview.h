// The print preview: a modal window over the frame that shows a view's pages
// as they will print, scaled to fit, with buttons to print, to page through
// them and to zoom. While the whole sheet shows, PageDown and PageUp and the
// wheel change pages, Home and End go to the first and the last; zoomed in,
// the wheel and the keys scroll the sheet as a view scrolls (PageDown at its
// foot goes on to the next page, Ctrl+Home and Ctrl+End to the first and the
// last); Escape closes. The view is not changed: the pages are drawn on a
// printer DC of the window's own.
#pragma once

#include "platform/framework/Dialog.h"
#include "platform/framework/Print.h"

class CView;

constexpr int IDC_PREVIEW_PRINT = 1160;
constexpr int IDC_PREVIEW_NEXT = 1161;
constexpr int IDC_PREVIEW_PREV = 1162;
constexpr int IDC_PREVIEW_ZOOM_IN = 1163;
constexpr int IDC_PREVIEW_ZOOM_OUT = 1164;
constexpr int IDC_PREVIEW_PAGE_TEXT = 1165;
constexpr int IDC_PREVIEW_PAGE = 1166;

// The page area: the sheet drawn scaled, with scroll bars when zoomed in.
class CPreviewPageWnd : public CWnd {
 public:
  // The sheet's page DC and where its printable area lies.
  void SetPage(HDC page, const PrinterPageFormat& format);
  // 0 shows the whole sheet; each step in doubles the size, up to kMaxZoom.
  void SetZoom(int zoom);
  int GetZoom() const { return m_zoom; }
  static constexpr int kMaxZoom = 2;
  // The sheet's rectangle in client coordinates.
  RECT SheetRect() const;
  void PageChanged();

 protected:
  void OnPaint();
  BOOL OnEraseBkgnd(HDC) { return TRUE; }
  void OnSize(UINT type, int cx, int cy);
  void OnHScroll(UINT code, UINT pos, CWnd* bar);
  void OnVScroll(UINT code, UINT pos, CWnd* bar);
  // A zoomed sheet scrolls with the wheel as with its bars.
  LRESULT OnMouseWheel(WPARAM wParam, LPARAM lParam);
  LRESULT OnMouseHWheel(WPARAM wParam, LPARAM lParam);
  void UpdateBars();
  void ScrollBy(int bar, UINT code);
  SIZE SheetSize() const;

  HDC m_page = nullptr;
  PrinterPageFormat m_format;
  int m_zoom = 0;
  POINT m_scroll{0, 0};
  bool m_inUpdateBars = false;

  DECLARE_MESSAGE_MAP()
};

class CPrintPreviewDialog : public CDialog {
 public:
  // The view's job, prepared (OnPreparePrinting and OnBeginPrinting have run).
  CPrintPreviewDialog(CView* view, CPrintInfo* info, CWnd* parent);
  ~CPrintPreviewDialog() override;
  CPrintPreviewDialog(const CPrintPreviewDialog&) = delete;
  CPrintPreviewDialog& operator=(const CPrintPreviewDialog&) = delete;

  UINT GetCurrentPage() const { return m_nPage; }
  int GetZoom() const { return m_pageWnd.GetZoom(); }
  bool HasNextPage() const { return m_bNextPage; }
  HDC GetPageDC() const { return m_page; }
  void NextPage();
  void PrevPage();
  void FirstPage();
  void LastPage();
  void ZoomIn();
  void ZoomOut();

 protected:
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnSize(UINT type, int cx, int cy);
  // The keys that turn the pages or scroll the sheet (above); true when the
  // key was one of them.
  bool OnScrollKey(UINT vk);
  // A notch down shows the next page, up the previous one.
  LRESULT OnMouseWheel(WPARAM wParam, LPARAM lParam);
  // Draws page n (probing first whether page n + 1 exists); false when the
  // view has no page n.
  bool ShowPage(UINT n);
  void UpdateControls();
  void PlacePageWindow();

  DialogTemplate m_box;
  CView* m_pView;
  CPrintInfo* m_pInfo;
  PrinterPageFormat m_format;
  HDC m_page = nullptr;
  UINT m_nPage = 1;
  bool m_bNextPage = false;
  CPreviewPageWnd m_pageWnd;

  DECLARE_MESSAGE_MAP()
};
