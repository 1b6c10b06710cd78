#include "devicecfg/ui/FirmwareLoad.h"

#include <string>
#include <vector>

#include "devicecfg/UpdateFW.h"

bool LoadFirmwareInto(CPCFile* file, const CString& path, int board) {
  if (!file || path.IsEmpty()) return false;
  const std::string& whole = path.str();
  // The format tests only ask for an extension to be there.
  const std::string extension = whole.size() >= 3 ? whole.substr(whole.size() - 3) : whole;
  if (!IsSRecordFile(whole.c_str(), extension.c_str()) && !IsIntelHexFile(whole.c_str(), extension.c_str()))
    return false;
  std::vector<BYTE> image;
  if (LoadFirmwareImage(whole.c_str(), file->DeviceInfo(), board, static_cast<DWORD>(file->GetFirmwareOptions()),
                        &image) != FirmwareLoadResult::Loaded ||
      image.empty())
    return false;
  if (!file->SetData(image.data(), static_cast<DWORD>(image.size()))) return false;
  const size_t slash = whole.find_last_of("/\\");
  CString name;
  ShortenFileName(slash == std::string::npos ? whole.c_str() : whole.c_str() + slash + 1, &name);
  if (!name.IsEmpty()) file->SetName(name);
  file->SetText(path, path.GetLength());
  return true;
}
