// Reading and writing the most scenes an index can hold (6551), against
// copying the same number of bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "panelcontent/dmx/DMXIndexData.h"
#include "panelcontent/names/ProjectFiles.h"

namespace {

// Each benchmark fills an index with 6551 scenes in an in-memory project that is current for the
// length of the function. The write benchmark times WriteSceneIndex on one filled index, the read
// benchmark loads a fresh index from files written before its loop, and the copy benchmark moves a
// buffer of the same total size. NewProject comes before Load, so that the device already has its
// index file. The benchmark argument is the number of channels per scene, 24 or 512.
constexpr int kCode = 207;
constexpr int kBox = 1;
constexpr int kScenes = 6551;

// channels: how many channels each scene holds.
void Fill(CTPDMXIndexData& index, int channels) {
  for (int n = 1; n <= kScenes; ++n) {
    auto* scene = new CTPDMXScene;
    scene->SetNumber(n);
    scene->SetArea(1 + n % 16);
    scene->SetPreset(n);
    scene->SetName(CString::Formatted("Scene %d", n));
    // Channels stay within 1 to 512, and since 7 and 512 share no factor, up to 512 values of c
    // give different channels. For n = 1, c = 73 the sum is 512, which wraps to channel 1 with
    // level 74.
    for (int c = 0; c < channels; ++c) scene->SetLevel(1 + (c * 7 + n) % 512, (c + n) & 0xFF);
    index.AddScene(scene);
  }
}

void NewProject(CMemoryProjectFiles& project) {
  static const BYTE kIndex[20] = {0x00, 0x42, 0x00, 0x01, 'S', 'C', 'N', 'I', 'D', 'X'};
  auto* file = new CFFile;
  file->SetDevice(kCode, kBox);
  file->SetName("SCENE001SCI_");
  file->SetData(kIndex, sizeof kIndex);
  project.AddFile(file, false);
}

// Adds up every file the project returns for the device, so call it after WriteSceneIndex to count
// the scenes.
size_t SceneBytes(CMemoryProjectFiles& project) {
  size_t total = 0;
  CFFiles* files = project.GetDeviceFiles(kCode, kBox);
  for (INT_PTR i = 0; i < files->GetSize(); ++i) total += files->GetFile(i)->GetDataLength();
  return total;
}

void BM_WriteScenes(benchmark::State& state) {
  CMemoryProjectFiles project;
  CProjectFilesScope scope(&project);
  NewProject(project);
  CTPDMXIndexData index;
  index.Load(kCode, kBox);
  Fill(index, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (!index.WriteSceneIndex()) state.SkipWithError("rewrite refused");
  }
  state.counters["bytes"] = static_cast<double>(SceneBytes(project));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * SceneBytes(project)));
}

void BM_ReadScenes(benchmark::State& state) {
  CMemoryProjectFiles project;
  CProjectFilesScope scope(&project);
  NewProject(project);
  {
    // The inner block destroys the filled index before timing starts, leaving the project's files
    // as the source.
    CTPDMXIndexData index;
    index.Load(kCode, kBox);
    Fill(index, static_cast<int>(state.range(0)));
    index.WriteSceneIndex();
  }
  for (auto _ : state) {
    // Constructing and destroying the index are inside the timed loop too.
    CTPDMXIndexData index;
    index.Load(kCode, kBox);
    if (index.GetSceneCount() != kScenes) state.SkipWithError("scenes lost");
    benchmark::DoNotOptimize(index.GetSceneAt(0));
  }
  state.counters["bytes"] = static_cast<double>(SceneBytes(project));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * SceneBytes(project)));
}

// The floor: copying the bytes of all scene files once.
void BM_CopyBytes(benchmark::State& state) {
  CMemoryProjectFiles project;
  CProjectFilesScope scope(&project);
  NewProject(project);
  {
    CTPDMXIndexData index;
    index.Load(kCode, kBox);
    Fill(index, static_cast<int>(state.range(0)));
    index.WriteSceneIndex();
  }
  size_t total = SceneBytes(project);
  std::vector<BYTE> from(total, 0x5A);
  std::vector<BYTE> to(total);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), total);
    benchmark::ClobberMemory();
  }
  state.counters["bytes"] = static_cast<double>(total);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total));
}

}  // namespace

BENCHMARK(BM_WriteScenes)->Arg(24)->Arg(512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadScenes)->Arg(24)->Arg(512)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyBytes)->Arg(24)->Arg(512)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
