// Packet log throughput: scrambled lines against the same bytes appended
// plainly, and a paced run of 10 000 packets a second on the receive path.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/PacketLogText.h"
#include "comm/PacketLog.h"
#include "platform/base/File.h"

namespace {

// Wipes the folder before creating it, so files left by an earlier run can't add to the lines
// counted or the file appended to. A second call with the same name deletes what the first one
// produced.
std::string MakeFolder(const char* name) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder.string();
}

std::vector<VarnetRawPacket> SamplePackets() {
  std::vector<VarnetRawPacket> packets;
  const BYTE fileRequest[28] = {0xAC, 6,   0x90, 214, 0, 1, 207, 0, 3, 0, 0, 0, 0, 0,
                                0,    0,   0,    5,   'P', 'A', 'G', 'E', '1', 0, 0, 0, 0, 0};
  const BYTE signOn[8] = {0x5C, 207, 3, 0, 1, 0x23, 0x81, 0};
  const BYTE area[8] = {0x1C, 1, 0x32, 0, 0, 0, 0, 0};
  // Each pair holds a pointer and an int, since the arrays decay; the length has to be given
  // beside the bytes because the pointer no longer carries it.
  for (const auto& [bytes, length] : {std::pair{fileRequest, 28}, std::pair{signOn, 8}, std::pair{area, 8}}) {
    VarnetRawPacket record;
    SetFromBytes(&record, bytes, length);
    record.flags = kPacketReceived;
    packets.push_back(record);
  }
  return packets;
}

void BM_LogPacketScrambled(benchmark::State& state) {
  CPacketLog log;
  log.SetPath(MakeFolder("kestrune-bench-scrambled").c_str());
  log.SetEnabled(true);
  const auto packets = SamplePackets();
  size_t i = 0;
  // Cycles through the samples in order 0, 1, 2, 0 and so on, so the reported time is an average
  // over the short and long packets.
  for (auto _ : state) log.LogPacket(packets[i++ % packets.size()]);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogPacketScrambled)->Unit(benchmark::kMicrosecond);

// The same line text, opened, appended and closed per packet, unscrambled.
void BM_LogPacketPlain(benchmark::State& state) {
  const std::string path = MakeFolder("kestrune-bench-plain") + "/plain.log";
  const auto packets = SamplePackets();
  size_t i = 0;
  for (auto _ : state) {
    // Formatting happens inside the timed loop and counts towards the result. The second argument
    // is fixed text, so lines differ only by packet.
    const std::string line = CPacketLog::FormatLine(packets[i++ % packets.size()], " 0 00 00.001");
    CFile file;
    // modeNoTruncate keeps the existing lines when modeCreate finds the file already there;
    // without it every pass would start from an empty file.
    file.Open(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite);
    file.SeekToEnd();
    file.Write(line.data(), static_cast<UINT>(line.size()));
    file.Abort();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogPacketPlain)->Unit(benchmark::kMicrosecond);

// Lines in a log file, counted through the format's own unpacking.
size_t CountLines(const std::string& path) {
  const std::string text = bench::DecodeLog(path);
  size_t lines = 0;
  // Counts terminators, not text: an empty log gives 0, and a last line without its ",\r\n" is
  // left out.
  for (size_t at = text.find(",\r\n"); at != std::string::npos; at = text.find(",\r\n", at + 1)) ++lines;
  return lines;
}

// 10 000 packets delivered at 100 us intervals for one second; reports the
// slowest call and the lines missing from the file.
void BM_PacedTenThousandPerSecond(benchmark::State& state) {
  const auto packets = SamplePackets();
  for (auto _ : state) {
    const std::string folder = MakeFolder("kestrune-bench-paced");
    CPacketLog log;
    log.SetPath(folder.c_str());
    log.SetEnabled(true);
    const auto start = std::chrono::steady_clock::now();
    double slowest = 0;
    for (int i = 0; i < 10000; ++i) {
      // Deadlines are absolute: packet 9999 is due 999,900 us after start. A slow call therefore
      // doesn't push back later packets; overdue ones go out at once until the schedule is caught
      // up.
      std::this_thread::sleep_until(start + std::chrono::microseconds(100 * i));
      const auto before = std::chrono::steady_clock::now();
      log.LogPacket(packets[static_cast<size_t>(i) % packets.size()]);
      // Only the LogPacket call is timed, so a late wake-up from the sleep doesn't count as a slow
      // call.
      slowest = std::max(slowest, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - before).count());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    size_t lines = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) lines += CountLines(entry.path().string());
    // Subtracts as signed values: 9,998 lines give 2, and a surplus would show as a negative
    // number instead of wrapping round.
    state.counters["lost"] = static_cast<double>(10000 - static_cast<long>(lines));
    state.counters["slowest_us"] = slowest;
    state.counters["elapsed_s"] = seconds;
  }
}
// One iteration is fixed because a pass lasts about a second and each pass overwrites the
// counters.
BENCHMARK(BM_PacedTenThousandPerSecond)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
