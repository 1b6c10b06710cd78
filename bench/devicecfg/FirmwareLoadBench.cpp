// Loading a firmware S-record file into a download image against srec_cat
// converting the same file to binary, both as whole processes started the
// same way (fork and exec, no shell) and timed to their end. The ratio is
// loader / srec_cat, from the medians of paired runs.
//
//   devicecfg_bench [--runs N] [--quick]
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"

namespace {

namespace fs = std::filesystem;

// An S2 file whose text is about fileBytes long, made by srec_cat.
std::string MakeFile(const fs::path& folder, long fileBytes) {
  // 32 data bytes per 77-character line.
  const size_t dataBytes = static_cast<size_t>(fileBytes) * 32 / 77;
  std::vector<char> blob(dataBytes);
  unsigned state = 1;
  for (char& b : blob) {
    state = state * 1103515245u + 12345u;
    b = static_cast<char>(state >> 16);
  }
  const std::string bin = (folder / ("fw" + std::to_string(fileBytes) + ".bin")).string();
  const std::string srec = (folder / ("fw" + std::to_string(fileBytes) + ".s28")).string();
  std::ofstream(bin, std::ios::binary).write(blob.data(), static_cast<std::streamsize>(blob.size()));
  if (bench::TimeProcess({SREC_CAT, bin, "-binary", "-o", srec, "-motorola", "-address-length=3", "-obs=32"}) < 0)
    return {};
  return srec;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = bench::HasFlag(argc, argv, "--quick") ? 1 : 15;
  if (const char* v = bench::FlagValue(argc, argv, "--runs")) runs = std::max(1, std::atoi(v));
  const fs::path folder = fs::temp_directory_path() / ("kestrune-fw-bench-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  bool failed = false;
  // The larger file holds about the largest image a device takes (131071
  // bytes); the loader refuses more data as soon as it sees it.
  for (long size : {128L * 1024, 300L * 1024}) {
    const std::string file = MakeFile(folder, size);
    if (file.empty()) {
      std::fprintf(stderr, "srec_cat (%s) is needed for this benchmark\n", SREC_CAT);
      failed = true;
      break;
    }
    const std::string out = (folder / "out.bin").string();
    std::vector<double> loader, srecCat, ratio;
    for (int i = 0; i < runs; ++i) {
      const double l = bench::TimeProcess({SRECORD_LOAD, file, out});
      const double s = bench::TimeProcess({SREC_CAT, file, "-motorola", "-o", out, "-binary"});
      if (l < 0 || s < 0) {
        failed = true;
        continue;
      }
      loader.push_back(l * 1e3);
      srecCat.push_back(s * 1e3);
      ratio.push_back(l / s);
    }
    if (loader.empty()) continue;
    std::printf("S-record file of %ld KB: loader %.2f ms, srec_cat %.2f ms, median pair ratio %.3f (%zu runs)\n",
                size / 1024, bench::Median(loader), bench::Median(srecCat), bench::Median(ratio), loader.size());
    bench::TableRow("firmware load " + std::to_string(size / 1024) + " KB: loader / srec_cat (processes)",
                    bench::Median(loader), bench::Median(srecCat), "ms", "<= 1");
  }
  fs::remove_all(folder);
  return failed ? 1 : 0;
}
