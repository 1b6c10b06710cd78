// Printer device contexts and the PDF file their pages go into. A printer DC
// draws into one page: an image of the sheet's printable area at the
// printer's resolution. GetDeviceCaps answers for that page (HORZRES,
// VERTRES, LOGPIXELSX/Y, PHYSICALWIDTH/HEIGHT, PHYSICALOFFSETX/Y ...), and
// drawing, clipping and the mappings work as on any other DC.
#pragma once

#include <memory>

#include "platform/base/String.h"
#include "platform/gdi/Gdi.h"

struct PrinterPageFormat {
  int dpi = 288;
  SIZE paper{0, 0};      // the whole sheet, in printer pixels
  RECT printable{};      // the part the printer reaches, in sheet pixels
};

// A printer DC with a white page of the format; DeleteDC ends it.
HDC CreatePrinterDC(const PrinterPageFormat& format);
bool IsPrinterDC(HDC hdc);
// Clears the page to white and the DC's state to its defaults, for the next page.
BOOL ResetPrinterPage(HDC hdc);
// The page's colour at a device pixel (CLR_INVALID outside the page), for tests and checks.
COLORREF GetPrinterPagePixel(HDC hdc, int x, int y);
// Writes the page as a PNG file.
bool SavePrinterPagePng(HDC hdc, const char* path);

// A PDF file written page by page: each page is the sheet with the printer
// DC's page image placed at its printable area.
class CPdfPageWriter {
 public:
  CPdfPageWriter();
  ~CPdfPageWriter();
  CPdfPageWriter(const CPdfPageWriter&) = delete;
  CPdfPageWriter& operator=(const CPdfPageWriter&) = delete;

  // Starts the file; the sheet is widthMm x heightMm (landscape: the wider side first).
  bool Open(const char* path, double widthMm, double heightMm, const char* title);
  bool AddPage(HDC printerDc);
  // Finishes the file; false when it could not be written completely.
  bool Close();
  int PageCount() const { return m_pages; }

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
  int m_pages = 0;
};
