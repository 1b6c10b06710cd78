#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <future>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "ElgReader.h"
#include "comm/PacketLog.h"
#include "platform/base/File.h"
#include "tests/support/TempDir.h"

namespace {

struct timespec g_now {};
void FixedClock(struct timespec* now) { *now = g_now; }

void SetNow(int year, int month, int day, int hour, int minute, int second, int ms) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  g_now.tv_sec = timegm(&tm);
  g_now.tv_nsec = ms * 1000000L;
}

SYSTEMTIME Time(int hour, int minute, int second, int ms, int day = 5, int month = 3, int year = 2026) {
  SYSTEMTIME t;
  t.wYear = static_cast<WORD>(year);
  t.wMonth = static_cast<WORD>(month);
  t.wDay = static_cast<WORD>(day);
  t.wHour = static_cast<WORD>(hour);
  t.wMinute = static_cast<WORD>(minute);
  t.wSecond = static_cast<WORD>(second);
  t.wMilliseconds = static_cast<WORD>(ms);
  return t;
}

VarnetRawPacket Record(std::vector<BYTE> bytes, DWORD flags, const SYSTEMTIME& at, int received = -1) {
  VarnetRawPacket r;
  std::memcpy(r.bytes, bytes.data(), bytes.size() < 128 ? bytes.size() : 128);
  r.receivedCount = static_cast<DWORD>(received < 0 ? static_cast<int>(bytes.size()) : received);
  r.flags = flags;
  r.receiveTime = at;
  return r;
}

const BYTE kHeader[7] = {1, 0x11, 0x22, 0x03, 0x04, 0x55, 0x66};
const char* const kHeaderLine = "\r\nDate,Time,Pkt Delay,Message,From,To,Data,XData\r\n";

class PacketLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    SetWallClockSource(&FixedClock);
    SetNow(2026, 3, 5, 10, 59, 59, 900);
    log.SetEnabled(true);
    log.SetPath(dir.Path());
    log.SetHeaderSource([](BYTE h[7]) { std::memcpy(h, kHeader, 7); });
  }
  void TearDown() override { SetWallClockSource(nullptr); }

  std::string FileText(const char* name) { return elg::ReadFile(dir.File(name).GetString()); }

  TempDir dir;
  CPacketLog log;
};

TEST(PacketLogPacking, WorkedExampleAndRoundTrip) {
  char in[8] = {'a', 'b', 'c'};
  BYTE out[8];
  ASSERT_EQ(CPacketLog::Pack7(in, out), 3);
  EXPECT_EQ(out[0], 0x61);
  EXPECT_EQ(out[1], 0xF1);
  EXPECT_EQ(out[2], 0x18);
  const char full[8] = {'D', 'a', 't', 'e', ',', 'T', 'i', '~'};
  EXPECT_EQ(CPacketLog::Pack7(full, out), 7);
  char back[8];
  EXPECT_EQ(CPacketLog::Unpack7(out, back), 8);
  EXPECT_EQ(0, std::memcmp(back, full, 8));
  const char one[8] = {'\r'};
  EXPECT_EQ(CPacketLog::Pack7(one, out), 1);
  EXPECT_EQ(CPacketLog::Unpack7(out, back), 1);
  EXPECT_EQ(back[0], '\r');
}

TEST_F(PacketLogTest, OpenWritesTheHeaderLineByteForByte) {
  log.Open();
  const CString path = dir.File("Kestrune Log m03d05h10.elg");
  std::vector<BYTE> expected;
  elg::Append(expected, kHeader, kHeaderLine);
  EXPECT_EQ(TempDir::ReadBytes(path), expected);
  EXPECT_EQ(elg::ReadFile(path.GetString()), kHeaderLine);
}

