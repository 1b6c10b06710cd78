/*
 * Moves a flash file between the disk and the project. Loading picks a path in a dialog, branches
 * by file kind and extension into firmware, CCF or other data, checks the bytes and then fills the
 * object; CCF models go to the device's IR database instead. Data is stored before the name and
 * source path, so a refusal leaves both unchanged. Export works the other way: it may convert a
 * bitmap or list DMX scenes inside the object itself before the save dialog opens, then writes
 * whatever data the object holds. The remembered extension links both directions by choosing the
 * dialog's filter.
 */
#include "mainwindow/pcfile/PCFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "devicecfg/PassFilter.h"
#include "devicecfg/UpdateFW.h"
#include "mainwindow/pcfile/FlashFileCheck.h"
#include "mainwindow/pcfile/PCFileConversion.h"
#include "mainwindow/pcfile/PCFileExport.h"
#include "pageeditor/PanelBitmap.h"
#include "pageeditor/TPLCDFontEnum.h"
#include "panelcontent/dmx/DMXIndexData.h"
#include "panelcontent/dmx/DMXSceneData.h"
#include "panelcontent/ir/CcfImport.h"
#include "panelcontent/ir/TPDIRFileInfo.h"
#include "platform/base/File.h"
#include "platform/base/MessageBox.h"
#include "platform/framework/CommonDialogs.h"
#include "platform/registry/Profile.h"
#include "project/DeviceTypeName.h"
#include "project/LevelConversion.h"
#include "project/TransferKeywords.h"

namespace {

constexpr char kSettings[] = "Settings";
constexpr char kLastLoadExt[] = "LastLoadExt";
constexpr char kNotEnoughData[] = "\nNot enough data";

// The order of the text and pattern pairs matters: LoadFilterIndexOf returns their positions
// counted from 1, so a pair inserted here shifts the numbers its table must give. The same holds
// for the other filters and for SaveFilterIndexOf.
constexpr char kPanelLoadFilter[] =
    "Page data (*PAG_)|*PAG_|Vesk Bitmap (*BMP_)|*BMP_|Windows Bitmap (*.bmp)|*.bmp|Text files (*.txt)|*.txt|"
    "Vesk Font (*FNT)|*.FNT|IR codes (*.ccf)|*.ccf|Sound file (*.snd)|*.snd|All Files (*.*)|*.*||";
constexpr char kFirmwareLoadFilter[] =
    "Firmware images(*.qfw)|*.qfw|Firmware images(*.q19)|*.q19|Firmware images(*.s19)|*.s19|"
    "Firmware images(*.mot)|*.mot|Firmware images(*.hex)|*.hex|All Files (*.*)|*.*||";
constexpr char kBridgeLoadFilter[] =
    "Bridge Filter images(*BIN_)|*BIN_|Bridge Filter files(*.kpf)|*.kpf|All Files (*.*)|*.*||";
constexpr char kFirmwareSaveFilter[] =
    "Firmware images(*.q19)|*.q19|Firmware images(*.s19)|*.s19|Firmware images(*.mot)|*.mot|"
    "Firmware binaries(*.bin)|*.bin|All Files (*.*)|*.*||";
constexpr char kPanelSaveFilter[] =
    "Page data (*PAG_)|*PAG_|Vesk Bitmap (*BMP_)|*BMP_|Windows Bitmap (*.bmp)|*.bmp|Firmware images(*.bin)|*.bin|"
    "Text files (*.txt)|*.txt|All Files (*.*)|*.*||";

// Pairs an extension, without its '.', with the position of its pattern in a filter string,
// counted from 1.
struct ExtensionEntry {
  const char* extension;
  int entry;
};

// The comparison ignores case, so "PAG_" finds the entry "pag_". An extension missing from the
// table gives the caller's fallback position.
int Lookup(const ExtensionEntry* table, size_t count, const CString& extension, int otherwise) {
  for (size_t i = 0; i < count; ++i)
    if (extension.CompareNoCase(table[i].extension) == 0) return table[i].entry;
  return otherwise;
}

// Plain range tests do not depend on the locale, and a byte above 127 simply fails them even where
// char is signed.
bool IsAsciiAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Builds a flash name from up to eight characters of the file's name and a four-character type.
// Were kFlashNameMax 12, "logo.bmp" with type "BMP_" would first become "logo________" and then
// "logo____BMP_", while "background.bmp" would give "backgrouBMP_". On false, out keeps its
// earlier value, which callers use as a default name.
bool MakeTypedFlashName(const char* fileName, const char* type, CString* out) {
  if (!fileName || !out) return false;
  // One filling per character of the file's name, whatever its script.
  const CString text = TextOfPath(fileName);
  const char* name = text.GetString();
  const int length = text.GetLength();
  // At least one character must remain before the four that are taken as the extension; this also
  // keeps the filling loop's start index above zero.
  if (length < 5) return false;
  char result[kFlashNameMax + 1] = {};
  const int copied = length < kFlashNameMax ? length : kFlashNameMax;
  std::memcpy(result, name, static_cast<size_t>(copied));
  // A short name loses its 4-character extension to the filling.
  if (length < kFlashNameMax)
    for (int i = length - 4; i < kFlashNameMax; ++i) result[i] = '_';
  // The type goes in after the filling, over positions 8 to 11, so it survives whatever the file's
  // name had there. kFlashNameMax must therefore be at least 12.
  std::memcpy(result + 8, type, 4);
  for (int i = 0; i < kFlashNameMax; ++i)
    if (!IsAsciiAlnum(result[i])) result[i] = '_';
  *out = result;
  return true;
}

// The text after the last '.' of a file name, empty when there is none.
CString ExtensionOf(const CString& fileName) {
  const int dot = fileName.ReverseFind('.');
  return dot < 0 ? CString() : fileName.Mid(dot + 1);
}

// Cuts at the last '.', so "lamp.v2.ccf" gives "lamp.v2"; a name without one is returned whole.
CString TitleOf(const CString& fileName) {
  const int dot = fileName.ReverseFind('.');
  return dot < 0 ? fileName : fileName.Left(dot);
}

// The second argument may be left out for a format with a single %s; the unused empty string is
// then ignored.
CString Formatted(const char* format, const char* a, const char* b = "") {
  CString text;
  text.Format(format, a, b);
  return text;
}

}  // namespace

