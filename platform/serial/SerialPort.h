// A serial port (COM1..COM8) on Linux: one code path for real ports, USB
// adapters and pseudo-terminals. The port is non-blocking; waits use poll()
// together with a stop signal that wakes every wait at once. DTR goes through
// a line-control seam because a pseudo-terminal has no modem lines.
#pragma once

#include <atomic>
#include <memory>

#include "platform/base/String.h"

// The rates the port accepts; SetBaud turns any other value into 9600.
constexpr DWORD kSerialRates[] = {1200,   2400,   4800,   9600,   14400,  19200,  38400,
                                  57600,  115200, 128000, 153600, 230400, 250000, 256000};
bool IsSupportedBaudRate(DWORD rate);

// The device path of COMn: $KESTRUNE_COMn when set, else /dev/ttyS(n-1).
CString SerialPortPath(int portNumber);
CString SerialPortName(int portNumber);  // "COM1"

// Wakes every wait of the ports and threads that share it (an eventfd).
class CStopSignal {
 public:
  CStopSignal();
  ~CStopSignal();
  CStopSignal(const CStopSignal&) = delete;
  CStopSignal& operator=(const CStopSignal&) = delete;
  void Set();
  void Reset();
  bool IsSet() const;
  // Sleeps until the performance counter reaches the deadline, to the
  // counter's precision rather than to a whole millisecond; true when the
  // signal was set first.
  bool WaitUntil(LONGLONG counterDeadline) const;
  int Descriptor() const { return m_fd; }

 private:
  int m_fd = -1;
};

// The modem lines the driver drives. The real one uses the port's ioctls; a
// pseudo-terminal refuses them, which is ignored. Tests install a recorder.
class ILineControl {
 public:
  virtual ~ILineControl() = default;
  virtual void SetDtr(int fd, bool raised) = 0;
  virtual void SetRts(int fd, bool raised) = 0;
  // Bytes written but not yet sent by the port; -1 when the port cannot tell.
  virtual int OutputQueued(int fd) = 0;
  // Waits until the last byte has left the line, including what the UART or
  // the adapter holds in its own buffer, which the count above leaves out.
  virtual bool WaitUntilSent(int fd) = 0;
};
ILineControl& DefaultLineControl();

class CSerialPort {
 public:
  enum WaitResult { kReady, kTimeout, kStopped, kError };

  CSerialPort() = default;
  ~CSerialPort();
  CSerialPort(const CSerialPort&) = delete;
  CSerialPort& operator=(const CSerialPort&) = delete;

  // Opens COMn (1..8) for exclusive use. On failure returns false and
  // LastError() says which port and why.
  bool Open(int portNumber);
  // Opens a device path directly (the same code path; used for COMn too).
  bool OpenPath(const char* path, const char* displayName);
  void Close();
  bool IsOpen() const { return m_fd >= 0; }
  CString LastError() const { return m_lastError; }
  int Descriptor() const { return m_fd; }

  // Raw 8N1, no flow control, at the rate (unsupported rates become 9600).
  // Returns true when the port accepted the settings.
  bool SetBaud(DWORD rate);
  // The rate the port reports now (0 when it cannot be read).
  DWORD GetBaud() const;

  void SetLineControl(ILineControl* control) { m_lines = control ? control : &DefaultLineControl(); }
  void SetDtr(bool raised) { m_lines->SetDtr(m_fd, raised); }
  void SetRts(bool raised) { m_lines->SetRts(m_fd, raised); }

  // Waits until a byte can be read, the stop signal is set, or the time runs out.
  WaitResult WaitReadable(int milliseconds, const CStopSignal* stop) const;
  // Reads what is there without waiting; returns the count, 0 when nothing, -1 on error (errno kept).
  int ReadAvailable(BYTE* buffer, int size);
  // Writes every byte, waiting for room; false on an error or when stopped.
  bool WriteAll(const BYTE* data, int length, const CStopSignal* stop);
  // Waits until the bytes written have left the port.
  void Drain();
  // The same, but a stop ends the wait for the port's queue at once (the last
  // few bytes in the port's own buffer are still waited for); false when
  // stopped or the port cannot tell.
  bool WaitDrained(const CStopSignal* stop);
  // Discards what is queued in both directions.
  void Purge();

 private:
  int m_fd = -1;
  CString m_name;
  CString m_lastError;
  ILineControl* m_lines = &DefaultLineControl();
};