TEST_F(PacketLogTest, LinesReadBackToTheExactPacketsAndTimes) {
  log.Open();
  log.LogPacket(Record({0x5C, 207, 3, 2, 0, 0, 0, 0x76}, kPacketReceived, Time(10, 59, 58, 7)));
  log.LogPacket(Record({0x1C, 1, 0, 5, 0, 0, 0, 0xDE}, kPacketReceived, Time(10, 59, 59, 857)));
  log.LogPacket(Record({0x00, 1, 2}, 0x13, Time(11, 2, 3, 4)));
  const std::string expected =
      std::string(kHeaderLine) +
      "\"05 Mar 26\",\"10 59 58.007\",\"00 00 00.000\",\"Reboot device\",\"Touch Panel Box 3\",\"\","
      "\"5c,cf,03,02,00,00,00,76\",\".\",\r\n"
      "\"05 Mar 26\",\"10 59 59.857\",\" 0 00 01.850\",\"Area 1 Down\",\"\",\"\","
      "\"1c,01,00,05,00,00,00,de\",\".\",\r\n"
      "\"05 Mar 26\",\"11 02 03.004\",\" 0 02 03.147\",\"Bad Sync\",\"\",\"\",\"00,01,02\",\".\",\r\n";
  EXPECT_EQ(FileText("Kestrune Log m03d05h10.elg"), expected);
}

// The file a writer makes that appends each quote, text and comma of a line on
// its own. A piece that ends a group at its seventh character, that character
// 0x40 or above, closes a group of seven bytes, so a whole-line append would
// give other bytes.
std::vector<BYTE> PieceByPieceFile(const std::vector<std::string>& fields) {
  std::vector<BYTE> file;
  for (const std::string& field : fields) {
    elg::Append(file, kHeader, "\"");
    elg::Append(file, kHeader, field);
    elg::Append(file, kHeader, "\"");
    elg::Append(file, kHeader, ",");
  }
  elg::Append(file, kHeader, "\r\n");
  return file;
}

TEST_F(PacketLogTest, PieceByPieceAppendsGiveTheSameFile) {
  log.LogPacket(Record({0x5C, 207, 3, 2, 0, 0, 0, 0x76}, kPacketReceived, Time(10, 59, 58, 7)));
  EXPECT_EQ(TempDir::ReadBytes(dir.File("Kestrune Log m03d05h10.elg")),
            PieceByPieceFile({"05 Mar 26", "10 59 58.007", "00 00 00.000", "Reboot device", "Touch Panel Box 3", "",
                              "5c,cf,03,02,00,00,00,76", "."}));

  // 43 characters lead up to the message, so "Request Time" ends a group at
  // its seventh character, an 'e'.
  SetNow(2026, 3, 5, 11, 0, 0, 0);
  log.LogPacket(Record({0x5C, 207, 3, 81, 0, 0, 0, 0x81}, kPacketReceived, Time(11, 0, 0, 0)));
  const std::vector<BYTE> expected =
      PieceByPieceFile({"05 Mar 26", "11 00 00.000", " 0 00 01.993", "Request Time", "Touch Panel Box 3", "",
                        "5c,cf,03,51,00,00,00,81", "."});
  // 112 characters: a group of seven, then the rest shifted by one slot.
  ASSERT_EQ(expected.size(), 7u + 7u * 14u + 1u);
  EXPECT_EQ(TempDir::ReadBytes(dir.File("Kestrune Log m03d05h11.elg")), expected);
}

TEST_F(PacketLogTest, DelayAcrossTheHourAndMidnight) {
  log.Open();
  log.LogPacket(Record({0x1C, 1, 0, 5, 0, 0, 0, 0xDE}, kPacketReceived, Time(10, 59, 59, 900)));
  SetNow(2026, 3, 5, 11, 0, 0, 150);
  log.LogPacket(Record({0x1C, 1, 0, 6, 0, 0, 0, 0xDD}, kPacketReceived, Time(11, 0, 0, 150)));
  const std::string second = FileText("Kestrune Log m03d05h11.elg");
  EXPECT_EQ(second.rfind("\r\n", 0), std::string::npos) << "no header line in the next hour's file";
  EXPECT_NE(second.find("\" 0 00 00.250\""), std::string::npos) << second;
  EXPECT_NE(FileText("Kestrune Log m03d05h10.elg").find("\"00 00 00.000\""), std::string::npos);

  SetNow(2026, 3, 6, 0, 0, 0, 100);
  log.LogPacket(Record({0x1C, 1, 0, 5, 0, 0, 0, 0xDE}, kPacketReceived, Time(23, 59, 59, 900)));
  log.LogPacket(Record({0x1C, 1, 0, 5, 0, 0, 0, 0xDE}, kPacketReceived, Time(0, 0, 0, 100, 6)));
  EXPECT_NE(FileText("Kestrune Log m03d06h00.elg").find("\"06 Mar 26\",\" 0 00 00.100\",\" 0 00 00.000\""),
            std::string::npos);
}