// ---- Name helpers ---------------------------------------------------------------------------------

bool ShortenFileName(const char* name, CString* out) {
  // True means the name fitted whole. False covers both unusable arguments, which leave out
  // untouched, and a name that had to be cut, which fills it, so callers test the resulting name
  // and not this result.
  if (!name || !*name || !out) return false;
  const int length = static_cast<int>(std::strlen(name));
  // Whole when it fits a flash name (a final '.' does not count).
  if (length <= kFlashNameMax || (length == kFlashNameMax + 1 && name[length - 1] == '.')) {
    CString whole(name);
    // The name "." becomes empty here and still returns true; IsUsableFlashName later turns such a
    // name down.
    if (whole[whole.GetLength() - 1] == '.') whole.Truncate(whole.GetLength() - 1);
    *out = whole;
    return true;
  }
  char result[kFlashNameMax + 1] = {};
  // With a limit of 12, "livingroomlamp.bmp" is first cut to "livingroomla"; the loop then writes
  // 'p', 'm', 'b' and '.' from the end backwards, which gives "livingro.bmp". An extension of four
  // or more characters keeps just its last four, without a '.'.
  std::memcpy(result, name, kFlashNameMax);
  // The end of the name, back to its '.', over the last characters.
  for (int k = 0; k < 4; ++k) {
    const char c = name[length - 1 - k];
    result[kFlashNameMax - 1 - k] = c;
    if (c == '.') break;
  }
  *out = result;
  return false;
}

// Looks back over at most kFlashNameMax + 1 characters for a separator of either style. One at the
// farthest position leaves exactly kFlashNameMax characters after it, so a longer last part, or a
// path without a separator, gives false and leaves out untouched.
bool ExtractShortFileName(const char* path, CString* out) {
  if (!path || !out) return false;
  const int length = static_cast<int>(std::strlen(path));
  for (int i = length - 1; i >= 0 && i >= length - (kFlashNameMax + 1); --i) {
    if (path[i] == '/' || path[i] == '\\') {
      *out = CString(path + i + 1).Left(kFlashNameMax);
      return true;
    }
  }
  return false;
}

// Only the last four characters are searched, so the extension can have at most three: "logo.bmp"
// gives "bmp", while "logo____BMP_" gives false and leaves out as it was.
bool ExtractFileExtension(const char* name, CString* out) {
  if (!name || !out) return false;
  const int length = static_cast<int>(std::strlen(name));
  for (int i = length - 1; i >= 0 && i >= length - 4; --i) {
    if (name[i] == '.') {
      *out = CString(name + i + 1).Left(3);
      return true;
    }
  }
  return false;
}

// On false the proposed name the caller had set beforehand stands, as LoadOther relies on.
bool MakeBitmapFlashName(const char* name, CString* out) { return MakeTypedFlashName(name, "BMP_", out); }
bool MakeFontFlashName(const char* name, CString* out) { return MakeTypedFlashName(name, "FNT_", out); }

// Replaces the last four characters whatever they are: "logo____BMP_" becomes "logo____.bmp".
bool MakeBmpFileName(const char* flashName, CString* out) {
  if (!flashName || !out) return false;
  const int length = static_cast<int>(std::strlen(flashName));
  if (length < 5) return false;
  *out = CString(flashName).Left(length - 4) + ".bmp";
  return true;
}

bool IsCcfExtension(const char* path, const char* extension) {
  return path && *path && extension && *extension && CString(extension).CompareNoCase("ccf") == 0;
}

// ---- Filters --------------------------------------------------------------------------------------

const char* LoadFilterOf(int kind) {
  if (kind == kPCFileFirmware) return kFirmwareLoadFilter;
  if (kind == kPCFileBridgeFilter) return kBridgeLoadFilter;
  return kPanelLoadFilter;
}

const char* SaveFilterOf(int kind) { return kind == kPCFileFirmware ? kFirmwareSaveFilter : kPanelSaveFilter; }

