/*
 * Builds the export dialog's template and turns its radio buttons into m_nFormat.
 * RegisterPCFileResources must run before the dialog is opened, and m_bAllowNative must be set by
 * then, because OnInitDialog reads it once.
 */
#include "mainwindow/pcfile/PCFileExport.h"

#include "platform/controls/Controls.h"

void RegisterPCFileResources() {
  DialogTemplate dialog;
  dialog.caption = "Export File";
  dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  dialog.cx = 186;
  dialog.cy = 103;
  // WS_GROUP on the first radio button and again on OK bounds the three choices, so checking one
  // clears the others.
  dialog.items = {
      DialogItem(WC_BUTTON, -1, "Export file as...", BS_GROUPBOX, 7, 7, 110, 89),
      DialogItem(WC_BUTTON, IDC_EXPORT_NATIVE, "Vesk native binary", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 16, 24,
           95, 10),
      DialogItem(WC_BUTTON, IDC_EXPORT_TEXT, "Text", BS_AUTORADIOBUTTON, 16, 44, 95, 10),
      DialogItem(WC_BUTTON, IDC_EXPORT_CSV, "CSV", BS_AUTORADIOBUTTON, 16, 64, 95, 10),
      DialogItem(WC_BUTTON, IDOK, "OK", BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 129, 7, 50, 14),
      DialogItem(WC_BUTTON, IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 129, 24, 50, 14),
  };
  AddDialogResource(IDD_PCFILE_EXPORT, dialog);
}

CPCFileExport::CPCFileExport(CWnd* parent) : CDialog(IDD_PCFILE_EXPORT, parent) {}

BOOL CPCFileExport::OnInitDialog() {
  CDialog::OnInitDialog();
  // Cancelling leaves this value in place, so m_nFormat is a choice only after IDOK.
  m_nFormat = kExportNative;
  if (!m_bAllowNative) ::EnableWindow(::GetDlgItem(m_hWnd, IDC_EXPORT_NATIVE), FALSE);
  CheckDlgButton(m_hWnd, IDC_EXPORT_CSV, BST_CHECKED);
  return TRUE;
}

void CPCFileExport::OnOK() {
  if (IsDlgButtonChecked(m_hWnd, IDC_EXPORT_NATIVE) == BST_CHECKED)
    m_nFormat = kExportNative;
  else if (IsDlgButtonChecked(m_hWnd, IDC_EXPORT_TEXT) == BST_CHECKED)
    m_nFormat = kExportText;
  else
    m_nFormat = kExportCsv;
  EndDialog(IDOK);
}
