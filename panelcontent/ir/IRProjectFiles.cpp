/*
 * Holds the installed project in a plain global pointer; replacing it deletes nothing.
 */
#include "panelcontent/ir/IRProjectFiles.h"

namespace {
IIRProjectFiles* g_files = nullptr;
}

IIRProjectFiles* SetIRProjectFiles(IIRProjectFiles* files) {
  IIRProjectFiles* previous = g_files;
  g_files = files;
  return previous;
}

IIRProjectFiles* GetIRProjectFiles() {
  return g_files;
}
