// The baseline of the start-up benchmark: a bare Qt window of the main
// window's size, reporting its first paint the way the program does. With
// --text it also draws a line of text in the program's interface font, loaded
// from the same file: what any window with text pays for Qt's font set-up.
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

class BareWindow : public QWidget {
 public:
  explicit BareWindow(bool text) : m_text(text) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (m_text) {
      QFont font(QStringLiteral("Liberation Sans"));
      font.setPixelSize(11);
      font.setHintingPreference(QFont::PreferFullHinting);
      font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoFontMerging));
      p.setFont(font);
      p.drawText(8, 20, QStringLiteral("Ready"));
    }
    if (m_noted) return;
    m_noted = true;
    const char* fd = std::getenv("KESTRUNE_FIRST_PAINT_FD");
    if (!fd || !*fd) return;
    const int out = std::atoi(fd);
    QTimer::singleShot(0, [out] {
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      dprintf(out, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
      ::close(out);
    });
  }

 private:
  bool m_text;
  bool m_noted = false;
};

}  // namespace

int main(int argc, char** argv) {
  const bool text = argc > 1 && std::strcmp(argv[1], "--text") == 0;
  QApplication app(argc, argv);
  if (text) QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"));
  BareWindow window(text);
  window.setWindowTitle("Bare");
  window.resize(800, 600);
  window.show();
  return app.exec();
}
