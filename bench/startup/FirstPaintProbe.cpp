// Linked into the start-up benchmark's own builds of the program and of the
// bare platform windows, never into the shipped program: with
// KESTRUNE_FIRST_PAINT_FD set, the moment the first top-level window has
// painted (and the event loop has gone round once more, so that its children
// have painted too) is written to that descriptor as CLOCK_MONOTONIC
// nanoseconds. It watches the application's events from outside the program.
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace {

class FirstPaintWatch : public QObject {
 public:
  explicit FirstPaintWatch(int fd) : m_fd(fd) {}

 protected:
  bool eventFilter(QObject* target, QEvent* event) override {
    if (event->type() != QEvent::Paint || !target->isWidgetType() ||
        !static_cast<QWidget*>(target)->isWindow())
      return false;
    // Noted once the paint has run and the loop has gone round.
    QCoreApplication::instance()->removeEventFilter(this);
    const int out = m_fd;
    QTimer::singleShot(0, [out] {
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      dprintf(out, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
      ::close(out);
    });
    return false;
  }

 private:
  int m_fd;
};

void InstallFirstPaintWatch() {
  const char* fd = std::getenv("KESTRUNE_FIRST_PAINT_FD");
  if (!fd || !*fd) return;
  auto* app = QCoreApplication::instance();
  auto* watch = new FirstPaintWatch(std::atoi(fd));
  watch->setParent(app);
  app->installEventFilter(watch);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallFirstPaintWatch)
