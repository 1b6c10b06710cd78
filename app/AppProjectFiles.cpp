/*
 * Three adapters give the editors access to the files of the open project. Each call asks the
 * application for its document again, so a replaced project is picked up without telling the
 * adapters. Lookups go from document to device to its flash files, and a missing step ends in null
 * or false.
 */
#include "app/AppProjectFiles.h"

#include "app/KestruneApp.h"
#include "project/DeviceData.h"
#include "project/document/KestruneDoc.h"

namespace {

CFFiles* DeviceFiles(CKestruneDoc* doc, int deviceCode, int box) {
  CDeviceData* device = doc ? doc->FindDevice(deviceCode, box) : nullptr;
  return device ? device->GetFlashFiles() : nullptr;
}

}  // namespace

CFFiles* CAppProjectFiles::GetDeviceFiles(int deviceCode, int box) {
  return DeviceFiles(m_app.GetDocument(), deviceCode, box);
}

bool CAppProjectFiles::AddFile(CFFile* file, bool updateViews) {
  CKestruneDoc* doc = m_app.GetDocument();
  return doc && doc->AddFile(file, updateViews);
}

CFFile* CAppIRProjectFiles::GetProjectFile(int deviceCode, int box, const char* name) {
  CFFiles* files = DeviceFiles(m_app.GetDocument(), deviceCode, box);
  int index = -1;
  // The index is set by the name search and used only when that succeeds, so GetFile never sees
  // the -1.
  if (!files || !name || !files->FindByName(name, &index)) return nullptr;
  return files->GetFile(index);
}

bool CAppIRProjectFiles::AddFile(CFFile* file, BOOL updateViews) {
  CKestruneDoc* doc = m_app.GetDocument();
  return doc && doc->AddFile(file, updateViews != FALSE);
}

void CAppIRProjectFiles::UpdateAllViews(LPARAM hint) {
  // A null sender leaves no view out of the update.
  if (CKestruneDoc* doc = m_app.GetDocument()) doc->UpdateAllViews(nullptr, hint, nullptr);
}

CFFiles* CAppPanelProject::GetDeviceFiles(int deviceCode, int box) {
  return DeviceFiles(m_app.GetDocument(), deviceCode, box);
}

bool CAppPanelProject::AddFile(CFFile* file, bool updateViews) {
  CKestruneDoc* doc = m_app.GetDocument();
  return doc && doc->AddFile(file, updateViews);
}
