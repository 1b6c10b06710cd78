// The pair of DMX scene files being read or written: one scene data file
// "SCENE%03dSCN_" and one scene-name file "SCENE%03dSNM_", held as copies.
#pragma once

#include <memory>

#include "panelcontent/dmx/DMXScene.h"
#include "project/FFile.h"

namespace dmxfile {
// Scene data file: 00 40, version 00 01, "SCENES", count, offset table, records.
constexpr unsigned kSceneHeaderSize = 12;
constexpr unsigned kSceneFileLimit = 0xFF00;  // a data file always stays below this
// Scene-name file: 00 41, version 00 01, "SCNAME", entries.
constexpr unsigned kNameHeaderSize = 10;
constexpr unsigned kNameFileContinueLimit = 65633;
constexpr int kMaxSceneName = 100;
constexpr unsigned kRecordHeaderSize = 11;
constexpr unsigned kMaxRecordSize = 11 + 2 * 32 + 512;  // 587
constexpr int kMaxFileNumber = 255;

// One entry of a scene-name file, as the walk finds it.
struct NameEntry {
  unsigned position = 0;  // of the 3-byte scene number
  int number = 0;
  unsigned textStart = 0;
  int textLength = 0;  // characters before the NUL, or up to 101 without one
  unsigned next = 0;   // where the next entry starts
};
// The entry at position; false where the walk ends (a number 0, or fewer than
// three bytes left).
bool NextNameEntry(const BYTE* data, unsigned length, unsigned position, NameEntry* entry);
// True when a whole record (header, every channel mask and level) lies inside the data.
bool RecordFits(const BYTE* data, unsigned length, unsigned position, unsigned* recordLength = nullptr);
CString SceneFileName(int fileNumber);
CString NameFileName(int fileNumber);
}  // namespace dmxfile

class CTPDMXSceneData {
 public:
  CTPDMXSceneData() = default;
  virtual ~CTPDMXSceneData() = default;
  CTPDMXSceneData(const CTPDMXSceneData&) = delete;
  CTPDMXSceneData& operator=(const CTPDMXSceneData&) = delete;

  bool SetSceneFile(const CFFile* file);
  bool SetNameFile(const CFFile* file);
  CFFile* GetSceneFile() const { return m_pSceneFile.get(); }
  CFFile* GetNameFile() const { return m_pNameFile.get(); }
  int GetCurrentSceneFileNumber() const { return m_nSceneFileNumber; }
  int GetCurrentNameFileNumber() const { return m_nNameFileNumber; }

  // Getters on the held scene data file; each checks presence and length first.
  int GetSceneFileVersion() const;
  int GetSceneCount() const;
  bool GetScene(CTPDMXScene* scene, int index) const;
  bool GetSceneFileHeaderId(CString* text) const;
  int FindSceneOffset(int number) const;

  // Getters on the held scene-name file.
  int GetNameFileVersion() const;
  bool GetNameFileHeaderId(CString* text) const;
  int GetNameCount() const;
  bool GetNameEntry(CTPDMXScene* scene, int index) const;

  // New files are held only; the caller puts copies into the project.
  bool NewSceneFile(int deviceCode, int box, int fileNumber, bool newNameFile);
  bool CreateSceneNameFile(int deviceCode, int box, int fileNumber);
  bool ContinueNameFile(int deviceCode, int box);
  bool AppendScene(CTPDMXScene* scene);
  // Whether the scene's name entry still fits the held scene-name file, so
  // that its position stays addressable by the index's 16-bit field.
  bool NameFits(const CTPDMXScene& scene) const;
  bool OpenSceneFile(int deviceCode, int box, int fileNumber);
  static bool SceneFileExists(int deviceCode, int box, int fileNumber);
  static int FindFreeSceneFileNumber(int deviceCode, int box);

  // The record layout.
  static int GetSceneRecordSize(const CTPDMXScene& scene);
  static DWORD GetBlockMask(const CTPDMXScene& scene);
  // Writes the record at out (GetSceneRecordSize bytes); returns its size.
  static int EncodeScene(const CTPDMXScene& scene, BYTE* out);
  // Decodes the record at position; false, scene cleared, when it does not
  // lie wholly inside the data.
  static bool DecodeScene(CTPDMXScene* scene, const BYTE* data, unsigned length, unsigned position);
  // Gives the scene the entry's number and name (the scene is cleared first
  // when the numbers differ).
  static void DecodeNameEntry(CTPDMXScene* scene, const BYTE* data, const dmxfile::NameEntry& entry);

  // The bytes of empty files, as NewSceneFile and CreateSceneNameFile hold them.
  static void EmptySceneFileImage(BYTE* out12);
  static void EmptyNameFileImage(BYTE* out10);

 private:
  unsigned SceneData(const BYTE** data) const;
  unsigned NameData(const BYTE** data) const;

  int m_nNameFileNumber = 0;
  int m_nSceneFileNumber = 0;
  std::unique_ptr<CFFile> m_pNameFile;
  std::unique_ptr<CFFile> m_pSceneFile;
};
