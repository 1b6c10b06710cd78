/*
 * Opens a serial device for exclusive use, puts it in raw mode at a listed rate and moves bytes
 * through a non-blocking descriptor. Waits for data or for room are made in poll() beside the
 * descriptor of a stop signal, so one thread's Set() can end another's wait. The signal stays set
 * until Reset(), so one left set ends the next such wait too. The port must be open before
 * SetBaud, which sets raw mode along with the rate. Modem lines and the count of queued output go
 * through the ILineControl object, which SetLineControl can replace.
 */
#include "platform/serial/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/base/Time.h"
#include "platform/serial/BaudRate.h"

bool IsSupportedBaudRate(DWORD rate) {
  for (DWORD r : kSerialRates) {
    if (r == rate) return true;
  }
  return false;
}

CString SerialPortName(int portNumber) { return CString::Formatted("COM%d", portNumber); }

CString SerialPortPath(int portNumber) {
  CString variable = CString::Formatted("KESTRUNE_COM%d", portNumber);
  const char* path = std::getenv(variable);
  // A variable that is set but empty counts as unset: COM3 then falls back to /dev/ttyS2.
  if (path && *path) return path;
  return CString::Formatted("/dev/ttyS%d", portNumber - 1);
}

// ---------------------------------------------------------------- stop signal

CStopSignal::CStopSignal() : m_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CStopSignal::~CStopSignal() {
  if (m_fd >= 0) close(m_fd);
}

// Adds 1 to the eventfd's counter. The descriptor stays readable while the counter is above zero,
// so all waiters wake, not just one.
void CStopSignal::Set() {
  uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(m_fd, &one, sizeof one);
}

// One read takes the whole count and leaves zero, however many times Set() ran. The next read
// fails at once because the descriptor is non-blocking, which ends the loop.
void CStopSignal::Reset() {
  uint64_t value = 0;
  while (read(m_fd, &value, sizeof value) > 0) {
  }
}

