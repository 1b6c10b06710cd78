/*
 * Keeps the installed project in one file-wide pointer and answers device and file lookups through
 * it, giving null while none is installed.
 */
#include "pageeditor/PanelProject.h"

#include "project/SelObj.h"

namespace {
IPanelProject* g_project = nullptr;
}

IPanelProject* GetPanelProject() {
  return g_project;
}

IPanelProject* SetPanelProject(IPanelProject* project) {
  IPanelProject* previous = g_project;
  g_project = project;
  return previous;
}

CFFiles* GetPanelDeviceFiles(int deviceCode, int box) {
  return g_project ? g_project->GetDeviceFiles(deviceCode, box) : nullptr;
}

CFFile* GetSelectedPanelFile(const CSelObj& selection) {
  if (!g_project || selection.GetKind() != SELKIND_FLASHFILE) return nullptr;
  int code = 0;
  int box = 0;
  char name[CSelObj::kNameSize];
  // Zero from GetName ends the lookup before the uninitialised name buffer is read.
  if (!selection.GetDevice(&code, &box) || selection.GetName(name) == 0) return nullptr;
  CFFiles* files = g_project->GetDeviceFiles(code, box);
  int index = -1;
  // The index is a position in this same list.
  if (!files || !files->FindByName(name, &index)) return nullptr;
  return files->GetFile(index);
}
