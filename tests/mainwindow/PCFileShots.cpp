// The dialogs of files to and from the PC, as the program shows them: the
// open-file dialog for panel files and for firmware, the question before a
// Windows bitmap is converted, the save-file dialog and the "Export File"
// dialog. Each is written as a PNG file into the folder named on the
// command line. With --interactive the program instead exports a DMX scene
// file and waits for a person (or xdotool) to choose "Text" and save it; it
// prints where the controls are so the test can click them.
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "mainwindow/pcfile/PCFile.h"
#include "mainwindow/pcfile/PCFileExport.h"
#include "panelcontent/dmx/DMXIndexData.h"
#include "panelcontent/names/ProjectFiles.h"
#include "platform/base/File.h"
#include "platform/controls/Controls.h"
#include "platform/framework/MessageBoxDialog.h"
#include "platform/framework/StandardDialogs.h"
#include "platform/gdi/Surface.h"
#include "platform/qt/QtHost.h"
#include "platform/registry/Profile.h"
#include "platform/registry/Registry.h"

namespace {

constexpr int kCode = 207;
constexpr int kBox = 3;

std::string g_out;
int g_failures = 0;

void Settle() {
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
    if (m.message != WM_QUIT) DispatchMessage(&m);
}

void Shot(HWND hwnd, const char* name) {
  Settle();
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
  const std::string path = g_out + "/" + name;
  if (!SaveWindowPng(hwnd, path.c_str())) {
    std::fprintf(stderr, "could not write %s\n", path.c_str());
    ++g_failures;
  } else {
    std::printf("%s\n", path.c_str());
  }
}

void Touch(const std::string& path, const std::vector<BYTE>& bytes = {}) {
  CFile f;
  if (f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite)) {
    if (!bytes.empty()) f.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    f.Close();
  }
}

// A scene data file of the device, written through the scene index as the editor does.
bool MakeSceneFile(CPCFile* file) {
  if (!CTPDMXIndexData::CreateSceneIndex(kCode, kBox)) return false;
  CTPDMXIndexData index;
  if (!index.Load(kCode, kBox)) return false;
  for (int n = 1; n <= 3; ++n) {
    auto* scene = new CTPDMXScene;
    scene->SetNumber(n);
    scene->SetArea(1);
    scene->SetPreset(n);
    scene->SetName(n == 1 ? "House lights" : n == 2 ? "Stage wash" : "Blackout");
    for (int c = 1; c <= 6 * n; ++c) scene->SetLevel(c, (c * 40) % 256);
    if (!index.AddScene(scene)) return false;
  }
  if (!index.WriteSceneIndex()) return false;
  CFFile* data = FindProjectFile(kCode, kBox, "SCENE001SCN_");
  return data && file->CopyFrom(data, true);
}

void PrintCentre(const char* what, HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  std::printf("%s %ld %ld\n", what, static_cast<long>((r.left + r.right) / 2), static_cast<long>((r.top + r.bottom) / 2));
  std::fflush(stdout);
}

int Interactive(const std::string& folder) {
  CPCFile file;
  file.SetDevice(kCode, kBox);
  if (!MakeSceneFile(&file)) return 1;
  file.SetFolder(folder.c_str(), static_cast<int>(folder.size()));
  file.m_bAskExportFormat = 1;
  // Tells the driving script where to click, once for each window that waits for input.
  HWND told = nullptr;
  SetModalIdleHook([&told](CWnd* w) {
    if (w->m_hWnd == told) return;
    told = w->m_hWnd;
    const CString caption = GetWindowTextString(w->m_hWnd);
    if (caption == "Export File") {
      PrintCentre("text", ::GetDlgItem(w->m_hWnd, IDC_EXPORT_TEXT));
      PrintCentre("ok", ::GetDlgItem(w->m_hWnd, IDOK));
    } else {
      PrintCentre("save", ::GetDlgItem(w->m_hWnd, IDOK));
    }
  });
  file.Export();
  SetModalIdleHook(nullptr);
  std::printf("done\n");
  return 0;
}