TEST(PacketLogDelay, TimeBetweenTable) {
  struct {
    SYSTEMTIME now, before;
    int h, m, s, ms;
  } cases[] = {{Time(11, 0, 0, 150), Time(10, 59, 59, 900), 0, 0, 0, 250},
               {Time(0, 0, 0, 100), Time(23, 59, 59, 900), 0, 0, 0, 0},
               {Time(23, 59, 59, 999), Time(0, 0, 0, 0), 23, 59, 59, 999},
               {Time(12, 0, 0, 0), Time(12, 0, 0, 0), 0, 0, 0, 0}};
  for (const auto& c : cases) {
    const SYSTEMTIME d = TimeBetween(c.now, c.before);
    EXPECT_EQ(d.wHour, c.h);
    EXPECT_EQ(d.wMinute, c.m);
    EXPECT_EQ(d.wSecond, c.s);
    EXPECT_EQ(d.wMilliseconds, c.ms);
    EXPECT_EQ(d.wYear, 0);
  }
}

struct LineCase {
  const char* name;
  std::vector<BYTE> bytes;
  DWORD flags;
  int received;
  std::string columns;  // Message through XData, as written
};

class PacketLogLines : public ::testing::TestWithParam<LineCase> {};

std::vector<BYTE> V2(int n, BYTE opcode, std::vector<BYTE> body) {
  std::vector<BYTE> p(128, 0);
  p[0] = 0xAC;
  p[1] = static_cast<BYTE>(n);
  p[2] = opcode;
  p[3] = 214;
  p[5] = 1;
  p[6] = 207;
  p[8] = 3;
  for (size_t i = 0; i < body.size(); ++i) p[9 + i] = body[i];
  return p;
}

std::string Hex(const std::vector<BYTE>& bytes, size_t n) {
  std::string s;
  char piece[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(piece, sizeof piece, i + 1 < n ? "%02x," : "%02x", bytes[i]);
    s += piece;
  }
  return s;
}

TEST_P(PacketLogLines, WritesTheColumns) {
  const LineCase& c = GetParam();
  const std::string line = CPacketLog::FormatLine(Record(c.bytes, c.flags, Time(9, 8, 7, 6), c.received), "D");
  const std::string head = "\"05 Mar 26\",\" 9 08 07.006\",\"D\",";
  ASSERT_EQ(line.substr(0, head.size()), head);
  EXPECT_EQ(line.substr(head.size()), c.columns + "\r\n") << c.name;
}

const std::vector<BYTE> kFull31 = V2(31, 0x80, {});
const std::vector<BYTE> kLength40 = V2(40, 0x80, {});
const std::vector<BYTE> kFileRequest = V2(6, 0x90, {0, 0, 0, 0, 0, 0, 0, 0, 5, 'P', 'A', 'G', 'E', '1'});
const std::vector<BYTE> kTunnel = V2(8, 0xA3, {0, 0, 3, 0, 0, 0x01, 0xAB, 0xFF});
const std::vector<BYTE> kBlock = {0x6C, 'a', ' ', '9', '.', 'Z', 0x00, 0xE9};

