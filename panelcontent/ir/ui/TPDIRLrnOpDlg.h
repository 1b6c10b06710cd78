// "Learn Code": learns IR codes from a remote control held to the device's
// learner and adds each as a new operation of a model.
#pragma once

#include <vector>

#include "panelcontent/ir/ui/IRWorkerDialog.h"

class CTPDIRFileInfo;
class CTPDIRModel;

class CTPDIRLrnOpDlg : public CTPIRWorkerDialog {
 public:
  CTPDIRLrnOpDlg(int deviceCode, int box, CTPDIRFileInfo* database, CTPDIRModel* model, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void Run() override;

  void OnRead();
  void OnAdd();
  void OnOK() override;
  void OnCancel() override;

  bool HasLearntCode() const { return m_bLearned != 0; }
  const std::vector<BYTE>& LearntCode() const { return m_code; }
  // The number the next operation gets: the model's last operation's + 1.
  static int NextOperationNumber(const CTPDIRModel* model);

 protected:
  // Adds the waiting code as a new operation; false when nothing was added.
  bool AddLearntCode();
  void ShowNextOperation();
  void SetIdle(const char* status);
  CString RunName() const override;
  void ShowIdleAfterFailure() override;
  CString ModelName() const;
  // The status bar's line for a run that learnt nothing.
  CString NoCodeLearned(const CString& reason) const;

  CTPDIRFileInfo* m_pDatabase;
  CTPDIRModel* m_pModel;
  int m_bLearned = 0;
  std::vector<BYTE> m_code;
  CString m_strName;
  CString m_strNumber;

  DECLARE_MESSAGE_MAP()
};