// Firmware and bridge files fall back to their first pattern, panel files to position 8, "All
// Files".
int LoadFilterIndexOf(int kind, const CString& extension) {
  static const ExtensionEntry panel[] = {{"pag_", 1}, {"bmp_", 2}, {"bmp", 3}, {"txt", 4},
                                         {"fnt", 5},  {"ccf", 6},  {"snd", 7}};
  static const ExtensionEntry firmware[] = {{"qfw", 1}, {"q19", 2}, {"s19", 3}, {"mot", 4}, {"hex", 5}};
  static const ExtensionEntry bridge[] = {{"bin_", 1}, {"kpf", 2}};
  if (kind == kPCFileFirmware) return Lookup(firmware, std::size(firmware), extension, 1);
  if (kind == kPCFileBridgeFilter) return Lookup(bridge, std::size(bridge), extension, 1);
  // Tested before the lookup, which would otherwise send an empty extension to 8 and not to the
  // text pattern at 4.
  if (extension.IsEmpty()) return 4;
  return Lookup(panel, std::size(panel), extension, 8);
}

// The positions differ from the load side, because the save filters hold other pairs: "txt" is 5
// here and 4 there. Firmware "q19" needs no entry, as the fallback is already its position, 1.
int SaveFilterIndexOf(int kind, const CString& extension) {
  static const ExtensionEntry panel[] = {{"pag_", 1}, {"bmp_", 2}, {"bmp", 3}, {"bin", 4}, {"txt", 5}};
  static const ExtensionEntry firmware[] = {{"s19", 2}, {"mot", 3}, {"bin", 4}};
  if (extension.IsEmpty() || kind == kPCFileBridgeFilter) return 1;
  if (kind == kPCFileFirmware) return Lookup(firmware, std::size(firmware), extension, 1);
  return Lookup(panel, std::size(panel), extension, 6);
}

// ---- Settings -------------------------------------------------------------------------------------

bool CPCFile::SetFolder(const char* text, int length) {
  // A refused text leaves the earlier folder in place. The length counts characters without a
  // terminator, and kFolderMax itself is still accepted.
  if (!text || length <= 0 || length > kFolderMax) return false;
  m_strFolder = CString(text, length);
  return true;
}

// Called with null it only reports the length. Otherwise the buffer needs room for kFolderMax
// characters and the terminator, which is copied as well.
int CPCFile::GetFolder(char* buffer) const {
  const int length = m_strFolder.GetLength();
  if (buffer) std::memcpy(buffer, m_strFolder.GetString(), static_cast<size_t>(length) + 1);
  return length;
}

// ---- Disk files -----------------------------------------------------------------------------------

namespace {

// The whole of a regular file, read only when it is shorter than limit. False
// (bytes untouched) for anything else, with what was wrong in *problem and,
// for an over-long file, its length in *tooLong.
bool ReadDiskBytes(const char* path, DWORD limit, std::vector<BYTE>* bytes, CString* problem,
                   long long* tooLong = nullptr) {
  if (!path || !*path) {
    *problem = "No file was named";
    return false;
  }
  // Through the one place files are opened for reading: a folder, a device
  // or a pipe is refused there, before anything can wait on it.
  CFile file;
  CFileException error;
  if (!file.Open(path, CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone, &error)) {
    *problem = error.m_strReason.IsEmpty() ? DescribeFileError(error.m_lOsError, path) : error.m_strReason;
    // The message's own lines begin with a capital.
    if (!problem->IsEmpty() && (*problem)[0] >= 'a' && (*problem)[0] <= 'z')
      problem->SetAt(0, static_cast<char>((*problem)[0] - 'a' + 'A'));
    return false;
  }
  ULONGLONG size = 0;
  try {
    size = file.GetLength();
  } catch (const CFileException& e) {
    *problem = e.GetErrorMessage();
    return false;
  }
  if (size == 0) {
    *problem = "The file is empty";
    return false;
  }
  // The limit is exclusive: with a limit of 65536, 65535 bytes pass and 65536 are refused. Because
  // limit is a DWORD, each size that gets past this test also fits the UINT that Read takes.
  if (size >= limit) {
    problem->Format("The file is %lld bytes long\nFile should be no greater than %u bytes", static_cast<long long>(size),
                    static_cast<unsigned>(limit - 1));
    // Set on this path alone, so a caller that starts it at 0 can tell an over-long file from the
    // other failures.
    if (tooLong) *tooLong = static_cast<long long>(size);
    return false;
  }
  std::vector<BYTE> read(static_cast<size_t>(size));
  size_t got = 0;
  try {
    got = file.Read(read.data(), static_cast<UINT>(read.size()));
  } catch (const CFileException& e) {
    *problem = e.GetErrorMessage();
    return false;
  }
  // The file may have shrunk since its length was taken. Nothing read counts as empty, and a
  // shorter read trims the buffer so that no zero filling passes as file data.
  if (got == 0) {
    *problem = "The file is empty";
    return false;
  }
  read.resize(got);
  *bytes = std::move(read);
  return true;
}

// The count IsValidFlashName returns must equal the whole length, and an empty name is excluded
// separately because 0 would equal 0.
bool IsUsableFlashName(const CString& name) {
  return !name.IsEmpty() && IsValidFlashName(name) == name.GetLength();
}

}  // namespace

