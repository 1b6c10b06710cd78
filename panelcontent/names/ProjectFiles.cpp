/*
 * Holds the pointer to the open project, finds a device's flash files through it, and keeps a
 * project's files in memory per device code and box. The pointer is swapped atomically but not
 * owned, so an installed project has to outlive its use here. FindProjectFile goes from project to
 * device list to file, and a gap at any of these steps gives null.
 */
#include "panelcontent/names/ProjectFiles.h"

#include <atomic>

namespace {
std::atomic<IProjectFiles*> g_project{nullptr};
}  // namespace

IProjectFiles* GetProjectFiles() { return g_project.load(); }

IProjectFiles* SetProjectFiles(IProjectFiles* files) { return g_project.exchange(files); }

int ProjectFileCount(const CFFiles* files) { return files ? static_cast<int>(files->GetSize()) : 0; }

CFFile* ProjectFileAt(const CFFiles* files, int index) { return files ? files->GetFile(index) : nullptr; }

CFFile* FindProjectFile(int deviceCode, int box, const char* name) {
  IProjectFiles* project = GetProjectFiles();
  CFFiles* files = project ? project->GetDeviceFiles(deviceCode, box) : nullptr;
  int index = -1;
  if (!files || !name || !files->FindByName(name, &index)) return nullptr;
  return files->GetFile(index);
}

CMemoryProjectFiles::~CMemoryProjectFiles() = default;

CFFiles* CMemoryProjectFiles::GetDeviceFiles(int deviceCode, int box) {
  auto found = m_devices.find({deviceCode, box});
  return found == m_devices.end() ? nullptr : found->second.get();
}

CFFiles* CMemoryProjectFiles::AddDevice(int deviceCode, int box) {
  auto& files = m_devices[{deviceCode, box}];
  if (!files) files = std::make_unique<CFFiles>();
  return files.get();
}

// The owner is read from the file itself, and a device without an entry gets one here. The call
// counter rises before the checks, so refused files count too.
bool CMemoryProjectFiles::AddFile(CFFile* file, bool updateViews) {
  ++m_addCalls;
  if (!file || m_refuse) return false;
  int code = 0;
  int box = 0;
  if (!file->GetDevice(&code, &box)) return false;
  CFFiles* files = AddDevice(code, box);
  char name[kFlashNameMax + 1] = {};
  if (file->GetName(name) == 0) return false;
  int index = -1;
  if (files->FindByName(name, &index)) delete files->RemoveAt(index);
  if (!files->AddFile(file)) return false;
  m_modified = true;
  if (updateViews) ++m_viewUpdates;
  return true;
}
