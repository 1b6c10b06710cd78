/*
 * Runs the serial port class against pseudo-terminals instead of hardware: the test plays the
 * device on the master end while the port opens the slave by its path. Data is pushed through in
 * both directions, waits are left to time out or interrupted, and failed opens are checked by the
 * text of their message. Changes of the modem lines are observed through a recorder plugged in as
 * the line control.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/base/Time.h"
#include "platform/serial/SerialPort.h"
#include "tests/support/TempDir.h"

namespace {

// A pseudo-terminal pair: the test holds the master, the port opens the slave.
struct Pty {
  int master = -1;
  CString slavePath;
  Pty() {
    int slave = -1;
    char name[128] = {};
    EXPECT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    slavePath = name;
    close(slave);  // the port opens it again by path
  }
  // The tests declare the Pty ahead of the port, so the port is destroyed first and does not
  // outlive its master end.
  ~Pty() { close(master); }
};

struct LineRecorder : ILineControl {
  std::vector<std::pair<char, bool>> changes;
  void SetDtr(int, bool raised) override { changes.emplace_back('D', raised); }
  void SetRts(int, bool raised) override { changes.emplace_back('R', raised); }
  int OutputQueued(int) override { return 0; }
  bool WaitUntilSent(int) override { return true; }
};

}  // namespace

TEST(SerialPort, EveryRateIsSetAndReported) {
  Pty pty;
  CSerialPort port;
  ASSERT_TRUE(port.OpenPath(pty.slavePath, "COM1")) << port.LastError().GetString();
  for (DWORD rate : kSerialRates) {
    EXPECT_TRUE(port.SetBaud(rate)) << rate;
    EXPECT_EQ(port.GetBaud(), rate);
  }
  EXPECT_TRUE(port.SetBaud(300));  // not a rate of the list: 9600
  EXPECT_EQ(port.GetBaud(), 9600u);
}

TEST(SerialPort, BytesPassUnchangedBothWays) {
  Pty pty;
  CSerialPort port;
  ASSERT_TRUE(port.OpenPath(pty.slavePath, "COM1"));
  ASSERT_TRUE(port.SetBaud(115200));
  // Every byte value, including the ones a terminal would translate (0x0A, 0x0D, 0x03, 0x11).
  std::vector<BYTE> all(256);
  for (int i = 0; i < 256; ++i) all[static_cast<size_t>(i)] = static_cast<BYTE>(i);
  ASSERT_EQ(write(pty.master, all.data(), all.size()), 256);
  std::vector<BYTE> got;
  // A read may return just part of the 256 bytes, so the pieces are gathered until all have come;
  // each wait is bounded at one second.
  while (got.size() < all.size()) {
    ASSERT_EQ(port.WaitReadable(1000, nullptr), CSerialPort::kReady);
    BYTE buf[300];
    int n = port.ReadAvailable(buf, sizeof buf);
    ASSERT_GE(n, 0);
    got.insert(got.end(), buf, buf + n);
  }
  EXPECT_EQ(got, all);

  ASSERT_TRUE(port.WriteAll(all.data(), 256, nullptr));
  port.Drain();
  std::vector<BYTE> back;
  while (back.size() < all.size()) {
    BYTE buf[300];
    ssize_t n = read(pty.master, buf, sizeof buf);
    ASSERT_GT(n, 0);
    back.insert(back.end(), buf, buf + n);
  }
  EXPECT_EQ(back, all);
  EXPECT_EQ(port.ReadAvailable(all.data(), 10), 0);  // nothing there: no wait, no error
}

TEST(SerialPort, StopWakesAWaitAtOnce) {
  Pty pty;
  CSerialPort port;
  ASSERT_TRUE(port.OpenPath(pty.slavePath, "COM1"));
  port.SetBaud(9600);
  CStopSignal stop;
  // With the signal unset the wait runs out by itself, which shows that merely passing a signal
  // does not end it.
  EXPECT_EQ(port.WaitReadable(20, &stop), CSerialPort::kTimeout);
  auto t0 = std::chrono::steady_clock::now();
  std::thread setter([&] {
    Sleep(30);
    stop.Set();
  });
  // A wait that the stop did not wake would last its whole minute.
  EXPECT_EQ(port.WaitReadable(60000, &stop), CSerialPort::kStopped);
  setter.join();
  // The setter fires after about 30 ms. Half the minute leaves room for a slow machine and still
  // tells a woken wait from a timeout.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(30));
  EXPECT_TRUE(stop.IsSet());
  stop.Reset();
  EXPECT_FALSE(stop.IsSet());
}

TEST(SerialPort, OpenFailuresNameThePortAndTheReason) {
  Pty pty;
  CSerialPort first;
  ASSERT_TRUE(first.OpenPath(pty.slavePath, "COM2"));
  CSerialPort second;
  EXPECT_FALSE(second.OpenPath(pty.slavePath, "COM2"));
  EXPECT_NE(second.LastError().Find("COM2"), -1);
  EXPECT_NE(second.LastError().Find("in use"), -1) << second.LastError().GetString();
  first.Close();
  EXPECT_TRUE(second.OpenPath(pty.slavePath, "COM2"));

  CSerialPort missing;
  EXPECT_FALSE(missing.OpenPath("/dev/kestrune-no-such-port", "COM3"));
  EXPECT_NE(missing.LastError().Find("does not exist"), -1) << missing.LastError().GetString();

  TempDir dir;
  TempDir::WriteBytes(dir.File("plain"), {1});
  CSerialPort notTty;
  EXPECT_FALSE(notTty.OpenPath(dir.File("plain"), "COM4"));
  EXPECT_NE(notTty.LastError().Find("not a serial port"), -1);

  CSerialPort bad;
  // This needs a machine with no usable port behind COM9. The message has to carry the port's name
  // although the caller passed just a number.
  EXPECT_FALSE(bad.Open(9));
  EXPECT_NE(bad.LastError().Find("COM9"), -1);
}

TEST(SerialPort, ComNumbersMapToDevicePaths) {
  // The environment is shared by the whole process, so a setting from outside is cleared first and
  // the overrides are removed after use. The changed result below shows that the variable is
  // looked up again on a later call.
  unsetenv("KESTRUNE_COM3");
  EXPECT_EQ(SerialPortPath(3), "/dev/ttyS2");
  setenv("KESTRUNE_COM3", "/dev/ttyUSB0", 1);
  EXPECT_EQ(SerialPortPath(3), "/dev/ttyUSB0");
  unsetenv("KESTRUNE_COM3");
  EXPECT_EQ(SerialPortName(3), "COM3");

  Pty pty;
  setenv("KESTRUNE_COM5", pty.slavePath.GetString(), 1);
  CSerialPort port;
  EXPECT_TRUE(port.Open(5)) << port.LastError().GetString();
  unsetenv("KESTRUNE_COM5");
}

TEST(SerialPort, LinesGoThroughTheSeam) {
  Pty pty;
  CSerialPort port;
  LineRecorder lines;
  port.SetLineControl(&lines);
  // The recorder must be in place before the open: opening and setting the rate raise RTS once
  // between them, which gives the leading {'R', true}, and leave DTR alone.
  ASSERT_TRUE(port.OpenPath(pty.slavePath, "COM1"));
  port.SetBaud(9600);
  port.SetDtr(false);
  port.SetDtr(true);
  EXPECT_EQ(lines.changes, (std::vector<std::pair<char, bool>>{{'R', true}, {'D', false}, {'D', true}}));
  // The real lines on a pseudo-terminal are refused quietly.
  port.SetLineControl(nullptr);
  port.SetDtr(true);
}
