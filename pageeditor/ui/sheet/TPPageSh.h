// The page and widget property sheet: one modal sheet that edits the page
// record of a page file or one widget on it, through the page editor that
// holds the page view's working copy. The pages find the editor and the
// object through the sheet and write into the working copy; the caller
// copies the working copy into the project when the sheet was accepted.
#pragma once

#include <memory>

#include "platform/framework/PropertySheet.h"
#include "project/FFile.h"

class CDeviceInfo;
class CFFile;
class CTPPageEd;
class CTPPageBackdrop;

class CTPPageSh : public CPropertySheet {
 public:
  explicit CTPPageSh(const char* caption, CWnd* parent = nullptr, UINT selectPage = 0);
  explicit CTPPageSh(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);

  void SetPageEd(CTPPageEd* editor) { m_pageEd = editor; }
  CTPPageEd* GetPageEd() const { return m_pageEd; }
  void SetObjectIndex(int index) { m_objectIndex = index; }
  int GetObjectIndex() const { return m_objectIndex; }
  void SetNewPage(bool newPage) { m_newPage = newPage; }
  bool IsNewPage() const { return m_newPage; }
  void SetPageNumber(int number) { m_pageNumber = number; }
  int GetPageNumber() const { return m_pageNumber; }
  // The page that was active when the sheet last heard a command.
  int GetLastActivePage() const { return m_lastActivePage; }
  // Takes the Backdrop page out of the sheet (the page object stays) or puts
  // it back as the last page.
  void ShowBackdropPage(bool show);

  // The page view's entries. Each runs the sheet modally on the view's page
  // editor and returns true when the user accepted it; the caller then
  // copies the editor into the project's page file. Pages that write when
  // they are left (the widget General and Function pages) leave their
  // changes in the editor even when the sheet is cancelled.
  //
  // The page record of the page in the editor; the remembered tab
  // (VeskEdit/PgTab) opens and is remembered again.
  static bool EditPageProperties(CTPPageEd* editor, CWnd* parent = nullptr);
  // A new page of the device: proposes the first free page number and, on
  // OK, returns the new page file named "PAGE%04dPAG_" for the caller to add
  // to the device. A number that is taken is replaced only when the user
  // agrees. Null when cancelled.
  static std::unique_ptr<CFFile> NewPageProperties(const CDeviceInfo& owner, CWnd* parent = nullptr);
  // The widget n of the page in the editor, with the pages of its kind; the
  // remembered tab is VeskEdit/WTab. False, without a sheet, for an object
  // that is not a button, slider or text.
  static bool EditWidgetProperties(CTPPageEd* editor, int n, CWnd* parent = nullptr);

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // Apply keeps a copy of the editor as it applied it.
  void OnApplyNow();

 private:
  // Runs the sheet: true when OK closed it or Apply stored something before
  // Cancel; after such a Cancel the editor holds what Apply stored, not what
  // the pages wrote into it later.
  bool RunAccepted();

  CFFile m_applied;
  int m_lastActivePage = 0;
  CTPPageBackdrop* m_removedBackdrop = nullptr;
  int m_pageNumber = 0;
  bool m_newPage = false;
  int m_objectIndex = 0;
  CTPPageEd* m_pageEd = nullptr;

  DECLARE_MESSAGE_MAP()
};

// What every page of the sheet shares: the way to the page editor and the
// object, and small helpers for its controls.
class CTPPageShPage : public CPropertyPage {
 public:
  explicit CTPPageShPage(UINT templateId);

 protected:
  // Null when the page is in no page sheet.
  CTPPageSh* Sheet() const;
  // Null without a sheet or without a page editor.
  CTPPageEd* Editor() const;
  int Object() const;

  bool Checked(int id) const;
  void Check(int id, bool on);
  void Show(int id, bool show);
  void Enable(int id, bool enable);
};
