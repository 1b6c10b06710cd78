#include "project/document/ProjectFile.h"

#include <cstddef>
#include <string>
#include <utility>

#include "platform/base/MessageBox.h"
#include "project/RecordArena.h"

namespace {
// Archive texts of this many characters or more take the four-byte length.
constexpr ULONGLONG kLongTextLength = 0xFFFE;
}  // namespace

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
  // Project files were numbered from 1: a version 0 or below was never
  // written, so such a file is no project of another version.
  const bool versionLike = version >= 1 && version <= 0xFFFF;
  return text && versionLike;
}

ProjectReadResult ReadProjectFile(CArchive& ar, CDeviceDataCol& devices, CTPUserButtons* buttons,
                                  int* versionRead) {
  const auto notAProject = [&ar] {
    const CString path = ar.GetFile() ? ar.GetFile()->GetFilePath() : CString();
    CString text;
    text.Format("%s\r\nis not a Kestrune project file\r\n(it does not begin with a project title and version)",
                path.GetString());
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return ProjectReadResult::kRefused;
  };
  // Any title is taken, but a text in the archive's longest form is no title
  // line: refused before its characters are read, however large the file.
  const ULONGLONG titleLength = ar.ReadStringLength();
  if (titleLength >= kLongTextLength) return notAProject();
  ar.CheckCount(titleLength, 1, "text longer than the data");
  std::string titleBytes(static_cast<std::size_t>(titleLength), '\0');
  ar.ReadExact(titleBytes.data(), static_cast<UINT>(titleLength));
  const CString title(std::move(titleBytes));
  int version = 0;
  ar >> version;
  if (versionRead) *versionRead = version;
  // A title that is no text and a number that is no version: some other
  // file, not a project of another version.
  if (!LooksLikeProjectHead(title, version)) return notAProject();
  if (version > kProjectFileVersion) {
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
