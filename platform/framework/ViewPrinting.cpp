// CView's printing: the print job (preparation, the page loop, the PDF and
// where it goes) and the print preview.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/File.h"
#include "platform/base/MessageBox.h"
#include "platform/framework/CommonDialogs.h"
#include "platform/framework/Document.h"
#include "platform/framework/FrameWnd.h"
#include "platform/framework/FrameworkIds.h"
#include "platform/framework/Print.h"
#include "platform/framework/PrintPreview.h"
#include "platform/framework/View.h"
#include "platform/framework/WinApp.h"

namespace {

// The views draw in screen pixels: 96 of them make an inch on paper.
constexpr int kScreenDpi = 96;

CString JobTitle(const CView& view) {
  if (CDocument* doc = view.GetDocument())
    if (!doc->GetTitle().IsEmpty()) return doc->GetTitle();
  CWinApp* app = AfxGetApp();
  return app && app->m_pszAppName ? CString(app->m_pszAppName) : CString("Printout");
}

// A new empty file for the job's PDF, in TMPDIR or /tmp.
CString TemporaryPdf() {
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/kestrune-print-XXXXXX.pdf";
  const int fd = mkstemps(path.data(), 4);
  if (fd < 0) return CString();
  close(fd);
  return PathFromSystem(path);
}

}  // namespace

void CView::OnPrepareDC(HDC dc, CPrintInfo* info) {
  if (!info) return;
  // Screen pixels at their size in inches.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, kScreenDpi, kScreenDpi, nullptr);
  SetViewportExtEx(dc, GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY), nullptr);
  // Without a page count the job is one page long.
  if (info->GetMaxPage() == 0xFFFF && info->m_nCurPage > 1) info->m_bContinuePrinting = FALSE;
}

BOOL CView::OnPreparePrinting(CPrintInfo* info) { return DoPreparePrinting(info); }

void CView::OnBeginPrinting(HDC, CPrintInfo*) {}

void CView::OnPrint(HDC dc, CPrintInfo*) { OnDraw(dc); }

void CView::OnEndPrinting(HDC, CPrintInfo*) {}

BOOL CView::CanPrint() const { return m_hWnd != nullptr; }

void CView::OnUpdateFilePrint(CCmdUI* ui) { ui->Enable(CanPrint()); }

BOOL CView::DoPreparePrinting(CPrintInfo* info) {
  if (!info) return FALSE;
  CWinApp* app = AfxGetApp();
  if (app) {
    info->m_setup = app->m_printSetup;
  } else {
    info->m_setup.paper = DefaultPaperSize();
  }
  if (info->m_bPreview || info->m_bDirect) return TRUE;
  CPrintDialog dialog(info->m_setup, KnownPrinters(std::getenv("HOME")), this, info->GetMinPage(), info->GetMaxPage());
  info->m_pPD = &dialog;
  const INT_PTR result = dialog.DoModal();
  info->m_pPD = nullptr;
  if (result != IDOK) return FALSE;
  info->m_setup.printer = dialog.GetPrinterName();
  // The printer chosen here is the program's printer from now on, as in Print Setup.
  if (app) app->m_printSetup.printer = dialog.GetPrinterName();
  info->m_nCopies = dialog.GetCopies();
  info->m_bPrintToFile = dialog.PrintToFile();
  if (dialog.PrintRange()) info->SetPageRange(dialog.GetFromPage(), dialog.GetToPage());
  if (info->m_bPrintToFile) {
    const CString name = JobTitle(*this) + ".pdf";
    CFileDialog files(FALSE, "pdf", name, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                      "PDF files (*.pdf)|*.pdf|All files (*.*)|*.*||", this);
    files.m_request.title = "Print to File";
    if (files.DoModal() != IDOK) return FALSE;
    info->m_strOutputFile = files.GetPathName();
  }
  return TRUE;
}

BOOL CView::PrintPage(HDC dc, CPrintInfo* info) {
  ResetPrinterPage(dc);
  OnPrepareDC(dc, info);
  if (!info->m_bContinuePrinting) return FALSE;
  // The printable area in the page's logical units.
  POINT corners[2] = {{0, 0}, {GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)}};
  DPtoLP(dc, corners, 2);
  info->m_rectDraw = CRect(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
  OnPrint(dc, info);
  return TRUE;
}