INSTANTIATE_TEST_SUITE_P(
    DataAndXData, PacketLogLines,
    ::testing::Values(
        LineCase{"n=31 lists 128 bytes", kFull31, 1, 128,
                 "\":: Device reboot/request\",\"Kestrune Box 1\",\"Touch Panel Box 3 \",\"" +
                         Hex(kFull31, 128) + "\",\".\","},
        LineCase{"length byte 40 lists 12", kLength40, 0x0B, 128,
                 "\"Bad Length (Timeout)\",\"\",\"\",\"" + Hex(kLength40, 12) + "\",\"Dud message\","},
        LineCase{"v1 with 5 received", {0x5C, 207, 3, 2, 0, 0, 0, 0}, 0x0B, 5,
                 "\"Bad Length (Timeout)\",\"\",\"\",\"5c,cf,03,02,00\",\".\","},
        LineCase{"block data", kBlock, 1, 8, "\"Block Data\",\"\",\"\",\"6c,61,20,39,2e,5a,00,e9\",\"la_9_Z__\","},
        LineCase{"file name unquoted", kFileRequest, 1, 28,
                 "\":: File request \",\"Kestrune Box 1\",\"Touch Panel Box 3 \",\"" + Hex(kFileRequest, 28) +
                         "\",\"PAGE1\","},
        LineCase{"tunnelled parameters", kTunnel, 1, 36,
                 "\":: Data Tunneling\",\"Kestrune Box 1\",\"Touch Panel Box 3 \",\"" + Hex(kTunnel, 36) +
                         "\",\"01,ab,ff,\","},
        LineCase{"no bytes", {0x00}, 0x13, 0, "\"Bad Sync\",\"\",\"\",\"\",\".\","},
        LineCase{"bad checksum", {0x5C, 207, 3, 2, 0, 0, 0, 0}, 0x07, 8,
                 "\"Bad Checksum\",\"\",\"\",\"5c,cf,03,02,00,00,00,00\",\".\","},
        LineCase{"bad, no cause", {0x5C, 207, 3, 2, 0, 0, 0, 0}, 0x03, 8,
                 "\"Bad Packet\",\"\",\"\",\"5c,cf,03,02,00,00,00,00\",\".\","},
        LineCase{"count beyond the record", {0x5C, 207, 3, 2, 0, 0, 0, 0}, 0x01, 100000,
                 "\"Reboot device\",\"Touch Panel Box 3\",\"\",\"5c,cf,03,02,00,00,00,00\",\".\","}));

TEST_F(PacketLogTest, DisabledLogsNothing) {
  log.SetEnabled(false);
  log.Open();
  log.LogPacket(Record({0x1C, 1, 0, 5, 0, 0, 0, 0xDE}, kPacketReceived, Time(10, 59, 59, 900)));
  EXPECT_FALSE(CFile::Exists(dir.File("Kestrune Log m03d05h10.elg")));
}

TEST_F(PacketLogTest, AppendRewritesTheShortLastGroup) {
  // 7 + 7 + 3 bytes: "Hello World" is one full group and three characters.
  std::vector<BYTE> file;
  elg::Append(file, kHeader, "Hello World");
  ASSERT_EQ(file.size(), 7u + 7u + 3u);
  const CString path = dir.File("Kestrune Log m03d05h10.elg");
  TempDir::WriteBytes(path, file);
  log.Open();
  const std::vector<BYTE> after = TempDir::ReadBytes(path);
  EXPECT_EQ(0, std::memcmp(after.data(), file.data(), 14));
  EXPECT_NE(0, std::memcmp(after.data() + 14, file.data() + 14, 3));
  EXPECT_EQ(elg::ReadFile(path.GetString()), std::string("Hello World") + kHeaderLine);
  elg::Append(file, kHeader, kHeaderLine);
  EXPECT_EQ(after, file);
}

TEST_F(PacketLogTest, DamagedShortFileStartsAgain) {
  const CString path = dir.File("Kestrune Log m03d05h10.elg");
  TempDir::WriteBytes(path, {1, 2, 3});
  log.Open();
  std::vector<BYTE> expected;
  elg::Append(expected, kHeader, kHeaderLine);
  EXPECT_EQ(TempDir::ReadBytes(path), expected);
}

TEST_F(PacketLogTest, FolderWithoutSeparatorGetsOne) {
  CString folder = dir.Path();
  while (!folder.IsEmpty() && folder[folder.GetLength() - 1] == '/') folder.Truncate(folder.GetLength() - 1);
  log.SetPath(folder);
  log.Open();
  EXPECT_TRUE(CFile::Exists(dir.File("Kestrune Log m03d05h10.elg")));
  EXPECT_EQ(log.CurrentFilePath(), dir.File("Kestrune Log m03d05h10.elg"));
}

TEST_F(PacketLogTest, UnopenableFileKeepsThePreviousTime) {
  log.SetPath(dir.File("missing/folder"));
  log.LogPacket(Record({0x1C, 1, 0, 5, 0, 0, 0, 0xDE}, kPacketReceived, Time(10, 0, 0, 0)));
  log.SetPath(dir.Path());
  log.LogPacket(Record({0x1C, 1, 0, 5, 0, 0, 0, 0xDE}, kPacketReceived, Time(10, 0, 1, 0)));
  EXPECT_NE(FileText("Kestrune Log m03d05h10.elg").find("\"00 00 00.000\""), std::string::npos);
}

