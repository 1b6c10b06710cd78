#include "project/document/ProjectFile.h"

#include "platform/base/MessageBox.h"
#include "project/RecordArena.h"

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

bool LooksLikeProjectHead(const CString& title, int version) {
  bool text = true;
  for (int i = 0; i < title.GetLength(); ++i) {
    const auto c = static_cast<unsigned char>(title[i]);
    if (c < 0x20 || c == 0x7F) text = false;
  }
  const bool versionLike = version >= -0xFFFF && version <= 0xFFFF;
  return text && versionLike;
}

ProjectReadResult ReadProjectFile(CArchive& ar, CDeviceDataCol& devices, CTPUserButtons* buttons,
                                  int* versionRead) {
  CString title;
  ar >> title;  // any title is taken
  int version = 0;
  ar >> version;
  if (versionRead) *versionRead = version;
  // A title that is no text and a number that is no version: some other
  // file, not a project of another version.
  if (!LooksLikeProjectHead(title, version)) {
    const CString path = ar.GetFile() ? ar.GetFile()->GetFilePath() : CString();
    CString text;
    text.Format("%s\r\nis not a Kestrune project file\r\n(it does not begin with a project title and version)",
                path.GetString());
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return ProjectReadResult::kRefused;
  }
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
  {
    // The devices and their files take about twice the bytes they are read
    // from; read where they lie in a mapped file, the files wait to be made
    // and the devices and their lists take a small part of them.
    const auto left = static_cast<std::size_t>(ar.GetBytesLeft());
    RecordArenaScope records(ar.InPlacePosition() ? left / 8 : left * 2);
    devices.Serialize(ar, version);
  }
  if (buttons) {
    buttons->SerializeButtons(ar, version);
    // The buttons end the project: anything after them is not ours.
    if (const ULONGLONG left = ar.GetBytesLeft(); left != 0) {
      CString detail;
      detail.Format("%llu bytes follow the end of the project", left);
      ar.ThrowError(CArchiveException::genericException, detail);
    }
  }
  return ProjectReadResult::kRead;
}
