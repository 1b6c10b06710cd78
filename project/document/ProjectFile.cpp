#include "project/document/ProjectFile.h"

#include "platform/base/MessageBox.h"

CString ProjectFileTitle(int version) {
  CString title;
  title.Format(kProjectFileTitleFormat, version);
  return title;
}

void WriteProjectFile(CArchive& ar, CDeviceDataCol& devices, CTPUserButtons* buttons) {
  ar << ProjectFileTitle();
  ar << static_cast<int>(kProjectFileVersion);
  devices.Serialize(ar, kProjectFileVersion);
  // A project always has its buttons; an absent list is written as an empty one.
  if (buttons) {
    buttons->SerializeButtons(ar, kProjectFileVersion);
  } else {
    CTPUserButtons none;
    none.SerializeButtons(ar, kProjectFileVersion);
  }
}

ProjectReadResult ReadProjectFile(CArchive& ar, CDeviceDataCol& devices, CTPUserButtons* buttons,
                                  int* versionRead) {
  CString title;
  ar >> title;  // any title is taken
  int version = 0;
  ar >> version;
  if (versionRead) *versionRead = version;
  // Versions below 1 have no record rules at all: refused like newer ones.
  if (version > kProjectFileVersion || version < 1) {
    CString text;
    text.Format("Project file incompatible version\r\nVersion %d or less required\r\n (this file is v%d)",
                kProjectFileVersion, version);
    AfxMessageBox(text, MB_OK);
    return ProjectReadResult::kRefused;
  }
  if (version < kProjectFileVersion) {
    CString text;
    text.Format(
        "Project file different version\r\nThis version of Kestrune uses v%d\r\nthis file is v%d\r\n"
        "If you save this file using this version of KQ\r\nit will not be able to be loaded into\r\n"
        "previous releases of Kestrune\r\n\r\nContinue to load?",
        kProjectFileVersion, version);
    if (AfxMessageBox(text, MB_YESNO) != IDYES) return ProjectReadResult::kRefused;
  }
  devices.Serialize(ar, version);
  if (buttons) buttons->SerializeButtons(ar, version);
  return ProjectReadResult::kRead;
}
