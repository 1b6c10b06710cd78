// "Area Link Settings": the whole area-link record of a widget with
// function 9 — its area, join and base link area, which of the 32 areas
// above the base link area it links (two area lists with the panel's area
// names) and six options. Every store writes the record into the page
// editor at once.
#pragma once

#include "pageeditor/TPPageObALink.h"
#include "pageeditor/ui/TPSpinButtonCtrl.h"
#include "panelcontent/lcd/ui/TPLCDAreaListCtrl.h"
#include "platform/framework/Dialog.h"

class CTPPageEd;

class CTPWidgAreaLink : public CDialog {
 public:
  explicit CTPWidgAreaLink(CWnd* parent = nullptr);

  void SetPageEd(CTPPageEd* editor) { m_pageEd = editor; }
  void SetObjectIndex(int n) { m_n = n; }
  // The device whose area names the lists show; by default the page's device.
  void SetDevice(int deviceCode, int box);

  void LoadControls();
  // False without a page editor; else whether the editor took the record.
  bool StoreControls();
  void RefreshAreaLists();
  const CTPPageObALink& GetRecord() const { return m_link; }
  CTPLCDAreaListCtrl& AvailableList() { return m_available; }
  CTPLCDAreaListCtrl& LinkedList() { return m_linked; }
  // The mask of the linked list relative to a base link area.
  static DWORD BuildMask(const int* areas, int count, int base);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnAdd();
  void OnRemove();
  void OnDisable();
  void OnAvailableChanged(NMHDR* header, LRESULT* result);
  void OnAreaDelta(NMHDR* header, LRESULT* result);
  void OnBaseDelta(NMHDR* header, LRESULT* result);

 private:
  bool Checked(int id) const;
  void Check(int id, bool on);
  void Show(int id, bool show);
  void Enable(int id, bool enable);

  CTPSpinButtonCtrl m_area;
  CTPSpinButtonCtrl m_base;
  CTPSpinButtonCtrl m_join;
  CTPLCDAreaListCtrl m_available;
  CTPLCDAreaListCtrl m_linked;
  CTPPageObALink m_link;
  CTPPageEd* m_pageEd = nullptr;
  int m_n = 0;
  int m_deviceCode = 0;
  int m_box = 0;
  bool m_deviceSet = false;

  DECLARE_MESSAGE_MAP()
};