// Replaces the data without a dialog; name and path stay. Of the read failures only the over-long
// file is reported here, the others just return false.
bool CPCFile::ReadDiskFile(const char* path) {
  std::vector<BYTE> bytes;
  CString problem;
  long long tooLong = 0;
  if (!ReadDiskBytes(path, GetMaxLength(), &bytes, &problem, &tooLong)) {
    // A file the flash file cannot hold gets the flash file's own message,
    // naming the disk file while the flash file has no name yet.
    if (tooLong) {
      const CString name = GetName();
      CString text;
      text.Format("File data exceeds maximum length.\n(File: %s, Max Length: %d, File Length: %lld)",
                  (name.IsEmpty() ? PathFileName(path) : name).GetString(), static_cast<int>(GetMaxLength()),
                  tooLong);
      AfxMessageBox(text, MB_OK);
    }
    return false;
  }
  return SetData(bytes.data(), static_cast<DWORD>(bytes.size()));
}

// The object's text serves as the path. No path, a failed stat, anything but a regular file and an
// empty file all give 0, and sizes beyond 2147483647 are reported as that number so the int cannot
// turn negative.
int CPCFile::GetDiskFileSize() const {
  const CString path = GetText();
  if (path.IsEmpty()) return 0;
  struct stat st;
  if (::stat(SystemPath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return st.st_size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(st.st_size);
}

// The leading :: reaches the free function; without it the member would call itself endlessly.
bool CPCFile::IsSRecordFile(const char* path, const char* name) { return ::IsSRecordFile(path, name); }
bool CPCFile::IsIntelHexFile(const char* path, const char* name) { return ::IsIntelHexFile(path, name); }

// Bit 0 of the firmware options selects the old style, and the whole value is handed over too:
// options 5 give old style, options 4 do not. LoadIntelHex and LoadFirmware prepare their loaders
// the same way, so a change belongs in all three.
int CPCFile::LoadSRecord(const char* path, BYTE** image) const {
  CUpdateFW loader;
  loader.SetDeviceInfo(&DeviceInfo());
  loader.SetOldStyle((m_nFirmwareOptions & 1) != 0);
  loader.m_options = m_nFirmwareOptions;
  return static_cast<int>(loader.ReadSRecord(path, image));
}

int CPCFile::LoadIntelHex(const char* path, BYTE** image) const {
  CUpdateFW loader;
  loader.SetDeviceInfo(&DeviceInfo());
  loader.SetOldStyle((m_nFirmwareOptions & 1) != 0);
  loader.m_options = m_nFirmwareOptions;
  return static_cast<int>(loader.ReadIntelHex(path, image));
}

bool CPCFile::GetFirmwareInfo(const BYTE* image, unsigned length, int* deviceCode, int* version, int* build) {
  return GetFirmwareImageInfo(image, length, deviceCode, version, build);
}

// ---- Loading --------------------------------------------------------------------------------------

bool CPCFile::LoadFromDisk() {
  char nameBuffer[kFlashNameMax + 1] = {};
  GetName(nameBuffer);
  CFileDialog dialog(TRUE, nullptr, nameBuffer,
                     OFN_EXPLORER | OFN_ENABLESIZING | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                     LoadFilterOf(m_nFileKind));
  // The folder given, else the folder of the path the file was last taken
  // from (the path the caller's field holds); without either the dialog
  // opens where the last one of its kind was.
  dialog.m_request.initialDir = m_strFolder;
  if (m_strFolder.IsEmpty()) {
    const CString path = GetText();
    const int slash = path.ReverseFind('/');
    // "/data/logo.bmp" gives "/data". For "/logo.bmp" the slash is at 0 and Left(0) would be
    // empty, which stands for no folder, so the root is named explicitly.
    if (slash >= 0) dialog.m_request.initialDir = slash == 0 ? CString("/") : path.Left(slash);
  }
  dialog.m_request.filterIndex = m_nFileKind == kPCFilePanel ? 4 : 1;
  // The profile is asked only while the object has no extension yet; after that the member is
  // used, and Export may have changed it. The default ".*" matches no table entry, so a panel file
  // starts at "All Files" and the other kinds at their first pattern.
  if (m_strLoadExt.IsEmpty()) {
    const CProfile* profile = AfxGetProfile();
    m_strLoadExt = profile ? profile->GetProfileString(kSettings, kLastLoadExt, ".*") : CString(".*");
  }
  if (!m_strLoadExt.IsEmpty()) dialog.m_request.filterIndex = LoadFilterIndexOf(m_nFileKind, m_strLoadExt);

  if (dialog.DoModal() != IDOK) return false;
  const CString path = dialog.GetPathName();
  if (path.IsEmpty()) return false;
  // The file keeps the path it came from: one it cannot keep whole is not loaded.
  if (path.GetLength() > kFileTextMax) {
    AfxMessageBox(
        CString::Formatted("The path %s\nis longer than the %d characters a loaded file's path can have\n"
                           "File not loaded",
                           path.GetString(), kFileTextMax),
        MB_OK);
    return false;
  }
  const CString fileName = dialog.GetFileName();
  const CString extension = ExtensionOf(fileName);
  // The kind is tested before the extension, so a firmware file is judged by its contents and name
  // in LoadFirmware even when it ends in ".ccf".
  if (m_nFileKind == kPCFileFirmware) return LoadFirmware(path, fileName, extension);
  if (IsCcfExtension(path, extension)) return LoadCcf(path, fileName);
  return LoadOther(path, fileName, extension);
}

bool CPCFile::LoadFirmware(const CString& path, const CString& fileName, const CString& extension) {
  // The Intel HEX test runs only when the S-record test fails, so a file that passes both is read
  // as S-records.
  const bool sRecords = IsSRecordFile(path, extension);
  if (!sRecords && !IsIntelHexFile(path, extension)) {
    AfxMessageBox("File is not correct Format\nFile not loaded", MB_OK);
    return false;
  }
  CUpdateFW loader;
  loader.SetDeviceInfo(&DeviceInfo());
  loader.SetOldStyle((m_nFirmwareOptions & 1) != 0);
  loader.m_options = m_nFirmwareOptions;
  FirmwareProblem problem;
  // Preset so that a loader which returns nothing and sets no verdict of its own is reported as
  // unsuitable.
  problem.verdict = FirmwareLoadResult::NotSuitable;
  std::vector<BYTE> read;
  if (sRecords) {
    loader.SetBoard(GetBoard());
    read = loader.LoadSRecordFile(path, &problem);
  } else {
    read = loader.LoadIntelHexFile(path, &problem);
  }
  // An empty result is the sign of refusal; the reason is in problem, and the object has not been
  // touched so far.
  if (read.empty()) {
    // A damaged or oversized file is said to be so, not unsuitable.
    char device[256] = {};
    GetDeviceTypeName(device, DeviceInfo().m_nDeviceCode, 1, 1);
    AfxMessageBox(FirmwareRefusalText(path, device, problem).c_str(), MB_OK);
    return false;
  }
  const BYTE* image = read.data();
  const auto length = static_cast<unsigned>(read.size());
  // An image the file refuses (with its own message) is not loaded.
  if (!SetData(image, length)) return false;
  CString shortName;
  ShortenFileName(fileName, &shortName);
  // Unlike in LoadOther, an unusable short name is no reason to refuse: the object keeps the name
  // it had and takes just the new data and path.
  if (IsUsableFlashName(shortName)) SetName(shortName);
  SetText(path, path.GetLength());
  return true;
}

// Shows the message itself, so a caller only has to stop on false. The name passed in is the one
// the file is about to get, not the object's present one.
bool CPCFile::CheckLoadedData(const CString& path, const CString& name, const std::vector<BYTE>& bytes) const {
  CString problem;
  // The kind decides before the name does: a bridge filter goes through its own check even if its
  // name would select another layout or none.
  if (m_nFileKind == kPCFileBridgeFilter) {
    if (CheckTemporaryFilterFile(bytes.data(), bytes.size(), &problem)) return true;
    AfxMessageBox(Formatted("The file %s\nis not a bridge filter:\n%s\nFile not loaded", path, problem), MB_OK);
    return false;
  }
  if (CheckFlashFileData(name, bytes.data(), bytes.size(), &problem)) return true;
  // A failed check means the name has a layout, so the kind is never null at this point.
  const CString kind = FlashFileKindName(name);
  AfxMessageBox(CString::Formatted("The file %s\nis not a valid %s file (%s):\n%s\nFile not loaded", path, kind, name,
                                   problem),
                MB_OK);
  return false;
}

bool CPCFile::LoadCcf(const CString& path, const CString& fileName) {
  // The models and the result code are fetched through static functions, not from this object, so
  // they are read straight after the import.
  CCcfImport import;
  // The models are named after the file in the device's own text.
  if (import.ImportCcf(TextOfPath(TitleOf(fileName)), path)) {
    CTPDIRFileInfo database;
    // The device's present IR files are read first; GetProblem then tells whether the new models
    // may be added to them.
    database.Read(DeviceInfo());
    // Saving into a damaged database would lose what lies beyond the damage.
    if (!database.GetProblem().IsEmpty()) {
      AfxMessageBox(Formatted("The IR codes of %s were not added:\nthe device's IR files are damaged\n%s", path,
                              database.GetProblem()),
                    MB_OK);
      return false;
    }
    database.ImportModels(CCcfImport::GetModels());
  } else {
    // This wording stays for each result the switch does not list.
    const char* reason = "it could not be read";
    switch (CCcfImport::GetLastResult()) {
      case CcfImportResult::ChecksumMismatch: reason = "its checksum does not match its contents"; break;
      case CcfImportResult::OutOfBounds: reason = "a record or reference reaches past its end"; break;
      case CcfImportResult::Cycle: reason = "a list or timer refers back to itself"; break;
      case CcfImportResult::TooComplex: reason = "its lists refer to each other more often than its size allows"; break;
      default: break;
    }
    AfxMessageBox(Formatted("Error reading CCF file\n%s\n%s: nothing was imported", path, reason), MB_OK);
  }
  // The models went to the device's IR database; the file itself is not loaded.
  return false;
}

bool CPCFile::LoadOther(const CString& path, const CString& fileName, const CString& extension) {
  // Runs before the file is read, so the extension is remembered even if the load is then refused
  // or cancelled. Up to three characters are kept whole and longer ones reduced to their last
  // four, the length of "pag_" and "bmp_".
  if (CProfile* profile = AfxGetProfile())
    profile->WriteProfileString(kSettings, kLastLoadExt, extension.GetLength() <= 3 ? extension : extension.Right(4));
  // Everything is decided on the bytes read; the object changes only when the load succeeds.
  std::vector<BYTE> bytes;
  CString problem;
  if (!ReadDiskBytes(path, GetMaxLength(), &bytes, &problem)) {
    AfxMessageBox(Formatted("Error reading file\n%s\n%s", path, problem), MB_OK);
    return false;
  }
  // The present name is the fallback: it stays when the shortened file name is not a usable flash
  // name, and the checks below then apply to it.
  CString name = GetName();
  CString shortName;
  ShortenFileName(fileName, &shortName);
  if (IsUsableFlashName(shortName)) name = shortName;

  // Only noted here and acted on after the data is stored, so a load refused further down adds no
  // font to the device's list.
  bool enumerateFont = false;
  if (m_nFileKind == kPCFilePanel && extension.CompareNoCase("bmp") == 0) {
    if (CheckWindowsBitmapData(bytes.data(), bytes.size())) {
      CString proposed = "BITMAP__BMP_";
      MakeBitmapFlashName(fileName, &proposed);
      const int answer = AfxMessageBox(
          Formatted("Convert file data to Vesk Bitmap\nChange name from\n%s\nto\n%s", fileName, proposed),
          MB_YESNOCANCEL);
      if (answer == IDCANCEL) return false;
      // Yes replaces bytes and name together, so the later content check sees panel data under a
      // panel name. No leaves both as they were, and the load goes on with the Windows bitmap
      // unchanged.
      if (answer == IDYES) {
        std::vector<BYTE> panel;
        if (!WindowsBitmapToPanelBitmap(bytes.data(), bytes.size(), &panel)) return false;
        bytes = std::move(panel);
        name = proposed;
      }
    } else if (AfxMessageBox("Bitmap not suitable for conversion\nLoad without conversion?\n\nFile cannot be displayed.",
                             MB_YESNO) != IDYES) {
      return false;
    }
  } else if (m_nFileKind == kPCFilePanel && extension.CompareNoCase("fnt") == 0) {
    // Fonts differ from bitmaps: accepting changes the name alone, and the bytes are stored as
    // they were read.
    if (CheckPanelFontData(bytes.data(), bytes.size())) {
      CString proposed = "FONTDAT_FNT_";
      MakeFontFlashName(fileName, &proposed);
      const int answer = AfxMessageBox(
          Formatted("Convert file data to Vesk Font data file\nChange name from\n%s\nto\n%s", fileName, proposed),
          MB_YESNOCANCEL);
      if (answer == IDCANCEL) return false;
      if (answer == IDYES) {
        name = proposed;
        enumerateFont = AfxMessageBox(Formatted("Enumerate font file\n%s", proposed), MB_YESNO) == IDYES;
      }
    } else if (AfxMessageBox("Font file not suitable for conversion\nLoad without conversion?\n\nFile cannot be displayed.",
                             MB_YESNO) != IDYES) {
      return false;
    }
  }

  // A file without a flash name could never be filed into the project.
  if (!IsUsableFlashName(name)) {
    AfxMessageBox(Formatted("The file name %s\ngives no valid flash file name\nFile not loaded", fileName), MB_OK);
    return false;
  }
  if (IsTransferKeyword(name)) {
    AfxMessageBox(Formatted("The file name %s\ngives %s, a name that the transfers to the devices use for "
                            "themselves; no file of a device can have it\nFile not loaded",
                            fileName, name),
                  MB_OK);
    return false;
  }
  // What the file's name says it is, it must be: a damaged file never enters the project.
  if (!CheckLoadedData(path, name, bytes)) return false;
  // SetData can still refuse, so it comes before the name and the path; once it succeeds, all
  // three describe the same file.
  if (!SetData(bytes.data(), static_cast<DWORD>(bytes.size()))) return false;
  SetName(name);
  SetText(path, path.GetLength());

  if (enumerateFont) {
    int code = 0, box = 0;
    GetDevice(&code, &box);
    CTPLCDFontEnum fonts;
    // The list file is created when the device has none, before AddFont puts the new name into it.
    if (!CTPLCDFontEnum::DeviceHasFontList(code, box)) fonts.WriteEnumFile(code, box);
    int number = 0;
    fonts.AddFont(code, box, &number, 1, name);
  }
  return true;
}

// ---- Conversions ----------------------------------------------------------------------------------

bool CPCFile::CheckWindowsBitmap() const { return CheckWindowsBitmapData(Data().data(), Data().size()); }

bool CPCFile::CheckFontFile() const { return CheckPanelFontData(Data().data(), Data().size()); }

// The result is built in a separate buffer, so a failed conversion leaves the data as it was. The
// name is not adapted here.
bool CPCFile::ImportWindowsBitmap() {
  std::vector<BYTE> panel;
  if (!WindowsBitmapToPanelBitmap(Data().data(), Data().size(), &panel)) return false;
  return SetData(panel.data(), static_cast<DWORD>(panel.size()));
}

// Converts the object's own data in place. An empty file counts as success with nothing changed;
// false means the panel data was refused and is still there.
bool CPCFile::ConvertToBmp(int bottomUp) {
  if (Data().empty()) return true;
  std::vector<BYTE> bmp;
  // A header that disagrees with the size or the rows it announces is refused.
  if (!PanelBitmapToWindowsBmp(Data().data(), Data().size(), bottomUp != 0, &bmp)) return false;
  // Keeps the limit one above the size: a 70000-byte bitmap under a limit of 65536 raises it to
  // 70001. The limit is not lowered again afterwards.
  if (bmp.size() >= GetMaxLength()) SetMaxLength(static_cast<DWORD>(bmp.size()) + 1);
  SetData(bmp.data(), static_cast<DWORD>(bmp.size()));
  return true;
}

// ---- Export ---------------------------------------------------------------------------------------

bool CPCFile::Export() {
  // Returns false on each path, after a write as well as after a cancel, so the result does not
  // tell whether a file was written.
  char nameBuffer[kFlashNameMax + 1] = {};
  GetName(nameBuffer);
  CFileDialog dialog(FALSE, nullptr, nameBuffer,
                     OFN_EXPLORER | OFN_ENABLESIZING | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
                     SaveFilterOf(m_nFileKind));
  dialog.m_request.initialDir = m_strFolder;
  // The text-export flag serves one export only, however it ends.
  struct ClearFlag {
    // A reference, so the destructor resets the member itself on early returns too.
    BYTE& flag;
    ~ClearFlag() { flag = 0; }
  } clearFlag{m_bAskExportFormat};

  CString extension;
  ExtractFileExtension(nameBuffer, &extension);
  m_strLoadExt = extension;

  const int type = GetFileType();
  if (type == kFileBitmap) {
    CString proposed = "bitmap.bmp";
    MakeBmpFileName(nameBuffer, &proposed);
    // Without the confirmation flag the bitmap is converted unasked. With it, No saves the panel
    // data as it is and Cancel ends the export.
    bool convert = true;
    if (m_bConfirmConversion) {
      const int answer = AfxMessageBox(
          Formatted("Convert file data to Windows Bitmap\nChange name from\n%s\nto\n%s", nameBuffer, proposed),
          MB_YESNOCANCEL);
      if (answer == IDCANCEL) return false;
      convert = answer == IDYES;
    }
    if (convert) {
      // Name, proposed file name and extension change only after a successful conversion, so they
      // cannot disagree with the data. The object keeps the converted form even if the save dialog
      // is cancelled next.
      if (ConvertToBmp(1)) {
        SetName(proposed);
        dialog.m_request.fileName = proposed;
        // Leads SaveFilterIndexOf to position 3 of the panel filter, the Windows bitmap pattern.
        m_strLoadExt = "bmp";
      } else {
        // The panel data stays as it is and keeps its own name.
        AfxMessageBox(Formatted("The bitmap %s is damaged and cannot be converted\nIt is saved as it is", nameBuffer),
                      MB_OK | MB_ICONEXCLAMATION);
      }
    }
  }
  if (m_bAskExportFormat && type == kFileDmxSceneData) {
    CPCFileExport choice(nullptr);
    if (choice.DoModal() != IDOK) return false;
    // Any other choice leaves the scene data untouched, and it is saved in its binary form.
    if (choice.m_nFormat == kExportText || choice.m_nFormat == kExportCsv) {
      ExportText(choice.m_nFormat);
      dialog.m_request.fileName = GetText();
    }
  }
  m_bAskExportFormat = 0;

  dialog.m_request.filterIndex = SaveFilterIndexOf(m_nFileKind, m_strLoadExt);
  if (dialog.DoModal() != IDOK) return false;
  // Failures are reported inside the call.
  WriteToDisk(dialog.GetPathName());
  return false;
}

void CPCFile::WriteToDisk(const CString& path) {
  // Checked before the target is opened, so an existing file is not replaced by an empty one.
  if (Data().empty()) {
    AfxMessageBox(Formatted("%s holds no data\nNothing was written to\n%s", GetName(), path), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Written beside the target and renamed over it, so a failure leaves an existing file whole.
  CAtomicFile file;
  CFileException error;
  try {
    // A failed Open is thrown so that open, write and commit errors all reach the one handler,
    // which aborts before it shows the message.
    if (!file.Open(path, CFile::modeWrite | CFile::typeBinary, &error)) throw error;
    file.Write(Data().data(), static_cast<UINT>(Data().size()));
    file.Commit();
  } catch (const CFileException& e) {
    file.Abort();
    AfxMessageBox(Formatted("The file could not be written\n%s", e.GetErrorMessage()), MB_OK | MB_ICONEXCLAMATION);
  }
}

// Adds text until the listing reaches limit, then ends it with a marker. With a limit of 100, 90
// characters plus 30 are cut back to 100, and positions 84 to 99 take the 16-character marker;
// later calls find the listing full and add nothing.
void CPCFile::AppendText(std::string* listing, const char* text, size_t limit) {
  if (!listing || !text) return;
  const size_t marker = sizeof(kNotEnoughData) - 1;
  if (listing->size() >= limit) return;  // the listing has ended
  listing->append(text);
  // Reaching the limit exactly ends the listing too and costs its last characters to the marker.
  // Under a limit shorter than the marker the text is just cut.
  if (listing->size() >= limit) {
    listing->resize(limit);
    if (limit >= marker) listing->replace(limit - marker, marker, kNotEnoughData);
  }
}

void CPCFile::ExportText(int format) {
  const CString name = GetName() + (format == kExportText ? ".txt" : ".csv");
  SetText(name, name.GetLength());
  m_strLoadExt = "bmp";
  // Set before the listing is stored, since the limit that suited the scene data may be too small
  // for its text.
  SetMaxLength(kListingMaxLength);

  std::string listing;
  char line[512];
  std::snprintf(line, sizeof line, "Filename:: %s\n", GetName().GetString());
  AppendText(&listing, line);
  // Without data the listing consists of the file name line alone.
  if (!Data().empty()) {
    int code = 0, box = 0;
    GetDevice(&code, &box);
    // An index is created when the device has none. The second HasIndexFile call covers a creation
    // that did not work; the scenes are then listed without names.
    if (!CTPDMXIndexData::HasIndexFile(code, box)) CTPDMXIndexData::CreateSceneIndex(code, box);
    CTPDMXIndexData index;
    const bool haveIndex = CTPDMXIndexData::HasIndexFile(code, box) && index.Load(code, box);
    CTPDMXSceneData scenes;
    scenes.SetSceneFile(this);
    CString headerId;
    // When no header can be read, the listing ends after the file name line.
    if (scenes.GetSceneFileHeaderId(&headerId)) {
      const int version = scenes.GetSceneFileVersion();
      const int count = scenes.GetSceneCount();
      std::snprintf(line, sizeof line, "Header ID:: %s\n", headerId.GetString());
      AppendText(&listing, line);
      // High byte and low byte are printed in hexadecimal: 0x0102 gives " 1.02" and 0x0210 gives "
      // 2.10".
      std::snprintf(line, sizeof line, "Version:: %2x.%02x\n", (version >> 8) & 0xFF, version & 0xFF);
      AppendText(&listing, line);
      std::snprintf(line, sizeof line, "Number Scenes:: %d\n", count);
      AppendText(&listing, line);
      for (int i = 0; i < count; ++i) {
        CTPDMXScene scene;
        // A scene that cannot be read is skipped, while the count printed above still includes it.
        if (!scenes.GetScene(&scene, i)) continue;
        const int channels = scene.GetChannelCount();
        CTPDMXScene* named = nullptr;
        // The name is looked up by scene number, not by position, so the index may be in a
        // different order from the scene file.
        if (haveIndex && index.FindScene(&named, scene.GetNumber()) && named) {
          // The name is cut to what a line can hold; names are at most 100 characters.
          std::snprintf(line, sizeof line, "Scene Number:: %d, Name=\"%.200s\", Area=%d, Preset=%d, Number of Ch=%d\n",
                        scene.GetNumber(), named->GetName().GetString(), scene.GetArea(), scene.GetPreset(), channels);
        } else {
          std::snprintf(line, sizeof line, "Scene Number:: %d, Area=%d, Preset=%d, Number of Ch=%d\n",
                        scene.GetNumber(), scene.GetArea(), scene.GetPreset(), channels);
        }
        AppendText(&listing, line);
        std::string row;
        for (int n = 0; n < channels; ++n) {
          int channel = 0;
          if (!scene.GetNthChannel(n, &channel)) break;
          char entry[32];
          std::snprintf(entry, sizeof entry, "%3d:%3d%%", channel, LevelToPercent(scene.GetLevel(channel)));
          if (!row.empty()) row += ",";
          row += entry;
          // A line is closed after each fifth channel and after the last one, so 12 channels give
          // lines of 5, 5 and 2. Channel 7 at 50 percent appears as "  7: 50%".
          if (n % 5 == 4 || n == channels - 1) {
            row += "\n";
            AppendText(&listing, row.c_str());
            row.clear();
          }
        }
      }
    }
  }
  // Must stay last: scenes reads from this same object through SetSceneFile, so replacing the data
  // any earlier would take away what is being listed.
  SetData(reinterpret_cast<const BYTE*>(listing.data()), static_cast<DWORD>(listing.size()));
}

// Works on a temporary copy, because Export converts and renames the object it is called on and
// the capture has to stay as it is.
void ExportScreenCapture(const CFFile* capture) {
  if (!capture) return;
  CPCFile file;
  // Takes over the capture's limit before the copy, so that its data is not measured against the
  // new object's default.
  file.SetMaxLength(capture->GetMaxLength());
  CFFile::Copy(capture, &file, true);
  // A capture is saved as a Windows bitmap without a question.
  file.SetModified(FALSE);
  file.Export();
}
