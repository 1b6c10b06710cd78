// The ".qnp" project file: a title text, the version, the device list and the
// user buttons, written with the archive. Reading fills empty lists and
// either reads everything or throws, so a caller can read into fresh lists
// and keep its own project untouched until the whole file was read.
#pragma once

#include "platform/base/Archive.h"
#include "project/D2Task.h"
#include "project/DeviceData.h"

constexpr int kProjectFileVersion = 6;
constexpr const char* kProjectFileTitleFormat = "Kestrune Project File v%d";

// The title line a file of this version carries.
CString ProjectFileTitle(int version = kProjectFileVersion);

void WriteProjectFile(CArchive& ar, CDeviceDataCol& devices, CTPUserButtons* buttons);

// False for a head that no project file has: a title with control
// characters, or a version below 1 or beyond 16 bits.
bool LooksLikeProjectHead(const CString& title, int version);

enum class ProjectReadResult {
  kRead,     // the whole file is in the lists
  kRefused,  // a version the user or the program refused; the lists are untouched
};

// Reads a project. A file whose head is no project head (a title in the
// archive's long form among them) is refused as not a project; a version
// above 6 is refused with the incompatible-version message; a version below
// 6 asks first. A malformed
// file throws the archive error, as do bytes after the end of the project
// when the buttons are read. The buttons are read only when given.
ProjectReadResult ReadProjectFile(CArchive& ar, CDeviceDataCol& devices, CTPUserButtons* buttons,
                                  int* versionRead = nullptr);
