/*
 * Keeps printer pages as white in-memory images and places them on the sheets of a PDF.
 * CreatePrinterDC makes a DC whose target is one such image. The caller draws on it, hands it to
 * AddPage and calls ResetPrinterPage before drawing the next page on the same DC. The writer needs
 * Open first, then AddPage for each page, then Close. Functions that read or clear a page end the
 * DC's open painter before they touch the image.
 */
#include "platform/gdi/PrinterDC.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/Surface.h"

using namespace gdi;

namespace {

Dc* PrinterDc(HDC hdc) {
  Dc* dc = LookupDc(hdc);
  return dc && dc->type == Dc::kPrinter ? dc : nullptr;
}

}  // namespace

// The page image has only the printable size, while paper and offset describe the whole sheet. The
// printable area must lie inside the sheet, otherwise the result is null.
HDC CreatePrinterDC(const PrinterPageFormat& format) {
  const int w = format.printable.right - format.printable.left;
  const int h = format.printable.bottom - format.printable.top;
  if (format.dpi <= 0 || w <= 0 || h <= 0 || format.paper.cx < format.printable.right ||
      format.paper.cy < format.printable.bottom || format.printable.left < 0 || format.printable.top < 0)
    return nullptr;
  auto dc = std::make_unique<Dc>();
  dc->type = Dc::kPrinter;
  dc->page = QImage(w, h, QImage::Format_RGB32);
  if (dc->page.isNull()) return nullptr;
  dc->page.fill(0xFFFFFFFFu);
  dc->printDpi = format.dpi;
  dc->paper = format.paper;
  dc->paperOffset = POINT{format.printable.left, format.printable.top};
  dc->bounds = RECT{0, 0, w, h};
  dc->base = {dc->bounds};
  return NewDc(std::move(dc));
}

bool IsPrinterDC(HDC hdc) { return PrinterDc(hdc) != nullptr; }

BOOL ResetPrinterPage(HDC hdc) {
  Dc* dc = PrinterDc(hdc);
  if (!dc) return FALSE;
  EndPainter(*dc);
  // Back to the state of a new DC: saved states go, the stock objects return.
  for (auto& s : dc->saved) Deselect(s);
  dc->saved.clear();
  Deselect(dc->s);
  // Deselect needs the old state and Reselect the new one, so the assignment stands between them.
  dc->s = State{};
  dc->s.pen = StockObjectPtr(BLACK_PEN);
  dc->s.brush = StockObjectPtr(WHITE_BRUSH);
  dc->s.font = StockObjectPtr(SYSTEM_FONT);
  Reselect(dc->s);
  dc->clipVersion++;
  dc->page.fill(0xFFFFFFFFu);
  return TRUE;
}

COLORREF GetPrinterPagePixel(HDC hdc, int x, int y) {
  Dc* dc = PrinterDc(hdc);
  if (!dc || x < 0 || y < 0 || x >= dc->page.width() || y >= dc->page.height()) return CLR_INVALID;
  EndPainter(*dc);
  return PixelToColor(dc->page.pixel(x, y));
}

bool SavePrinterPagePng(HDC hdc, const char* path) {
  Dc* dc = PrinterDc(hdc);
  if (!dc || !path) return false;
  EndPainter(*dc);
  return dc->page.save(QString::fromStdU16String(CString(path).ToUtf16()), "PNG");
}

// Members are destroyed in reverse order, so the painter goes before the writer it paints on.
struct CPdfPageWriter::Impl {
  std::unique_ptr<QPdfWriter> writer;
  std::unique_ptr<QPainter> painter;
  QString path;
};

CPdfPageWriter::CPdfPageWriter() : m_impl(std::make_unique<Impl>()) {}

CPdfPageWriter::~CPdfPageWriter() {
  if (m_impl->painter) m_impl->painter->end();
}

bool CPdfPageWriter::Open(const char* path, double widthMm, double heightMm, const char* title) {
  if (!path || widthMm <= 0 || heightMm <= 0 || m_impl->writer) return false;
  // A path is the program's text; Qt takes it as Unicode.
  m_impl->path = QString::fromStdU16String(CString(path).ToUtf16());
  m_impl->writer = std::make_unique<QPdfWriter>(m_impl->path);
  // The size is given upright and the orientation turns it: 297 x 210 mm becomes a 210 x 297 page
  // marked landscape.
  const bool landscape = widthMm > heightMm;
  const QPageSize size(QSizeF(std::min(widthMm, heightMm), std::max(widthMm, heightMm)), QPageSize::Millimeter);
  m_impl->writer->setPageLayout(QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                            QMarginsF(0, 0, 0, 0)));
  m_impl->writer->setCreator(QStringLiteral("Kestrune"));
  if (title) m_impl->writer->setTitle(QString::fromStdU16String(CString(title).ToUtf16()));
  m_pages = 0;
  return true;
}

bool CPdfPageWriter::AddPage(HDC printerDc) {
  Dc* dc = PrinterDc(printerDc);
  if (!dc || !m_impl->writer) return false;
  EndPainter(*dc);
  // At the DC's resolution one painter unit is one printer pixel, so offset and image need no
  // scaling. The first page comes with begin, later ones need newPage.
  m_impl->writer->setResolution(dc->printDpi);
  if (!m_impl->painter) {
    m_impl->painter = std::make_unique<QPainter>();
    if (!m_impl->painter->begin(m_impl->writer.get())) {
      m_impl->painter.reset();
      return false;
    }
  } else if (!m_impl->writer->newPage()) {
    return false;
  }
  m_impl->painter->drawImage(QPoint(dc->paperOffset.x, dc->paperOffset.y), dc->page);
  ++m_pages;
  return true;
}

bool CPdfPageWriter::Close() {
  if (!m_impl->writer) return false;
  bool ok = true;
  if (m_impl->painter) {
    ok = m_impl->painter->end();
    m_impl->painter.reset();
  } else {
    ok = false;  // a file without pages is no printout
  }
  // The writer goes before the size check so that the file is finished, and Open can then be used
  // again.
  m_impl->writer.reset();
  return ok && m_pages > 0 && QFile(m_impl->path).size() > 0;
}
