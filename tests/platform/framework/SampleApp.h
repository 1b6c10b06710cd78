// A small single-document program for the framework's tests: a document of a
// few values saved through CArchive, a view that draws them, a frame with a
// status bar, a dialog with data exchange and checks, and a two-page sheet.
#pragma once

#include "platform/framework/Dialog.h"
#include "platform/framework/PropertySheet.h"
#include "platform/framework/WinApp.h"

constexpr UINT IDR_SAMPLE = 128;
constexpr UINT IDD_VALUES = 200;
constexpr UINT IDD_PAGE_GENERAL = 201;
constexpr UINT IDD_PAGE_DISPLAY = 202;
constexpr UINT ID_EDIT_VALUES = 32771;
constexpr UINT ID_EDIT_OPTIONS = 32772;
constexpr UINT ID_EDIT_RESET = 32773;  // no handler anywhere
constexpr UINT ID_VIEW_LARGE = 32774;
constexpr UINT ID_INDICATOR_COUNT = 32780;
constexpr int IDC_COUNT = 1001;
constexpr int IDC_NAME = 1002;
constexpr int IDC_ENABLED = 1003;
constexpr int IDC_INTERVAL = 1011;
constexpr int IDC_BEEP = 1012;
constexpr int IDC_METRIC = 1021;
constexpr int IDC_IMPERIAL = 1022;
constexpr int IDC_GRID = 1023;

// Adds the program's strings, menu, dialogs and accelerators (once).
void RegisterSampleResources();

class CSampleDoc : public CDocument {
  DECLARE_DYNCREATE(CSampleDoc)
 public:
  void Serialize(CArchive& ar) override;
  void DeleteContents() override;

  int m_count = 0;
  CString m_name;
  int m_enabled = 0;
  int m_interval = 10;
  int m_beep = 0;
  int m_units = 0;
  int m_grid = 0;

  // Makes the next save throw after the first value, as a full disk would.
  static bool s_failNextSave;
  // What the status pane's update handler last set, and how often it ran.
  static inline int s_countUpdates = 0;
  static inline CString s_lastCountText;

  void OnEditValues();
  void OnEditOptions();
  void OnUpdateCount(CCmdUI* ui);

 protected:
  DECLARE_MESSAGE_MAP()
};

class CSampleView : public CView {
  DECLARE_DYNCREATE(CSampleView)
 public:
  CSampleDoc* GetDocument() const { return static_cast<CSampleDoc*>(m_pDocument); }
  void OnDraw(HDC dc) override;
  void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;

  bool m_large = false;
  int m_updates = 0;
  LPARAM m_lastHint = 0;

 protected:
  void OnViewLarge();
  void OnUpdateViewLarge(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()
};

class CSampleFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CSampleFrame)
 public:
  CStatusBar m_wndStatusBar;

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  DECLARE_MESSAGE_MAP()
};

class CValuesDialog : public CDialog {
 public:
  explicit CValuesDialog(CWnd* parent = nullptr) : CDialog(IDD_VALUES, parent) {}
  void DoDataExchange(CDataExchange* dx) override;
  int m_count = 0;
  CString m_name;
  int m_enabled = 0;
};

class CGeneralPage : public CPropertyPage {
 public:
  CGeneralPage() : CPropertyPage(IDD_PAGE_GENERAL) {}
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnApply() override;
  int m_interval = 10;
  int m_beep = 0;
  int m_applied = 0;
  CSampleDoc* m_doc = nullptr;

 protected:
  void OnChanged() { SetModified(TRUE); }
  DECLARE_MESSAGE_MAP()
};

class CDisplayPage : public CPropertyPage {
 public:
  CDisplayPage() : CPropertyPage(IDD_PAGE_DISPLAY) {}
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnApply() override;
  int m_units = 0;
  int m_grid = 0;
  int m_applied = 0;
  CSampleDoc* m_doc = nullptr;

 protected:
  void OnChanged() { SetModified(TRUE); }
  DECLARE_MESSAGE_MAP()
};

class CSampleApp : public CWinApp {
 public:
  CSampleApp() : CWinApp("Sample") {}
  BOOL InitInstance() override;
  CSampleDoc* Document() const;
  CSampleFrame* Frame() const { return static_cast<CSampleFrame*>(m_pMainWnd); }
  CSampleView* View() const;
};
