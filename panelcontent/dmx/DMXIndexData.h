// The DMX scenes of one panel together with its scene index "SCENE001SCI_":
// loaded from every scene data and scene-name file of the device, edited in
// memory and written back as a whole.
#pragma once

#include <memory>

#include "panelcontent/dmx/DMXScene.h"
#include "project/FFile.h"

namespace dmxfile {
// Scene index: 00 42, version 00 01, "SCNIDX", 10-byte records, 10 zero bytes.
constexpr unsigned kIndexHeaderSize = 10;
constexpr unsigned kIndexRecordSize = 10;
constexpr unsigned kIndexTrailerSize = 10;
constexpr unsigned kIndexLimit = 65535;  // an index always stays below this
constexpr int kLastFreeSceneNumber = 65534;  // the editors never make scene 65535
inline unsigned IndexSize(unsigned scenes) { return kIndexHeaderSize + kIndexRecordSize * scenes + kIndexTrailerSize; }
void IndexHeaderImage(BYTE* out10);
}  // namespace dmxfile

class CTPDMXIndexData {
 public:
  CTPDMXIndexData() = default;
  virtual ~CTPDMXIndexData() = default;
  CTPDMXIndexData(const CTPDMXIndexData&) = delete;
  CTPDMXIndexData& operator=(const CTPDMXIndexData&) = delete;

  // Loads the device's scenes with its index; an index held from
  // StartSceneIndex stands for one the project does not have yet.
  bool Load(int deviceCode, int box);
  bool WriteSceneIndex();
  // Files a new empty index for the device into the project.
  static bool CreateSceneIndex(int deviceCode, int box);
  // Holds a new empty index for the device without filing it: it reaches the
  // project with the scenes, by WriteSceneIndex, or never.
  bool StartSceneIndex(int deviceCode, int box);
  static bool HasIndexFile(int deviceCode, int box);

  int GetSceneCount() const { return static_cast<int>(m_scenes.GetSize()); }
  CTPDMXScene* GetSceneAt(INT_PTR index) const { return m_scenes.GetAt(index); }
  bool FindScene(CTPDMXScene** scene, int number) const { return m_scenes.FindScene(scene, number); }
  bool FindSceneIndex(int number, INT_PTR* index) const { return m_scenes.FindIndex(number, index); }
  bool AddScene(CTPDMXScene* scene) { return m_scenes.Add(scene); }
  bool DeleteScene(CTPDMXScene* scene);
  CTPDMXScenes& GetScenes() { return m_scenes; }

  int GetLowestSceneNumber() const;
  // The first scene number no held scene has: 1..1023 first, then on up to
  // kLastFreeSceneNumber; 0 when every one of them is held.
  int GetFreeSceneNumber() const;
  int GetFreePresetNumber(int area) const;

  // Getters on the held index file.
  CFFile* GetIndexFile() const { return m_pIndexFile.get(); }
  int GetVersion() const;
  bool GetHeaderId(CString* text) const;
  bool GetRecord(int index, int* sceneNumber, int* dataFileNumber, int* dataOffset, int* nameFileNumber,
                 int* nameOffset) const;

  // The device's scene data (type 13) and scene-name (type 14) files in the
  // order of its file list.
  static int GetSceneFileCount(int deviceCode, int box);
  static bool GetSceneFileAt(int deviceCode, int box, CFFile** file, int n);
  static int GetNameFileCount(int deviceCode, int box);
  static bool GetNameFileAt(int deviceCode, int box, CFFile** file, int n);

  // Zeroes the last 10 bytes of an index image.
  static void ClearTrailer(BYTE* data, unsigned length);

 private:
  CTPDMXScenes m_scenes;
  std::unique_ptr<CFFile> m_pIndexFile;
};
