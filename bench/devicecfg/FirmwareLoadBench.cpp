// Loading a firmware S-record file into a download image, beside srec_cat
// converting the same file to binary. The ratio loader / srec_cat is printed
// at the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "devicecfg/UpdateFW.h"

namespace {

struct Fixture {
  std::string folder;
  std::map<long, std::string> files;  // by range argument

  Fixture() {
    char tmpl[] = "/tmp/devicecfg-bench-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    folder = tmpl;
  }
  ~Fixture() { std::system(("rm -rf " + folder).c_str()); }

  // An S2 file whose text is about fileBytes long, made by srec_cat.
  const std::string& File(long fileBytes) {
    auto it = files.find(fileBytes);
    if (it != files.end()) return it->second;
    // 32 data bytes per 77-character line.
    const size_t dataBytes = static_cast<size_t>(fileBytes) * 32 / 77;
    std::vector<char> blob(dataBytes);
    unsigned state = 1;
    for (char& b : blob) {
      state = state * 1103515245u + 12345u;
      b = static_cast<char>(state >> 16);
    }
    const std::string bin = folder + "/fw" + std::to_string(fileBytes) + ".bin";
    const std::string srec = folder + "/fw" + std::to_string(fileBytes) + ".s28";
    std::ofstream(bin, std::ios::binary).write(blob.data(), static_cast<std::streamsize>(blob.size()));
    if (std::system(
            ("srec_cat " + bin + " -binary -o " + srec + " -motorola -address-length=3 -obs=32").c_str()) !=
        0) {
      std::fprintf(stderr, "srec_cat is needed for this benchmark\n");
      std::abort();
    }
    return files[fileBytes] = srec;
  }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

std::map<long, double> g_loaderSeconds;
std::map<long, double> g_srecCatSeconds;

void BM_LoadSRecord(benchmark::State& state) {
  const std::string& file = Shared().File(state.range(0));
  CUpdateFW loader;
  loader.SetTarget(207, 1);
  unsigned length = 0;
  for (auto _ : state) {
    BYTE* image = nullptr;
    length = loader.ReadSRecord(file.c_str(), &image);
    benchmark::DoNotOptimize(image);
    delete[] image;
  }
  if (length == 0) state.SkipWithError("the file was refused");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
  state.counters["image_bytes"] = length;
}

void BM_SrecCatToBinary(benchmark::State& state) {
  const std::string& file = Shared().File(state.range(0));
  const std::string out = Shared().folder + "/out.bin";
  const std::string command = "srec_cat " + file + " -motorola -o " + out + " -binary";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("srec_cat failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// Collects the mean time per iteration of each run for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const double seconds = run.GetAdjustedRealTime() / 1e9 *
                             (run.time_unit == benchmark::kMillisecond   ? 1e6
                              : run.time_unit == benchmark::kMicrosecond ? 1e3
                                                                         : 1);
      const std::string name = run.benchmark_name();
      const long arg = std::stol(name.substr(name.find('/') + 1));
      if (name.rfind("BM_LoadSRecord", 0) == 0) g_loaderSeconds[arg] = seconds;
      if (name.rfind("BM_SrecCatToBinary", 0) == 0) g_srecCatSeconds[arg] = seconds;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

BENCHMARK(BM_LoadSRecord)->Arg(512 * 1024)->Arg(1300 * 1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SrecCatToBinary)->Arg(512 * 1024)->Arg(1300 * 1024)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const auto& [arg, loader] : g_loaderSeconds) {
    auto it = g_srecCatSeconds.find(arg);
    if (it == g_srecCatSeconds.end()) continue;
    std::printf("S-record file of %ld KB: loader %.2f ms, srec_cat %.2f ms, loader/srec_cat = %.3f\n",
                arg / 1024, loader * 1e3, it->second * 1e3, loader / it->second);
  }
  benchmark::Shutdown();
  return 0;
}