int Pictures(const std::string& files) {
  for (const char* name : {"logo.bmp", "LOGO____BMP_", "PAGE0001PAG_", "notes.txt", "6x13.fnt", "remote.ccf",
                           "panel.s19", "panel.hex"})
    Touch(files + "/" + name, {0x42, 0x4D});
  MakeDirectories((files + "/archive").c_str());

  std::function<void(CWnd*)> next;
  SetModalIdleHook([&](CWnd* w) {
    auto step = std::move(next);
    next = nullptr;
    if (step)
      step(w);
    else
      w->SendMessage(WM_CLOSE);
  });

  // Loading a Windows bitmap: the open-file dialog, then the conversion question.
  CPCFile load;
  load.SetDevice(kCode, kBox);
  load.SetFolder(files.c_str(), static_cast<int>(files.size()));
  load.SetLoadExt("bmp");
  next = [&next](CWnd* d) {
    Shot(d->m_hWnd, "pcfile-open-panel.png");
    ::SetWindowText(::GetDlgItem(d->m_hWnd, IDC_FILE_NAME), "logo.bmp");
    next = [](CWnd* box) {
      Shot(box->m_hWnd, "pcfile-bitmap-unsuitable.png");
      box->SendMessage(WM_COMMAND, IDNO, 0);
    };
    d->SendMessage(WM_COMMAND, IDOK, 0);
  };
  load.LoadFromDisk();

  // Loading a damaged page: the refusal names the file and what is wrong.
  CPCFile page;
  page.SetDevice(kCode, kBox);
  page.SetFolder(files.c_str(), static_cast<int>(files.size()));
  page.SetLoadExt("pag_");
  next = [&next](CWnd* d) {
    ::SetWindowText(::GetDlgItem(d->m_hWnd, IDC_FILE_NAME), "PAGE0001PAG_");
    next = [](CWnd* box) {
      Shot(box->m_hWnd, "pcfile-damaged-page.png");
      box->SendMessage(WM_COMMAND, IDOK, 0);
    };
    d->SendMessage(WM_COMMAND, IDOK, 0);
  };
  if (page.LoadFromDisk()) ++g_failures;

  CPCFile firmware;
  firmware.SetDevice(kCode, kBox);
  firmware.SetFileKind(kPCFileFirmware);
  firmware.SetFolder(files.c_str(), static_cast<int>(files.size()));
  firmware.SetLoadExt("s19");
  next = [](CWnd* d) {
    Shot(d->m_hWnd, "pcfile-open-firmware.png");
    d->SendMessage(WM_COMMAND, IDCANCEL, 0);
  };
  firmware.LoadFromDisk();

  // Exporting a panel bitmap: the conversion question, then the save-file dialog.
  CPCFile bitmap;
  bitmap.SetDevice(kCode, kBox);
  bitmap.SetName("LOGO____BMP_");
  const BYTE panel[] = {0, 16, 0, 2, 0, 1, 0, 4, 0xF0, 0x0F, 0x0F, 0xF0};
  bitmap.SetData(panel, sizeof panel);
  bitmap.SetFolder(files.c_str(), static_cast<int>(files.size()));
  next = [&next](CWnd* box) {
    Shot(box->m_hWnd, "pcfile-convert-question.png");
    next = [](CWnd* d) {
      Shot(d->m_hWnd, "pcfile-save-bitmap.png");
      d->SendMessage(WM_COMMAND, IDCANCEL, 0);
    };
    box->SendMessage(WM_COMMAND, IDYES, 0);
  };
  bitmap.Export();

  // Exporting DMX scene data: the format dialog.
  CPCFile scenes;
  scenes.SetDevice(kCode, kBox);
  if (!MakeSceneFile(&scenes)) ++g_failures;
  scenes.m_bAskExportFormat = 1;
  next = [](CWnd* d) {
    Shot(d->m_hWnd, "pcfile-export-format.png");
    d->SendMessage(WM_COMMAND, IDCANCEL, 0);
  };
  scenes.Export();
  SetModalIdleHook(nullptr);
  return g_failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool interactive = argc >= 3 && std::strcmp(argv[1], "--interactive") == 0;
  if (argc < 2 || (std::strcmp(argv[1], "--interactive") == 0 && !interactive)) {
    std::fprintf(stderr, "usage: %s [--interactive] folder\n", argv[0]);
    return 2;
  }
  g_out = interactive ? argv[2] : argv[1];
  int one = 1;
  if (!StartQtHost(one, argv)) return 1;
  RegisterStandardControls();
  RegSetStoreFolder(g_out.c_str());
  CProfile profile;
  profile.SetRegistryKey("Orvelion");
  profile.SetProfileName("Kestrune");
  AfxSetProfile(&profile);
  InstallDialogMessageBoxes();
  InstallStandardCommonDialogs();
  SetMessageBoxAppName("Kestrune");
  RegisterPCFileResources();
  int code = 0;
  {
    CMemoryProjectFiles project;
    project.AddDevice(kCode, kBox);
    CProjectFilesScope scope(&project);
    if (interactive) {
      code = Interactive(g_out);
    } else {
      // Both runs list the same files, so their pictures agree.
      std::string files = g_out + "/../files";
      MakeDirectories(files.c_str());
      char resolved[4096];
      if (::realpath(files.c_str(), resolved)) files = resolved;
      code = Pictures(files);
    }
  }
  AfxSetProfile(nullptr);
  StopQtHost();
  return code;
}
