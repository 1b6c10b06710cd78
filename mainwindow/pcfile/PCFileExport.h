// CPCFileExport: the small "Export File" dialog in which the user chooses
// how a DMX scene data file is saved to the PC: as it is, as text or as CSV.
#pragma once

#include "platform/framework/Dialog.h"

constexpr UINT IDD_PCFILE_EXPORT = 307;
constexpr int IDC_EXPORT_NATIVE = 1284;
constexpr int IDC_EXPORT_TEXT = 1285;
constexpr int IDC_EXPORT_CSV = 1286;

// The chosen format.
enum PCFileExportFormat : int { kExportNative = 0, kExportText = 1, kExportCsv = 2 };

class CPCFileExport : public CDialog {
 public:
  explicit CPCFileExport(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void OnOK() override;

  // When clear (as it always is), the native choice is greyed.
  BYTE m_bAllowNative = 0;
  int m_nFormat = kExportNative;
};

// Adds the dialog's template to the program's resources (again: replaces it).
void RegisterPCFileResources();