BOOL CView::PrintToPdf(CPrintInfo* info, const CString& path, CString* reason) {
  HDC page = CreatePrinterDC(PageFormatFor(info->m_setup));
  if (!page) {
    if (reason) *reason = "There is not enough memory for a page.";
    return FALSE;
  }
  double width = 0, height = 0;
  PaperMillimetres(info->m_setup, &width, &height);
  CPdfPageWriter pdf;
  bool ok = pdf.Open(path, width, height, JobTitle(*this));
  const bool opened = ok;
  OnBeginPrinting(page, info);
  // A file holds every copy, each the whole range in order; the print
  // system makes the copies of what it is sent itself.
  const int copies = info->m_bPrintToFile ? std::clamp(info->m_nCopies, 1, 999) : 1;
  int printed = 0;
  for (int copy = 0; ok && copy < copies; ++copy) {
    info->m_bContinuePrinting = TRUE;
    for (info->m_nCurPage = info->GetFromPage(); ok && info->m_nCurPage <= info->GetToPage(); ++info->m_nCurPage) {
      if (!PrintPage(page, info)) break;
      ok = pdf.AddPage(page);
      ++printed;
    }
  }
  OnEndPrinting(page, info);
  DeleteDC(page);
  ok = pdf.Close() && ok;
  if (opened && printed == 0) {
    // A range past the job's last page: nothing to print is no success.
    if (reason) *reason = CString::Formatted("There is no page %u to print.", info->GetFromPage());
    return FALSE;
  }
  if (!ok && reason) *reason = CString("Could not write ") + path + ".";
  return ok ? TRUE : FALSE;
}

BOOL CView::PrintJob(CPrintInfo* info) {
  CString reason;
  if (info->m_bPrintToFile) {
    // Into a file beside the target, renamed over it only when complete.
    const CString target = info->m_strOutputFile;
    const CString part = target + ".part";
    bool ok = PrintToPdf(info, part, &reason) != FALSE;
    CFileException error;
    if (ok && !CFile::Rename(part, target, &error)) {
      reason = CString("Could not write ") + target + ": " + DescribeFileError(error.m_lOsError, target) + ".";
      ok = false;
    }
    if (!ok) {
      CFile::Remove(part);
      AfxMessageBox(CString("The pages were not printed.\r\n") + reason, MB_OK | MB_ICONEXCLAMATION);
      return FALSE;
    }
    return TRUE;
  }
  const CString pdf = TemporaryPdf();
  bool ok = !pdf.IsEmpty();
  if (!ok) reason = CString("Could not make a temporary file: ") + std::strerror(errno);
  if (ok) ok = PrintToPdf(info, pdf, &reason) != FALSE;
  if (ok) ok = SendToPrintSystem(pdf, info->m_setup.printer, info->m_nCopies, JobTitle(*this), &reason);
  if (!pdf.IsEmpty()) CFile::Remove(pdf);
  if (!ok) {
    const CString printer = info->m_setup.printer.IsEmpty() ? CString("the default printer") : info->m_setup.printer;
    AfxMessageBox(CString("The pages were not printed on ") + printer + ".\r\n" + reason, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  return TRUE;
}

void CView::OnFilePrint(UINT id) {
  CPrintInfo info;
  info.m_bDirect = id == ID_FILE_PRINT_DIRECT ? TRUE : FALSE;
  if (!OnPreparePrinting(&info)) return;
  PrintJob(&info);
}

void CView::OnFilePrintPreview() {
  CPrintInfo info;
  info.m_bPreview = TRUE;
  if (!OnPreparePrinting(&info)) return;
  INT_PTR result = IDCANCEL;
  {
    CPrintPreviewDialog preview(this, &info, GetTopLevelFrame() ? static_cast<CWnd*>(GetTopLevelFrame()) : this);
    OnBeginPrinting(preview.GetPageDC(), &info);
    result = preview.DoModal();
    OnEndPrinting(preview.GetPageDC(), &info);
  }
  if (result == IDC_PREVIEW_PRINT) OnFilePrint(ID_FILE_PRINT);
}
