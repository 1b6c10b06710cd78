// Opening the DMX scene editor on a panel with 6,000 scenes against one with
// 10: the scenes loaded, the sheet and its list up, and then the Channel
// Select page with its 512 rows shown. The list shows only the rows on
// screen, so both should cost about the same. Prints the ratios as rows of
// the benchmark table; processor time of this thread, since the machine may
// be busy with other work.
//   dmx_scene_editor_bench [--quick]
#include <time.h>

#include <cstdio>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "panelcontent/dmx/DMXIndexData.h"
#include "panelcontent/dmx/ui/TPDMXScnSh.h"
#include "panelcontent/names/ProjectFiles.h"
#include "platform/controls/Controls.h"
#include "platform/framework/Dialog.h"
#include "platform/qt/QtHost.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"
#include "project/OptKRN.h"

namespace {

constexpr int kCode = 207;

double ThreadMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void PutScenes(int box, int count) {
  CTPDMXIndexData::CreateSceneIndex(kCode, box);
  CTPDMXIndexData data;
  data.Load(kCode, box);
  for (int n = 1; n <= count; ++n) {
    auto* scene = new CTPDMXScene;
    scene->SetNumber(n);
    scene->SetArea(1 + n % 7);
    scene->SetPreset(n);
    scene->SetName(CString::Formatted("Scene %d", n));
    for (int c = 1; c <= 8; ++c) scene->SetLevel(c + n % 400, (n * c) % 256);
    data.AddScene(scene);
  }
  data.WriteSceneIndex();
}

// One opening of the editor, closed as soon as it is up; the Channel Select
// page is shown first when channels is set.
double OpenOnce(int box, bool channels) {
  COptKRN::SetDMXLastSceneTab(channels ? 2 : 0);
  SetModalIdleHook([](CWnd* w) {
    SetModalIdleHook(nullptr);
    w->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
  });
  const double start = ThreadMs();
  CTPDMXSceneSet set;
  set.EditScenes(kCode, box, nullptr);
  return ThreadMs() - start;
}

// The scenes read from the project alone, without any window.
double LoadOnce(int box) {
  const double start = ThreadMs();
  CTPDMXIndexData data;
  data.Load(kCode, box);
  return ThreadMs() - start;
}

double Median(int box, bool channels, int runs) {
  std::vector<double> times;
  times.reserve(static_cast<size_t>(runs));
  for (int i = 0; i < runs; ++i) times.push_back(OpenOnce(box, channels));
  return bench::Median(times);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const bool quick = bench::HasFlag(argc, argv, "--quick");
  int one = 1;
  if (!StartQtHost(one, argv)) return 1;
  RegisterStandardControls();
  char folder[] = "/tmp/dmx-bench-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  RegSetStoreFolder(folder);
  CProfile profile;
  profile.SetRegistryKey("Orvelion");
  profile.SetProfileName("Kestrune");
  AfxSetProfile(&profile);
  {
    CMemoryProjectFiles project;
    project.AddDevice(kCode, 1);
    project.AddDevice(kCode, 2);
    CProjectFilesScope scope(&project);
    PutScenes(1, 10);
    PutScenes(2, quick ? 100 : 6000);
    const int runs = quick ? 1 : 9;
    OpenOnce(1, false);  // the first opening pays for fonts and resources
    std::vector<double> small;
    std::vector<double> large;
    for (int i = 0; i < runs; ++i) {
      small.push_back(LoadOnce(1));
      large.push_back(LoadOnce(2));
    }
    bench::TableRow("scene files read (no window), 6,000 / 10 scenes", bench::Median(large), bench::Median(small), "ms",
                    "-");
    for (bool channels : {false, true}) {
      const double small = Median(1, channels, runs);
      const double large = Median(2, channels, runs);
      bench::TableRow(channels ? "scene editor open on Channel Select (512 rows), 6,000 / 10 scenes"
                               : "scene editor open, 6,000 / 10 scenes",
                      large, small, "ms", "<= 2.0");
    }
  }
  AfxSetProfile(nullptr);
  RegSetStoreFolder(nullptr);
  StopQtHost();
  return 0;
}
