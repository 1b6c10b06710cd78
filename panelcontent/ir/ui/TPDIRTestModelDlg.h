// "Test Model": one operation's code is written into the device's EEPROM code
// buffer and sent from there on each of the eight outputs in turn.
#pragma once

#include "panelcontent/ir/ui/IRWorkerDialog.h"

class CTPDIRFileInfo;
class CTPDIRModel;
class CTPDIROperation;

class CTPDIRTestModelDlg : public CTPIRWorkerDialog {
 public:
  CTPDIRTestModelDlg(int deviceCode, int box, CTPDIRFileInfo* database, CTPDIRModel* model, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void Run() override;

  void OnTest();
  void FillOperations();
  void OnOK() override;

 protected:
  void SetIdle();
  CString RunName() const override;
  void ShowIdleAfterFailure() override { SetIdle(); }

  CTPDIRFileInfo* m_pDatabase;
  CTPDIRModel* m_pModel;
  CTPDIROperation* m_pOperation = nullptr;  // what the worker tests

  DECLARE_MESSAGE_MAP()
};