// Settings changed while the program runs: the folder is checked, nothing is written.
TEST_F(PacketLogTest, CheckingTheFolderWritesNothingAndNamesAFolderThatCannotTakeTheLog) {
  const CString path = dir.File("Kestrune Log m03d05h10.elg");
  EXPECT_TRUE(log.CheckFolder());
  EXPECT_FALSE(CFile::Exists(path));
  log.Open();
  const std::vector<BYTE> opened = TempDir::ReadBytes(path);
  EXPECT_TRUE(log.CheckFolder());
  EXPECT_EQ(TempDir::ReadBytes(path), opened);

  const CString notAFolder = dir.File("plain");
  TempDir::WriteBytes(notAFolder, {1});
  log.SetPath(notAFolder);
  EXPECT_FALSE(log.CheckFolder());
  EXPECT_EQ(log.OpenProblem(), "Packets cannot be logged to \"" + notAFolder + "\": it is not a folder.");
  log.SetEnabled(false);
  EXPECT_TRUE(log.CheckFolder());
  EXPECT_TRUE(log.OpenProblem().IsEmpty());
}

TEST_F(PacketLogTest, ConcurrentLoggersLoseNoLine) {
  log.Open();
  auto worker = [this](BYTE area) {
    for (int i = 0; i < 200; ++i)
      log.LogPacket(Record({0x1C, area, 0, 5, 0, 0, 0, 0}, kPacketReceived, Time(10, 30, 0, i)));
  };
  std::thread a(worker, 1), b(worker, 2);
  a.join();
  b.join();
  const std::string text = FileText("Kestrune Log m03d05h10.elg");
  size_t lines = 0, ones = 0;
  for (size_t p = text.find("\r\n\""); p != std::string::npos; p = text.find("\r\n\"", p + 1)) ++lines;
  for (size_t p = text.find("Area 1 Down"); p != std::string::npos; p = text.find("Area 1 Down", p + 1)) ++ones;
  EXPECT_EQ(lines, 400u);
  EXPECT_EQ(ones, 200u);
}

// What the receive path logs, written by the log's own thread, gives the
// files the same bytes as writing each line at once: across an hour's change,
// with a file that cannot be opened in between, and for every kind of record.
TEST_F(PacketLogTest, BackgroundWritingGivesTheSameFiles) {
  TempDir other;
  auto run = [&](CPacketLog& target, const CString& folder) {
    SetNow(2026, 3, 5, 10, 59, 59, 0);
    target.SetEnabled(true);
    target.SetPath(folder);
    target.SetHeaderSource([](BYTE h[7]) { std::memcpy(h, kHeader, 7); });
    target.Open();
    for (int i = 0; i < 300; ++i) {
      if (i == 150) SetNow(2026, 3, 5, 11, 0, 0, 5);
      if (i == 200) target.SetPath(CString(folder) + "/missing/folder");
      if (i == 203) target.SetPath(folder);
      const BYTE area = static_cast<BYTE>(i);
      std::vector<BYTE> v2(128, static_cast<BYTE>('a' + i % 26));
      v2[0] = 0xAC;
      v2[1] = 31;
      v2[2] = 0x93;
      const VarnetRawPacket records[] = {
          Record({0x1C, area, 0, 5, 0, 0, 0, 0}, kPacketReceived, Time(10, 59, 59, i)),
          Record({0x5C, 207, 3, 2, 0, 0, 0, 0x76}, kPacketReceived | kPacketBad | kPacketBadChecksum,
                 Time(10, 59, 59, i + 1)),
          Record(v2, kPacketReceived, Time(11, 0, 0, i % 1000)),
          Record({0x55}, kPacketReceived | kPacketBad | kPacketBadStart, Time(11, 0, 1, i % 1000), 1),
      };
      target.LogPacket(records[i % 4]);
    }
    target.Flush();
  };
  CPacketLog background;
  background.SetBackgroundWriting(true);
  run(log, dir.Path());
  run(background, other.Path());
  for (const char* name : {"Kestrune Log m03d05h10.elg", "Kestrune Log m03d05h11.elg"}) {
    const auto expected = TempDir::ReadBytes(dir.File(name));
    ASSERT_GT(expected.size(), 1000u) << name;
    EXPECT_EQ(TempDir::ReadBytes(other.File(name)), expected) << name;
  }
}

