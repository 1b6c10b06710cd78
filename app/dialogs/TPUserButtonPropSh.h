// The user-button editor: a sheet "Action" with one page, "Varnet Message",
// on which the button's packet is typed as numbers separated by commas, in
// hexadecimal or in decimal. OK stores what was typed into the button.
#pragma once

#include <array>

#include "platform/framework/PropertySheet.h"
#include "project/D2Task.h"

class CDocument;

constexpr UINT IDD_USER_BUTTON_ACTION = 304;
constexpr int IDC_USER_BUTTON_TEXT = 1001;
constexpr int IDC_USER_BUTTON_HEX = 1002;

class CTPUserButtonPropAction : public CPropertyPage {
 public:
  // The button whose task the page edits; the document is marked modified on OK.
  CTPUserButtonPropAction(CTPUserButton* button, CDocument* document);

  // The text of the buffer in the page's number base, checksum bytes left
  // out; a buffer that holds no packet of the kind gets the kind's default.
  CString FormatAction();
  // Takes the packet from the text into the buffer and the page's task; the
  // first byte decides the kind. Unreadable numbers beep and keep their bytes.
  void ParseAction();

  int GetKind() const { return m_nKind; }
  const CD2Task& GetTask() const { return m_task; }
  const CString& GetText() const { return m_strText; }
  // Each number of the text must be a byte, in the page's base.
  bool FindRefusedField(FieldRefusal* refusal) override;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnHex();
  void OnTextChanged() { SetModified(TRUE); }

  CTPUserButton* m_pButton;
  CDocument* m_pDocument;
  int m_nKind = 2;
  CD2Task m_task;
  std::array<BYTE, 129> m_buffer{};
  int m_nLength = 0;
  CString m_strText;
  int m_bHex = 1;

  DECLARE_MESSAGE_MAP()
};

class CTPUserButtonPropSh : public CPropertySheet {
 public:
  CTPUserButtonPropSh(CTPUserButton* button, CDocument* document, CWnd* parent = nullptr);

  CTPUserButtonPropAction m_action;
};

void RegisterUserButtonResources();
