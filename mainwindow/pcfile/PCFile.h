// CPCFile: a flash file that comes from or goes to the PC's disk. Its maker
// sets the kind of file wanted (panel files, firmware images, bridge filter
// images), loads it through the open-file dialog and takes its data, flash
// name and path; or fills it from a project file and exports it through the
// save-file dialog. On the way Windows bitmaps become panel bitmaps and back,
// panel fonts get their flash names, firmware files are read into download
// images for the file's device, CCF files add IR models to the device, and
// DMX scene data can be saved as a text or CSV listing.
#pragma once

#include <string>

#include "platform/base/String.h"
#include "project/FFile.h"

// What LoadFromDisk offers and how it loads.
enum PCFileKind : int { kPCFilePanel = 1, kPCFileFirmware = 2, kPCFileBridgeFilter = 3 };

class CPCFile : public CFFile {
 public:
  static constexpr int kFolderMax = 255;
  // The size a listing may reach before it ends with "\nNot enough data".
  static constexpr size_t kListingLimit = 16776961;
  static constexpr DWORD kListingMaxLength = 16777216;

  CPCFile() = default;
  ~CPCFile() override = default;
  CPCFile(const CPCFile&) = delete;
  CPCFile& operator=(const CPCFile&) = delete;

  // A PC file is never stored in a project.
  void Serialize(CArchive& ar) override { (void)ar; }
  using CFFile::Serialize;

  // 1 panel files, 2 firmware images, 3 bridge filter images; any other
  // value gets the panel dialog without the bitmap and font conversions.
  void SetFileKind(int kind) { m_nFileKind = kind; }
  int GetFileKind() const { return m_nFileKind; }
  // The extension that preselects the next dialog's filter ("bmp", "s19",
  // "pag_" ...); empty takes "Settings"/"LastLoadExt" at the next load.
  bool SetLoadExt(const CString& extension) {
    m_strLoadExt = extension;
    return true;
  }
  const CString& GetLoadExt() const { return m_strLoadExt; }
  // The dialogs' initial folder, 1..255 characters; false and unchanged otherwise.
  bool SetFolder(const char* text, int length);
  // Copies the folder (terminated) into buffer (256 bytes) and returns its
  // length; a null buffer gives the length only.
  int GetFolder(char* buffer) const;
  void SetFirmwareOptions(int options) { m_nFirmwareOptions = static_cast<DWORD>(options); }
  int GetFirmwareOptions() const { return static_cast<int>(m_nFirmwareOptions); }
  // Sets the confirm-conversion flag: FALSE lets Export convert a panel
  // bitmap without asking. The flash file's own modified flag is not touched.
  void SetModified(BOOL confirmConversion) { m_bConfirmConversion = confirmConversion ? 1 : 0; }
  bool GetConfirmConversion() const { return m_bConfirmConversion != 0; }
  CFFile* GetFlashFile() { return this; }

  // Reads the whole disk file into the data. False (data unchanged) for an
  // empty path, something that is not a readable file, an empty file, or one
  // the file's maximum length refuses (with the flash file's message).
  bool ReadDiskFile(const char* path);
  // The size of the disk file named by the auxiliary text; 0 when none.
  int GetDiskFileSize() const;
  static bool IsSRecordFile(const char* path, const char* name);
  static bool IsIntelHexFile(const char* path, const char* name);
  // Read a firmware file for this file's device and options into a new
  // download image (freed by the caller with delete[]); the image length, 0
  // on failure.
  int LoadSRecord(const char* path, BYTE** image) const;
  int LoadIntelHex(const char* path, BYTE** image) const;
  static bool GetFirmwareInfo(const BYTE* image, unsigned length, int* deviceCode, int* version, int* build);

  // The open-file dialog, format detection and conversions. True when the
  // object now holds the loaded file; on false it is as it was.
  bool LoadFromDisk();
  // The checks and conversions on the data.
  bool CheckWindowsBitmap() const;
  bool CheckFontFile() const;
  bool ImportWindowsBitmap();
  bool ConvertToBmp(int bottomUp);

  // Conversions and the save-file dialog; always false.
  bool Export();
  // Replaces the data (a DMX scene data file) by its listing: 1 text, any
  // other format CSV. The listing's name becomes the auxiliary text.
  void ExportText(int format);
  // Appends text to a listing, which ends at kListingLimit bytes with
  // "\nNot enough data" over its last 16 bytes; nothing is added after that.
  static void AppendText(std::string* listing, const char* text, size_t limit = kListingLimit);

  // When set, Export offers a DMX scene data file as a text or CSV listing;
  // every export clears it.
  BYTE m_bAskExportFormat = 0;

 protected:
  bool LoadFirmware(const CString& path, const CString& fileName, const CString& extension);
  bool LoadCcf(const CString& path, const CString& fileName);
  bool LoadOther(const CString& path, const CString& fileName, const CString& extension);
  // Refuses, with a message naming the file and what is wrong, data that does
  // not hold as the kind its name gives (or, for bridge filters, as a filter).
  bool CheckLoadedData(const CString& path, const CString& name, const std::vector<BYTE>& bytes) const;
  void WriteToDisk(const CString& path);

  BYTE m_bConfirmConversion = 1;
  DWORD m_nFirmwareOptions = 0;
  CString m_strLoadExt;
  int m_nFileKind = kPCFilePanel;
  CString m_strFolder;
};

// The name helpers. Each leaves out untouched when it returns false, unless
// said otherwise.
// A disk file name as a name of at most 12 characters: a name of at most 12
// is copied whole (a final '.' dropped) and gives true; a longer one keeps its
// first characters and ends with its extension ("averylongname.bmp" gives
// "averylon.bmp") and gives false.
bool ShortenFileName(const char* name, CString* out);
// The file name after the last folder separator of the path, when it has at
// most 12 characters.
bool ExtractShortFileName(const char* path, CString* out);
// The text after the last '.', when it has at most 3 characters.
bool ExtractFileExtension(const char* name, CString* out);
// "logo.bmp" gives "logo____BMP_", "mypicture.bmp" "mypicturBMP_"; false
// for a name shorter than 5 characters.
bool MakeBitmapFlashName(const char* name, CString* out);
bool MakeFontFlashName(const char* name, CString* out);
// "LOGO____BMP_" gives "LOGO____.bmp"; false for a name shorter than 5 characters.
bool MakeBmpFileName(const char* flashName, CString* out);
bool IsCcfExtension(const char* path, const char* extension);

// The entries of the file dialogs' filters, in "description|pattern|...||" form,
// and the 1-based entry that an extension preselects (0: none given).
const char* LoadFilterOf(int kind);
const char* SaveFilterOf(int kind);
int LoadFilterIndexOf(int kind, const CString& extension);
int SaveFilterIndexOf(int kind, const CString& extension);

// Exports a screen capture received from a panel: a PC file copy of the
// capture converted to a Windows bitmap without asking and offered in the
// save-file dialog.
void ExportScreenCapture(const CFFile* capture);