TEST_F(PacketLogTest, BackgroundWritingLosesNoLineOfConcurrentLoggersAndEndsWritten) {
  {
    CPacketLog background;
    background.SetEnabled(true);
    background.SetPath(dir.Path());
    background.SetBackgroundWriting(true);
    auto worker = [&](BYTE area) {
      for (int i = 0; i < 2000; ++i)
        background.LogPacket(Record({0x1C, area, 0, 5, 0, 0, 0, 0}, kPacketReceived, Time(10, 30, 0, i % 1000)));
    };
    std::thread a(worker, 1), b(worker, 2);
    a.join();
    b.join();
  }  // the log ends: what it held is written first
  const std::string text = FileText("Kestrune Log m03d05h10.elg");
  size_t lines = 0;
  for (size_t p = text.find(",\r\n"); p != std::string::npos; p = text.find(",\r\n", p + 1)) ++lines;
  EXPECT_EQ(lines, 4000u);
}

// The disk stops taking lines (the writer hangs in its first write) while
// packets keep coming: no more than the bound of records wait in memory, the
// rest are counted, and once the writer goes on the log holds every record
// that waited, in order, then one line saying how many were not logged, where
// they came; the next packet's delay counts from the last of them.
TEST_F(PacketLogTest, ABacklogPastItsBoundIsCountedAndTheLogSaysHowMany) {
  constexpr size_t kMissed = 700;
  const std::string path = dir.File("Kestrune Log m03d05h10.elg").GetString();
  auto record = [](size_t i) {
    return Record({0x1C, static_cast<BYTE>(i), static_cast<BYTE>(i >> 8), 5, 0, 0, 0, 0},
                  kPacketReceived, Time(10, static_cast<int>(i / 60000), static_cast<int>(i / 1000 % 60),
                                        static_cast<int>(i % 1000)));
  };
  std::promise<void> entered, release;
  std::shared_future<void> released = release.get_future().share();
  bool first = true;
  {
    CPacketLog background;
    background.SetEnabled(true);
    background.SetPath(dir.Path());
    background.SetHeaderSource([&](BYTE h[7]) {
      std::memcpy(h, kHeader, 7);
      if (!std::exchange(first, false)) return;
      entered.set_value();
      released.wait();
    });
    background.SetBackgroundWriting(true);
    background.LogPacket(record(0));
    entered.get_future().wait();  // the writer holds record 0 and waits for the disk
    const size_t total = 1 + CPacketLog::kBacklogLimit + kMissed;
    for (size_t i = 1; i < total; ++i) background.LogPacket(record(i));
    release.set_value();
    background.Flush();
    // The writer is free again: the next packet is queued and logged.
    background.LogPacket(record(total + 1000));
  }  // the log ends: what it held is written first
  const std::string text = elg::ReadFile(path);
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  const size_t kept = 1 + CPacketLog::kBacklogLimit;
  ASSERT_EQ(lines.size(), kept + 2);
  // Every record that waited is there, in order.
  for (size_t i = 0; i < kept; ++i) {
    char data[32];
    std::snprintf(data, sizeof data, "\"1c,%02x,%02x,05,", static_cast<unsigned>(i & 0xFF),
                  static_cast<unsigned>((i >> 8) & 0xFF));
    ASSERT_NE(lines[i].find(data), std::string::npos) << i << ": " << lines[i];
  }
  // The last one missed came at 10:00:17.084 (record 17084).
  const size_t last = kept + kMissed - 1;
  ASSERT_EQ(last, 17084u);
  EXPECT_EQ(lines[kept], "\"05 Mar 26\",\"10 00 17.084\",\"\",\"700 packets not logged: they came faster than they could be kept\","
                         "\"\",\"\",\"\",\".\",");
  // Record 18085, 1.001 s after the last one missed.
  EXPECT_EQ(lines[kept + 1].substr(0, 42), "\"05 Mar 26\",\"10 00 18.085\",\" 0 00 01.001\",");
}

}  // namespace

