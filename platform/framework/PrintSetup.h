// The print setup dialog: the printer, the paper size and the orientation
// the program prints with. The application keeps the choice for the run
// (CWinApp::m_printSetup); "Print Setup..." on the File menu changes it.
#pragma once

#include <vector>

#include "platform/base/String.h"
#include "platform/framework/Dialog.h"

constexpr int IDC_PRINT_NAME = 1140;
constexpr int IDC_PRINT_SIZE = 1141;
constexpr int IDC_PRINT_PORTRAIT = 1142;
constexpr int IDC_PRINT_LANDSCAPE = 1143;

enum class PaperSize { Letter, Legal, A3, A4, A5 };
enum class PageOrientation { Portrait, Landscape };

struct PrintSetup {
  CString printer;  // empty: the system's default printer
  PaperSize paper = PaperSize::A4;
  PageOrientation orientation = PageOrientation::Portrait;
};

// The paper's name as the dialog lists it ("A4", "Letter" ...).
const char* PaperSizeName(PaperSize paper);
// The paper the system prints on unless told otherwise: the first word of
// the papersize file ("a4", "letter" ...), A4 when it names none we know.
PaperSize DefaultPaperSize(const char* papersizeFile = "/etc/papersize");
// The printers the user has named for the print system: the PRINTER and
// LPDEST variables, then the "Default" and "Dest" lines of the lpoptions
// files under home (".cups/lpoptions") and the system's (/etc/cups/lpoptions),
// each once, in that order.
std::vector<CString> KnownPrinters(const char* home, const char* systemOptions = "/etc/cups/lpoptions");

class CPrintSetupDialog : public CDialog {
 public:
  // The dialog preset with the setup; printers are the named printers it
  // lists after "Default printer".
  CPrintSetupDialog(const PrintSetup& setup, std::vector<CString> printers, CWnd* parent = nullptr);
  // The choice, after OK.
  const PrintSetup& GetSetup() const { return m_setup; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

  DialogTemplate m_box;
  PrintSetup m_setup;
  std::vector<CString> m_printers;
};
