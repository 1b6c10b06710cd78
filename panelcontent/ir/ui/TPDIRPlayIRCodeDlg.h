// "Play IR Codes": the device sends one operation of one component from the
// dataset it holds.
#pragma once

#include "panelcontent/ir/ui/IRWorkerDialog.h"

class CTPDIRFileInfo;
class CTPDIRComponent;

class CTPDIRPlayIRCodeDlg : public CTPIRWorkerDialog {
 public:
  CTPDIRPlayIRCodeDlg(int deviceCode, int box, CTPDIRFileInfo* database, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void Run() override;

  void OnPlay();
  // The OK button, captioned "Cancel", ends the dialog without a data exchange.
  void OnOK() override;
  void UpdateControls();
  void OnSelChange() { UpdateControls(); }
  CString RunName() const override;
  void ShowIdleAfterFailure() override { UpdateControls(); }

 protected:
  CTPDIRFileInfo* m_pDatabase;
  CString m_strNumber = "0";
  // What the worker plays, taken when Play was pressed.
  CTPDIRComponent* m_pComponent = nullptr;
  int m_nOperation = 0;

  DECLARE_MESSAGE_MAP()
};
