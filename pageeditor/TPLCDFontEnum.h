// A device's font list, the flash file "FONTENUMFID_": "FONTID", version 1,
// a record count, then 16-byte records of font number, language and the font
// file's 12-character flash name (all numbers big-endian). Widgets name their
// font by its number; number 1 is the default font, 0 and 0xFFFF mark
// records that may be reused for it. The object works on its own copy of one
// list; changes reach the project only through Store. It also hands out the
// panel's built-in system font as the file "TPSYTEM_FNT_".
#pragma once

#include <memory>
#include <vector>

#include "platform/base/String.h"

class CFFile;

class CTPLCDFontEnum {
 public:
  static constexpr int kHeaderSize = 10;
  static constexpr int kRecordSize = 16;
  static constexpr int kNameLength = 12;
  static constexpr int kDefaultFontNumber = 1;
  static constexpr int kMaxFontNumber = 0xFFFE;
  // The name the list is filed under.
  static constexpr char kListName[] = "FONTENUMFID_";

  CTPLCDFontEnum();
  virtual ~CTPLCDFontEnum();
  CTPLCDFontEnum(const CTPLCDFontEnum&) = delete;
  CTPLCDFontEnum& operator=(const CTPLCDFontEnum&) = delete;

  static bool DeviceHasFontList(int deviceCode, int box);
  // Remembers the device and holds a copy of its first font list.
  bool ReadForDevice(int deviceCode, int box);
  // Holds a copy of the file, data included, in place of the held one.
  bool Attach(const CFFile* file);
  const CFFile* GetFile() const { return m_file.get(); }

  bool GetHeaderId(CString* id) const;
  int GetVersion() const;
  int GetCount() const;
  // Fields of record index, read only when the held list holds them.
  bool GetFontNumber(int* number, int index) const;
  bool GetFontLanguage(int* language, int index) const;
  bool GetFileName(CString* name, int index) const;
  // The first record with that number.
  bool FindFont(int number, int* index) const;

  // Each changes the held list and stores it at once; false when the field is
  // not in the list or the project refuses it.
  bool SetCount(int count);
  bool SetFontNumber(int number, int index);
  bool SetFontLanguage(int language, int index);
  bool SetFileName(const CString& name, int index);  // exactly 12 characters
  // Hands a copy of the held list to the project in place of the file of the same name.
  bool Store();

  // The remembered device's font files, in project order.
  int CountFontFiles() const;
  bool GetFontFileAt(CFFile** file, int index) const;
  bool FindFontFileByName(CFFile** file, const CString& name) const;
  // The font file that the list gives that number; the project keeps it.
  bool GetFontFile(CFFile** file, int number) const;

  // The highest font number over all of the device's lists, leaving the last
  // list held; records numbered 0 and 0xFFFF are reusable and not counted.
  int GetMaxFontNumber(int deviceCode, int box);
  // Builds the device's list from its font files, numbered from 2, language 1.
  bool WriteEnumFile(int deviceCode, int box);
  // Appends a record for the font file with the next free number.
  bool AddFont(int deviceCode, int box, int* number, int language, const CString& fileName);
  // Makes the (last) record with that number the default: the first reusable
  // record, or a new one, takes its language and name and the number 1.
  bool SetDefaultFont(int number);
  bool ReadAndSetDefaultFont(int deviceCode, int box, int number);

  // The built-in system font, named "TPSYTEM_FNT_".
  static bool GetSystemFontFile(CFFile* file);

 private:
  size_t HeldSize() const;
  const BYTE* HeldData() const;
  bool HasField(int index, int offset, int width) const;
  int ReadWord(size_t at) const;
  // Replaces the held list's bytes and stores the list; on refusal the held
  // list goes back to what it was.
  bool Commit(std::vector<BYTE> bytes);

  int m_deviceCode = -1;
  int m_box = -1;
  std::unique_ptr<CFFile> m_file;
};