// A poll with no waiting time looks at the counter without reading it, so asking does not clear
// the signal.
bool CStopSignal::IsSet() const {
  pollfd p{m_fd, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

bool CStopSignal::WaitUntil(LONGLONG counterDeadline) const {
  LARGE_INTEGER frequency, now;
  QueryPerformanceFrequency(&frequency);
  for (;;) {
    QueryPerformanceCounter(&now);
    const LONGLONG left = counterDeadline - now.QuadPart;
    if (left <= 0) return IsSet();
    // Whole seconds are split off first so that the multiplication by 1000000000 works on less
    // than one second of ticks and stays in range. At 10000000 ticks a second, 25000000 ticks left
    // give 2 s and 500000000 ns.
    const LONGLONG seconds = left / frequency.QuadPart;
    const LONGLONG nanoseconds = (left % frequency.QuadPart) * 1000000000LL / frequency.QuadPart;
    const timespec wait{static_cast<time_t>(seconds), static_cast<long>(nanoseconds)};
    pollfd p{m_fd, POLLIN, 0};
    // A signal or an early wake-up only goes round again.
    if (ppoll(&p, 1, &wait, nullptr) > 0 && (p.revents & POLLIN)) return true;
  }
}

// ---------------------------------------------------------------- lines

namespace {

class ModemLines : public ILineControl {
 public:
  void SetDtr(int fd, bool raised) override { Set(fd, TIOCM_DTR, raised); }
  void SetRts(int fd, bool raised) override { Set(fd, TIOCM_RTS, raised); }
  int OutputQueued(int fd) override {
    int queued = 0;
    return fd >= 0 && ioctl(fd, TIOCOUTQ, &queued) == 0 ? queued : -1;
  }
  bool WaitUntilSent(int fd) override { return fd >= 0 && tcdrain(fd) == 0; }

 private:
  // TIOCMBIS and TIOCMBIC change just the line given in the mask, so DTR and RTS can be driven
  // independently.
  static void Set(int fd, int line, bool raised) {
    // A pseudo-terminal has no modem lines and refuses with ENOTTY or EINVAL:
    // nothing to drive there.
    if (fd >= 0) ioctl(fd, raised ? TIOCMBIS : TIOCMBIC, &line);
  }
};

CString OpenFailureReason(int err) {
  switch (err) {
    case ENOENT:
    case ENXIO:
    case ENODEV: return "the port does not exist";
    case EACCES:
    case EPERM: return "permission denied (the user may need to be in the \"dialout\" group)";
    case EBUSY:
    // This is what the non-blocking flock() reports when another open of the device holds the
    // lock.
    case EWOULDBLOCK: return "the port is in use by another program";
    default: return CString::FromUtf8(std::strerror(err));
  }
}

}  // namespace

ILineControl& DefaultLineControl() {
  static ModemLines lines;
  return lines;
}

// ---------------------------------------------------------------- port

CSerialPort::~CSerialPort() { Close(); }

bool CSerialPort::Open(int portNumber) {
  if (portNumber < 1 || portNumber > 8) {
    m_lastError = CString::Formatted("COM%d is not a port (COM1 to COM8).", portNumber);
    return false;
  }
  CString path = SerialPortPath(portNumber);
  return OpenPath(path, SerialPortName(portNumber) + " (" + path + ")");
}

// Closes the current port first, so a failed open leaves the object closed, with the reason in
// m_lastError.
bool CSerialPort::OpenPath(const char* path, const char* displayName) {
  Close();
  m_name = displayName ? displayName : path;
  int fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  // Saved at once, since isatty() and close() may overwrite errno before the message is built.
  int err = errno;
  if (fd >= 0 && !isatty(fd)) {
    ::close(fd);
    fd = -1;
    err = ENOTTY;
  }
  // Exclusive use: an advisory lock, since root ignores TIOCEXCL.
  if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
    err = errno;
    ::close(fd);
    fd = -1;
  }
  if (fd < 0) {
    m_lastError = CString::Formatted("Cannot open %s: %s.", m_name,
                                     err == ENOTTY ? CString("it is not a serial port") : OpenFailureReason(err));
    return false;
  }
  m_fd = fd;
  m_lastError.Empty();
  return true;
}

void CSerialPort::Close() {
  if (m_fd >= 0) {
    ::close(m_fd);  // closing also drops the advisory lock
    m_fd = -1;
  }
}

bool CSerialPort::SetBaud(DWORD rate) {
  // The replacement rate still counts as success; GetBaud tells which rate is in force.
  if (!IsSupportedBaudRate(rate)) rate = 9600;
  if (m_fd < 0 || !SetRawModeAndRate(m_fd, rate)) return false;
  SetRts(true);
  return true;
}

DWORD CSerialPort::GetBaud() const {
  unsigned rate = 0;
  if (m_fd < 0 || !GetRate(m_fd, &rate)) return 0;
  return rate;
}

CSerialPort::WaitResult CSerialPort::WaitReadable(int milliseconds, const CStopSignal* stop) const {
  pollfd fds[2] = {{m_fd, POLLIN, 0}, {stop ? stop->Descriptor() : -1, POLLIN, 0}};
  for (;;) {
    int n = poll(fds, stop ? 2 : 1, milliseconds);
    if (n < 0) {
      if (errno == EINTR) continue;
      return kError;
    }
    if (n == 0) return kTimeout;
    // Tested before the port, so a stop wins when data has arrived as well.
    if (stop && (fds[1].revents & POLLIN)) return kStopped;
    if (fds[0].revents & POLLIN) return kReady;
    // Hang-up or error on the port (a pseudo-terminal whose other side closed).
    return kError;
  }
}

int CSerialPort::ReadAvailable(BYTE* buffer, int size) {
  for (;;) {
    ssize_t n = ::read(m_fd, buffer, static_cast<size_t>(size));
    if (n >= 0) return static_cast<int>(n);
    if (errno == EINTR) continue;
    // Nothing waiting is the normal case on a non-blocking port, not an error.
    if (errno == EAGAIN) return 0;
    return -1;
  }
}

// Writes as much as the port takes and polls when it is full. The stop signal is looked at only
// then, so data that fits goes out even while the signal is set.
bool CSerialPort::WriteAll(const BYTE* data, int length, const CStopSignal* stop) {
  int done = 0;
  while (done < length) {
    ssize_t n = ::write(m_fd, data + done, static_cast<size_t>(length - done));
    if (n > 0) {
      done += static_cast<int>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return false;
    pollfd fds[2] = {{m_fd, POLLOUT, 0}, {stop ? stop->Descriptor() : -1, POLLIN, 0}};
    int r = poll(fds, stop ? 2 : 1, -1);
    if (r < 0 && errno != EINTR) return false;
    if (stop && (fds[1].revents & POLLIN)) return false;
    if (fds[0].revents & (POLLERR | POLLHUP)) return false;
  }
  return true;
}

void CSerialPort::Drain() {
  if (m_fd >= 0) tcdrain(m_fd);
}

// Watches the queue count in steps of 1 ms instead of calling tcdrain() straight away, because
// tcdrain() would not notice the stop signal. It is called once the queue is empty.
bool CSerialPort::WaitDrained(const CStopSignal* stop) {
  for (;;) {
    int queued = m_lines->OutputQueued(m_fd);
    if (queued < 0) return false;
    // What is left sits in the port's own buffer: a few byte times at most.
    if (queued == 0) return m_lines->WaitUntilSent(m_fd);
    // About the time of a few bytes at the lowest rate; woken at once by a stop.
    pollfd p{stop ? stop->Descriptor() : -1, POLLIN, 0};
    // Without a stop signal this polls no descriptors and is just a 1 ms pause.
    if (poll(&p, stop ? 1 : 0, 1) > 0) return false;
  }
}

void CSerialPort::Purge() {
  if (m_fd >= 0) tcflush(m_fd, TCIOFLUSH);
}