namespace {

// The size limit of the files this process writes, as a full disk shows it:
// a write past it fails (EFBIG, with its signal ignored) after writing what
// fits. Restored when the scope ends.
class FileSizeLimit {
 public:
  FileSizeLimit() {
    getrlimit(RLIMIT_FSIZE, &m_saved);
    m_handler = std::signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_saved);
    std::signal(SIGXFSZ, m_handler);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  void Set(rlim_t bytes) {
    rlimit limit = m_saved;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  void Lift() { setrlimit(RLIMIT_FSIZE, &m_saved); }

 private:
  rlimit m_saved{};
  void (*m_handler)(int) = SIG_DFL;
};

// Every line of a log's text after its header line: eight quoted fields and CR LF.
bool OnlyWholeLines(const std::string& text, size_t* lines) {
  if (text.rfind(kHeaderLine, 0) != 0) return false;
  const std::regex line("(\"[^\"\\r\\n]*\",){8}\r\n");
  size_t at = std::strlen(kHeaderLine);
  *lines = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos || !std::regex_match(text.substr(at, end + 2 - at), line)) return false;
    at = end + 2;
    ++*lines;
  }
  return true;
}

}  // namespace

// The log's folder fills up while packets come, with the log writing them at
// once and from its own thread: the file keeps only whole lines, the user is
// told once with the folder and the cause, and logging takes up again when
// there is room, to be told again only when it fails again.
TEST_F(PacketLogTest, AFullDiskIsToldOnceAndLeavesOnlyWholeLines) {
  for (const bool background : {false, true}) {
    SCOPED_TRACE(background ? "background" : "at once");
    const CString path = dir.File("Kestrune Log m03d05h10.elg");
    CFile::Remove(path);
    log.SetBackgroundWriting(background);
    ASSERT_TRUE(log.Open());
    auto logSome = [&](int count) {
      for (int i = 0; i < count; ++i)
        log.LogPacket(Record({0x1C, 1, 0, 5, 0, 0, 0, 0xDE}, kPacketReceived, Time(10, 0, 1, i)));
      log.Flush();
    };
    FileSizeLimit limit;
    limit.Set(TempDir::ReadBytes(path).size() + 200);  // two lines and a bit
    logSome(6);
    const CString told = log.TakeWriteProblem();
    CString folder = dir.Path();
    while (folder.GetLength() > 1 && folder[folder.GetLength() - 1] == '/') folder.Truncate(folder.GetLength() - 1);
    EXPECT_NE(told.Find("\"" + folder + "\""), -1) << told.GetString();
    EXPECT_NE(told.Find(std::strerror(EFBIG)), -1) << told.GetString();
    size_t lines = 0;
    EXPECT_TRUE(OnlyWholeLines(elg::ReadFile(path.GetString()), &lines)) << elg::ReadFile(path.GetString());
    // Written at once, the two lines that fit; from the log's thread, lines gathered into one write go
    // together or not at all.
    if (!background) { EXPECT_EQ(lines, 2u); }
    EXPECT_LE(lines, 2u);
    logSome(3);
    EXPECT_TRUE(log.TakeWriteProblem().IsEmpty()) << "told once";
    // While the file is full, what still fits is written, whole: from the log's thread that depends on how
    // the lines were gathered, so the lines are counted again.
    EXPECT_TRUE(OnlyWholeLines(elg::ReadFile(path.GetString()), &lines));
    EXPECT_LE(lines, 2u);
    const size_t kept = lines;
    // Room again: the lines come again, whole.
    limit.Lift();
    logSome(8);
    EXPECT_TRUE(log.TakeWriteProblem().IsEmpty());
    EXPECT_TRUE(OnlyWholeLines(elg::ReadFile(path.GetString()), &lines));
    EXPECT_EQ(lines, kept + 8);
    // Full again: told again, once.
    limit.Set(TempDir::ReadBytes(path).size() + 10);
    logSome(3);
    EXPECT_FALSE(log.TakeWriteProblem().IsEmpty());
    logSome(1);
    EXPECT_TRUE(log.TakeWriteProblem().IsEmpty());
    EXPECT_TRUE(OnlyWholeLines(elg::ReadFile(path.GetString()), &lines));
    EXPECT_EQ(lines, kept + 8);
  }
  log.SetBackgroundWriting(false);
}
