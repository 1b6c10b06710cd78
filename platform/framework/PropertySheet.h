// Property sheets: pages (dialogs from templates) under a tab control, with
// OK, Cancel and Apply. Pages are created when first shown and filled by
// their OnInitDialog; later activations fill the controls again from the
// members the page stored when it was left. Apply runs OnApply of the pages
// marked modified; OK runs it on every page that was shown. What Apply
// stored stays stored: the sheet remembers that it was applied, for a caller
// that keeps the result of a sheet closed with Cancel after an Apply.
#pragma once

#include <vector>

#include "platform/controls/Controls.h"  // the tab messages the sheet answers
#include "platform/framework/Dialog.h"

constexpr DWORD PSH_DEFAULT = 0x0000;
constexpr DWORD PSH_HASHELP = 0x0200;
constexpr DWORD PSH_NOAPPLYNOW = 0x0080;
constexpr DWORD PSP_DEFAULT = 0x0000;
constexpr DWORD PSP_USETITLE = 0x0008;
constexpr DWORD PSP_HASHELP = 0x0020;
constexpr UINT PSM_SETCURSEL = WM_USER + 101;
constexpr UINT PSM_CHANGED = WM_USER + 104;
constexpr UINT PSM_UNCHANGED = WM_USER + 109;
constexpr UINT PSM_GETTABCONTROL = WM_USER + 116;
constexpr UINT PSM_GETCURRENTPAGEHWND = WM_USER + 118;

// The caption of a sheet's Apply button: "&Apply", or with the first letter
// of "Apply" that none of the pages' templates marks as its access key.
CString SheetApplyText(const std::vector<const DialogTemplate*>& pages);

class CPropertySheet;

class CPropertyPage : public CDialog {
  DECLARE_DYNAMIC(CPropertyPage)
 public:
  explicit CPropertyPage(UINT templateId, UINT captionId = 0);

  // The first activation leaves the controls as OnInitDialog filled them; later ones fill them again.
  virtual BOOL OnSetActive();
  // Leaving the page checks and stores its fields; false keeps it active.
  virtual BOOL OnKillActive();
  // The default runs OnOK; false keeps the sheet open.
  virtual BOOL OnApply();
  void OnOK() override {}
  void OnCancel() override {}
  // The sheet handles the keyboard for its pages.
  BOOL PreTranslateMessage(MSG*) override { return FALSE; }
  virtual void OnReset() {}
  // A refused field is named after the page's tab.
  CString FieldPlace() const override { return GetCaption(); }
  // Whether OK and Apply store the page's fields (and so check them first).
  virtual bool StoresFieldsOnApply() const { return true; }
  void SetModified(BOOL changed = TRUE);
  BOOL IsModified() const { return m_bModified; }
  BOOL IsCreated() const { return m_hWnd != nullptr; }
  CPropertySheet* GetSheet() const { return m_pSheet; }
  CString GetCaption() const;

  DWORD m_dwFlags = PSP_DEFAULT;
  CString m_strCaption;  // the tab title; the template's caption when empty

 protected:
  friend class CPropertySheet;
  BOOL OnInitDialog() override;
  CPropertySheet* m_pSheet = nullptr;
  BOOL m_bModified = FALSE;
  BOOL m_bFirstSetActive = TRUE;

  DECLARE_MESSAGE_MAP()
};

class CPropertySheet : public CWnd {
  DECLARE_DYNAMIC(CPropertySheet)
 public:
  explicit CPropertySheet(const char* caption = nullptr, CWnd* parent = nullptr, UINT selectPage = 0);
  ~CPropertySheet() override;

  void AddPage(CPropertyPage* page);
  void RemovePage(CPropertyPage* page);
  void RemovePage(int index);
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  CPropertyPage* GetPage(int index) const;
  int GetPageIndex(CPropertyPage* page) const;
  CPropertyPage* GetActivePage() const { return GetPage(m_active); }
  int GetActiveIndex() const { return m_active; }
  // Switches pages (the current one must agree to leave).
  BOOL SetActivePage(int index);
  BOOL SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }
  void SetTitle(const char* title) { m_strCaption = title ? title : ""; }
  CWnd* GetTabControl() const;
  // After the tab control was moved or sized: every page made so far fills its inside again.
  void FitPagesToTabs();

  virtual INT_PTR DoModal();
  // Runs once the sheet's window, tab control, buttons and first page exist, before it is shown.
  virtual BOOL OnInitDialog() { return TRUE; }
  // The sheet's keyboard: Tab and Shift+Tab go round the page's controls, the
  // sheet's buttons and the tab strip; Ctrl+Tab, Ctrl+Page Down and Ctrl+Page Up
  // change pages; Return presses the focused push button, else the default
  // button (OK unless DM_SETDEFID named another), Escape Cancel; a
  // mnemonic presses the page's control that marks it, else the sheet's button.
  BOOL PreTranslateMessage(MSG* msg) override;
  // The sheet's own controls (OK, Cancel, Apply, Help and what a sheet adds), without the pages and tab strip.
  std::vector<HWND> GetSheetControls() const;
  // The keyboard's round: the active page's controls, the sheet's own, the tab strip.
  std::vector<HWND> GetTabOrder() const;
  // Runs Apply (true) or OK's apply to every shown page (false); false when a page refused.
  BOOL ApplyPages(BOOL onlyModified);
  void PageChanged();
  // Apply stored the pages since the sheet was opened (whatever closed it).
  BOOL WasApplied() const { return m_bApplied; }

  DWORD m_dwFlags = PSH_DEFAULT;
  CString m_strCaption;
  CWnd* m_pParentWnd = nullptr;
  int m_nModalResult = -1;

 protected:
  BOOL CreateSheet(HWND owner);
  BOOL ActivatePage(int index);
  LRESULT OnGetTabControl(WPARAM, LPARAM);
  LRESULT OnPageChanged(WPARAM, LPARAM);
  LRESULT OnPageUnchanged(WPARAM, LPARAM);
  LRESULT OnSetCurSel(WPARAM, LPARAM);
  LRESULT OnCloseMessage(WPARAM, LPARAM);
  LRESULT OnGetDefId(WPARAM, LPARAM);
  LRESULT OnSetDefId(WPARAM, LPARAM);
  // The sheet's font, as WM_SETFONT last gave it (the first page's font at first).
  LRESULT OnSetFontMessage(WPARAM wParam, LPARAM);
  LRESULT OnGetFontMessage(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(m_hShownFont ? m_hShownFont : m_font); }
  void OnTabChanging(NMHDR* header, LRESULT* result);
  void OnTabChange(NMHDR* header, LRESULT* result);
  void OnOKButton();
  void OnCancelButton();
  void OnApplyButton();
  void PostNcDestroy() override {}

  std::vector<CPropertyPage*> m_pages;
  int m_active = 0;
  UINT m_selectPage = 0;
  CWnd* m_tabs = nullptr;
  HFONT m_font = nullptr;
  HFONT m_hShownFont = nullptr;  // not owned
  RECT m_pageRect{};
  bool m_ended = false;
  BOOL m_bApplied = FALSE;
  UINT m_defId = 1;  // IDOK

  DECLARE_MESSAGE_MAP()
};
