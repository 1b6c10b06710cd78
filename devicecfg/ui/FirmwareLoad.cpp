/*
 * Loads a firmware image from disk into a project file object, passing through checks that each
 * end with their own refusal text. The path must name a readable regular file, its first line must
 * look like an S-record or Intel hex, and the image must load for the file's device and board.
 * Only then are the data, name and path stored, in that order, so a refusal before SetData leaves
 * the file object's contents alone.
 */
#include "devicecfg/ui/FirmwareLoad.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "devicecfg/UpdateFW.h"
#include "platform/base/File.h"
#include "project/DeviceTypeName.h"

namespace {

void Refuse(CString* refusal, const CString& text) {
  if (refusal) *refusal = text;
}

}  // namespace

bool LoadFirmwareInto(CPCFile* file, const CString& path, int board, CString* refusal) {
  // Set up front as the answer for the early returns; later steps overwrite it, and success clears
  // it.
  Refuse(refusal, "Specified File Not Found");
  if (!file || path.IsEmpty()) return false;
  const std::string& whole = path.str();
  struct stat st {};
  if (::stat(SystemPath(path).c_str(), &st) != 0) {
    // A missing file or folder keeps the not-found text; other errors are explained.
    if (errno != ENOENT && errno != ENOTDIR)
      Refuse(refusal, CString::Formatted("%s\ncannot be read: %s", path.GetString(),
                                         DescribeFileError(errno, path).GetString()));
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    Refuse(refusal, CString::Formatted("%s\ncannot be read: %s", path.GetString(), WhyNotAFile(path).GetString()));
    return false;
  }
  // The format tests only ask for an extension to be there.
  const std::string extension = whole.size() >= 3 ? whole.substr(whole.size() - 3) : whole;
  if (!IsSRecordFile(whole.c_str(), extension.c_str()) && !IsIntelHexFile(whole.c_str(), extension.c_str())) {
    Refuse(refusal,
           CString::Formatted("%s\nis not a firmware image: its first line is neither an S-record nor an "
                              "Intel hex record",
                              path.GetString()));
    return false;
  }
  std::vector<BYTE> image;
  FirmwareProblem problem;
  if (LoadFirmwareImage(whole.c_str(), file->DeviceInfo(), board, static_cast<DWORD>(file->GetFirmwareOptions()),
                        &image, &problem) != FirmwareLoadResult::Loaded ||
      image.empty()) {
    char device[256] = {};
    GetDeviceTypeName(device, file->DeviceInfo().m_nDeviceCode, 1, 1);
    Refuse(refusal, FirmwareRefusalText(whole.c_str(), device, problem).c_str());
    return false;
  }
  if (!file->SetData(image.data(), static_cast<DWORD>(image.size()))) {
    Refuse(refusal, CString());  // the file said why, with its own message
    return false;
  }
  // Both separators count, so fw\a.hex and fw/a.hex each give a.hex.
  const size_t slash = whole.find_last_of("/\\");
  CString name;
  ShortenFileName(slash == std::string::npos ? whole.c_str() : whole.c_str() + slash + 1, &name);
  if (!name.IsEmpty()) file->SetName(name);
  file->SetText(path, path.GetLength());
  Refuse(refusal, CString());
  return true;
}
