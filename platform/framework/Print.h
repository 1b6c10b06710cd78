// The framework's printing: what a print job knows (CPrintInfo), the print
// dialog, the page format a setup gives, and where finished pages go: a PDF
// file the user names, or the print system through its client (lp).
#pragma once

#include <vector>

#include "platform/base/Rect.h"
#include "platform/base/String.h"
#include "platform/framework/Dialog.h"
#include "platform/framework/PrintSetup.h"
#include "platform/gdi/PrinterDC.h"

constexpr int IDC_PRINT_DIALOG_NAME = 1150;
constexpr int IDC_PRINT_TO_FILE = 1151;
constexpr int IDC_PRINT_COPIES = 1152;
constexpr int IDC_PRINT_ALL = 1153;
constexpr int IDC_PRINT_PAGES = 1154;
constexpr int IDC_PRINT_FROM = 1155;
constexpr int IDC_PRINT_TO = 1156;

// Printer pixels per inch. 288 is three times the screen's 96: every screen
// pixel of a view becomes a whole 3 x 3 block on paper, so lines and bitmaps
// keep sharp edges at their screen size, and text has the detail of a
// 300-dpi printer.
constexpr int kPrintDpi = 288;
// The strip at each edge of the sheet that printers do not reach (a quarter inch).
constexpr int kPrintMargin = kPrintDpi / 4;

// The sheet of a setup in millimetres, the wider side first in landscape.
void PaperMillimetres(const PrintSetup& setup, double* width, double* height);
// The printer page a setup prints on, at kPrintDpi.
PrinterPageFormat PageFormatFor(const PrintSetup& setup);

class CPrintDialog;

class CPrintInfo {
 public:
  CPrintInfo();
  ~CPrintInfo();
  CPrintInfo(const CPrintInfo&) = delete;
  CPrintInfo& operator=(const CPrintInfo&) = delete;

  // Pages a view can print; the maximum is 0xFFFF while the count is unknown,
  // and then printing stops after page 1 unless the view says otherwise.
  void SetMinPage(UINT page) { m_nMinPage = page; }
  void SetMaxPage(UINT page) { m_nMaxPage = page; }
  UINT GetMinPage() const { return m_nMinPage; }
  UINT GetMaxPage() const { return m_nMaxPage; }
  // The pages to print: all of them unless the print dialog chose a range.
  void SetPageRange(UINT from, UINT to) {
    m_nFromPage = from;
    m_nToPage = to;
  }
  UINT GetFromPage() const { return m_nFromPage ? m_nFromPage : m_nMinPage; }
  UINT GetToPage() const { return m_nToPage ? m_nToPage : m_nMaxPage; }

  CPrintDialog* m_pPD = nullptr;  // the print dialog, while preparing
  BOOL m_bDirect = FALSE;         // print without the dialog, with the print setup
  BOOL m_bPreview = FALSE;        // drawing for the print preview
  BOOL m_bContinuePrinting = TRUE;
  UINT m_nCurPage = 1;
  CString m_strPageDesc = "Page %u";
  LPVOID m_lpUserData = nullptr;
  CRect m_rectDraw;               // the page's printable area, in the DC's logical units

  // Where the job goes: the printer, paper and orientation, the copies, and
  // the PDF file when printing to a file.
  PrintSetup m_setup;
  int m_nCopies = 1;
  BOOL m_bPrintToFile = FALSE;
  CString m_strOutputFile;

 private:
  UINT m_nMinPage = 1;
  UINT m_nMaxPage = 0xFFFF;
  UINT m_nFromPage = 0;
  UINT m_nToPage = 0;
};

// The print dialog: the printer, "Print to file", the pages (all, or a range
// within the job's pages; 0xFFFF as the last page while their count is
// unknown) and the number of copies.
class CPrintDialog : public CDialog {
 public:
  CPrintDialog(const PrintSetup& setup, std::vector<CString> printers, CWnd* parent = nullptr, UINT minPage = 1,
               UINT maxPage = 0xFFFF);
  // The choice, after OK.
  const CString& GetPrinterName() const { return m_printer; }
  BOOL PrintToFile() const { return m_bPrintToFile; }
  int GetCopies() const { return m_nCopies; }
  BOOL PrintRange() const { return m_bRange; }
  UINT GetFromPage() const { return m_nFromPage; }
  UINT GetToPage() const { return m_nToPage; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // Reads the range fields; false, after a message that says what is allowed, when they are wrong.
  bool ReadRange();

  DialogTemplate m_box;
  std::vector<CString> m_printers;
  CString m_printer;
  BOOL m_bPrintToFile = FALSE;
  int m_nCopies = 1;
  UINT m_nMinPage;
  UINT m_nMaxPage;
  BOOL m_bRange = FALSE;
  UINT m_nFromPage = 0;
  UINT m_nToPage = 0;
};

// The print system's client and how it is run; tests point it elsewhere.
// Sends a PDF file to the printer (empty: the default printer) with copies;
// false with the reason when the client is missing or refuses.
bool SendToPrintSystem(const CString& pdfPath, const CString& printer, int copies, const CString& title,
                       CString* reason);
