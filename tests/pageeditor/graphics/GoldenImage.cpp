/*
 * Captures a drawing made on a memory DC and holds it against an approved PNG. A test draws on a
 * Canvas, takes its Image() and passes that to MatchesGolden, which finds the golden through
 * GoldenPath. On a mismatch Difference makes the picture that is saved in OutputDir beside the
 * actual image. Environment variables choose the golden root, the output directory and the update
 * mode, and are read anew at each call.
 */
#include "GoldenImage.h"

#include <QColor>
#include <QPainter>
#include <cstdlib>
#include <filesystem>

#include "platform/gdi/Surface.h"

namespace golden {

// The background and text colours are set after the fill, so one-bit drawings start from white and
// black whatever the ground is.
Canvas::Canvas(int width, int height, COLORREF ground) : m_width(width), m_height(height) {
  m_dc = CreateCompatibleDC(nullptr);
  m_bitmap = CreateCompatibleBitmap(nullptr, width, height);
  m_old = SelectObject(m_dc, m_bitmap);
  FillSolidRect(m_dc, 0, 0, width, height, ground);
  SetBkColor(m_dc, RGB(255, 255, 255));
  SetTextColor(m_dc, RGB(0, 0, 0));
}

Canvas::~Canvas() {
  // The bitmap has to leave the DC before it can be deleted.
  SelectObject(m_dc, m_old);
  DeleteDC(m_dc);
  DeleteObject(m_bitmap);
}

QImage Canvas::Image() const {
  QImage image(m_width, m_height, QImage::Format_RGB32);
  for (int y = 0; y < m_height; ++y)
    for (int x = 0; x < m_width; ++x) image.setPixel(x, y, ColorToPixel(At(x, y)));
  return image;
}

std::string OutputDir() {
  const char* env = std::getenv("KESTRUNE_GOLDEN_OUT");
  // An empty variable counts as unset.
  std::filesystem::path dir = env && *env ? std::filesystem::path(env)
                                          : std::filesystem::temp_directory_path() / "kestrune-golden";
  // With an error code a failed creation does not throw, and the comparison can still give its
  // verdict without the pictures.
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  return dir.string();
}

namespace {

std::string GoldenPath(const std::string& name) {
  const char* root = std::getenv("KESTRUNE_TEST_DATA");
  return std::string(root ? root : ".") + "/golden/" + name + ".png";
}

QImage Difference(const QImage& actual, const QImage& expected) {
  const int w = std::max(actual.width(), expected.width());
  const int h = std::max(actual.height(), expected.height());
  QImage diff(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The sizes may differ; a pixel that only one image has counts as a difference.
      const bool inA = x < actual.width() && y < actual.height();
      const bool inE = x < expected.width() && y < expected.height();
      if (!inA || !inE || (actual.pixel(x, y) & 0xFFFFFF) != (expected.pixel(x, y) & 0xFFFFFF)) {
        diff.setPixel(x, y, qRgb(255, 0, 0));
      } else {
        const QColor c(expected.pixel(x, y));
        // Squeezes 0..255 into 192..255, so even black parts of the golden turn pale and the red
        // stands out.
        const int grey = 192 + qGray(c.rgb()) / 4;
        diff.setPixel(x, y, qRgb(grey, grey, grey));
      }
    }
  return diff;
}

}  // namespace

testing::AssertionResult MatchesGolden(const QImage& actualIn, const std::string& name) {
  const QImage actual = actualIn.convertToFormat(QImage::Format_RGB32);
  const std::string path = GoldenPath(name);
  const char* update = std::getenv("KESTRUNE_UPDATE_GOLDENS");
  // Only the exact value 1 updates. Nothing is compared then, so the test passes whatever it drew.
  if (update && std::string(update) == "1") {
    if (!actual.save(QString::fromStdString(path), "PNG"))
      return testing::AssertionFailure() << "cannot write golden " << path;
    return testing::AssertionSuccess() << "golden written";
  }
  const std::string out = OutputDir() + "/" + name;
  QImage expected;
  if (!expected.load(QString::fromStdString(path), "PNG")) {
    actual.save(QString::fromStdString(out + ".actual.png"), "PNG");
    return testing::AssertionFailure() << "no golden " << path << "; actual image written to " << out
                                       << ".actual.png";
  }
  expected = expected.convertToFormat(QImage::Format_RGB32);
  int differing = 0;
  int firstX = -1;
  int firstY = -1;
  // With different sizes no pixels are compared and the count stays 0, so the success return has
  // to sit inside this block.
  if (expected.size() == actual.size()) {
    for (int y = 0; y < actual.height(); ++y)
      for (int x = 0; x < actual.width(); ++x)
        if ((actual.pixel(x, y) & 0xFFFFFF) != (expected.pixel(x, y) & 0xFFFFFF)) {
          // Rows are scanned from the top, so this is the leftmost differing pixel of the topmost
          // differing row.
          if (differing++ == 0) {
            firstX = x;
            firstY = y;
          }
        }
    if (differing == 0) return testing::AssertionSuccess();
  }
  actual.save(QString::fromStdString(out + ".actual.png"), "PNG");
  Difference(actual, expected).save(QString::fromStdString(out + ".diff.png"), "PNG");
  auto failure = testing::AssertionFailure() << "drawing differs from " << path << ": ";
  if (expected.size() != actual.size())
    failure << "size " << actual.width() << "x" << actual.height() << ", golden " << expected.width() << "x"
            << expected.height();
  else
    failure << differing << " pixels, the first at (" << firstX << ", " << firstY << ")";
  return failure << "; see " << out << ".actual.png and " << out << ".diff.png";
}

}  // namespace golden
