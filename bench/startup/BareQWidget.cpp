// The baseline of the start-up benchmark: a bare Qt window of the main
// window's size, reporting its first paint the way the program does.
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace {

class BareWindow : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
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
  bool m_noted = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  BareWindow window;
  window.setWindowTitle("Bare");
  window.resize(800, 600);
  window.show();
  return app.exec();
}
