// The message box shown as a real modal box: the caption, an icon mark, the
// text (line breaks kept, long lines wrapped) and the buttons of its type,
// with the default button the type names. Installing it makes every
// MessageBox and AfxMessageBox of the program show this box.
#pragma once

#include "platform/base/MessageBox.h"
#include "platform/framework/Dialog.h"

class CMessageBoxDialog : public CDialog {
 public:
  explicit CMessageBoxDialog(const MessageBoxRequest& request);
  // Runs the box; the result is the id of the button that closed it.
  INT_PTR DoModal() override;
  const DialogTemplate& Template() const { return m_box; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override { EndDialog(IDOK); }
  void OnCancel() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnPaint();

  MessageBoxRequest m_request;
  DialogTemplate m_box;
  int m_buttons[3] = {IDOK, IDOK, IDOK};
  int m_count = 1;
  RECT m_iconRect{};

  DECLARE_MESSAGE_MAP()
};

class DialogMessageBoxService : public IMessageBoxService {
 public:
  int Show(const MessageBoxRequest& request) override;
};
// Installs the dialog box as the program's message boxes; returns the previous service.
IMessageBoxService* InstallDialogMessageBoxes();
