// "Diagnostics": a panel's communications ports: which one is connected
// (asked a few times when the page opens), and each port's error, buffer,
// queue and type status, shown as the reply's decoded fields.
#pragma once

#include "devicecfg/ui/DimPage.h"
#include "platform/framework/ListCtrl.h"

class CDimDiags : public CDimPage {
 public:
  CDimDiags();
  ~CDimDiags() override;

  void OnPacket(const BYTE* packet) override;
  CListCtrl& List() { return m_list; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnTimer(UINT_PTR id);
  void OnRetrieve(UINT id);
  void OnClear();
  void OnPort(UINT id);

 private:
  int SelectedPort() const;

  CListCtrl m_list;
  int m_polls = -1;
  bool m_connectedKnown = false;

  DECLARE_MESSAGE_MAP()
};
