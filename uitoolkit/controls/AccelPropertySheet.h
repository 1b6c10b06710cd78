// The shortcut sheet, "Manage Keyboard Shortcuts": a resizable sheet with a
// read-only page of every command with its shortcuts ("Shortcut
// Assignments") and a page where shortcuts are assigned, removed and reset
// ("Configure Shortcuts"). Edits act on the shortcut table at once; the table
// drops them when the sheet is cancelled.
#pragma once

#include "platform/framework/GdiObject.h"
#include "uitoolkit/controls/ListCtrl.h"
#include "uitoolkit/controls/ResizeSheet.h"
#include "uitoolkit/controls/ShortcutKeyEdit.h"

class CKTShortcutTable;

class CKTAccelPropertyPage1 : public CKTResizePropertyPage {
  DECLARE_DYNCREATE(CKTAccelPropertyPage1)
 public:
  CKTAccelPropertyPage1();
  ~CKTAccelPropertyPage1() override;

  void SetTable(CKTShortcutTable* table, CFont* heading, BOOL showExport);
  BOOL OnSetActive() override;
  CKTListCtrl& GetList() { return m_list; }
  int m_nCategory = 0;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void FillList();
  void OnCategoryChange();
  void OnExport();

  CKTShortcutTable* m_pTable = nullptr;
  CFont* m_pHeadingFont = nullptr;
  BOOL m_bShowExport = FALSE;
  CKTListCtrl m_list;

  DECLARE_MESSAGE_MAP()
};

class CKTAccelPropertyPage2 : public CKTResizePropertyPage {
  DECLARE_DYNCREATE(CKTAccelPropertyPage2)
 public:
  CKTAccelPropertyPage2();
  ~CKTAccelPropertyPage2() override;

  void SetTable(CKTShortcutTable* table, CFont* heading);
  BOOL OnSetActive() override;
  // The command selected in the commands list, 0 when none.
  UINT GetSelectedCommand() const;
  CKTShortcutKeyEdit& GetKeyEdit() { return m_keyEdit; }
  int m_nCategory = 0;
  CString m_strDescription;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void FillCommands();
  void ShowAssignments();
  void OnCategoryChange();
  void OnCommandChange();
  void OnAssign();
  void OnRemove();
  void OnResetAll();

  CKTShortcutTable* m_pTable = nullptr;
  CFont* m_pHeadingFont = nullptr;
  CKTShortcutKeyEdit m_keyEdit;

  DECLARE_MESSAGE_MAP()
};

class CKTAccelPropertySheet : public CKTResizePropertySheet {
  DECLARE_DYNAMIC(CKTAccelPropertySheet)
 public:
  CKTAccelPropertySheet(CKTShortcutTable* table, CWnd* parent, BOOL showExport);
  ~CKTAccelPropertySheet() override;

  virtual void OnExport(CKTShortcutTable* table);
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  CKTAccelPropertyPage1& GetPage1() { return m_page1; }
  CKTAccelPropertyPage2& GetPage2() { return m_page2; }

 protected:
  CKTShortcutTable* m_pTable;
  CKTAccelPropertyPage1 m_page1;
  CKTAccelPropertyPage2 m_page2;
  CFont m_headingFont;
};
