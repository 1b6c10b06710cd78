// One DMX scene of a touch panel, and the owning array of a panel's scenes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/Object.h"
#include "platform/base/String.h"

class CTPDMXScene : public CObject {
  DECLARE_DYNAMIC(CTPDMXScene)

 public:
  static constexpr int kMaxChannel = 512;
  static constexpr int kMaxNumber = 0xFFFFFF;  // scene numbers are 24-bit

  CTPDMXScene();

  // Channel 1..512; -1 = not in the scene, 0..255 = its level. Any other stored
  // value counts as "not in the scene" everywhere.
  int GetLevel(int channel) const;
  bool SetLevel(int channel, int level);
  static bool IsLevel(int level) { return level >= 0 && level <= 255; }

  int GetNumber() const { return m_nNumber; }
  void SetNumber(int number) { m_nNumber = number; }
  int GetArea() const { return m_nArea; }
  void SetArea(int area) { m_nArea = area; }
  int GetPreset() const { return m_nPreset; }
  void SetPreset(int preset) { m_nPreset = preset; }
  CString& GetName() { return m_strName; }
  const CString& GetName() const { return m_strName; }
  void SetName(const CString& name) { m_strName = name; }

  int GetNameFileNumber() const { return m_nNameFileNumber; }
  void SetNameFileNumber(int n) { m_nNameFileNumber = n; }
  int GetDataFileNumber() const { return m_nDataFileNumber; }
  void SetDataFileNumber(int n) { m_nDataFileNumber = n; }
  int GetNameOffset() const { return m_nNameOffset; }
  void SetNameOffset(int n) { m_nNameOffset = n; }
  int GetDataOffset() const { return m_nDataOffset; }
  void SetDataOffset(int n) { m_nDataOffset = n; }

  int GetChannelCount() const;
  // The channel number (1-based) of the n-th channel in the scene, counting from 0.
  bool GetNthChannel(int n, int* channel) const;
  int GetMaxChannel() const { return kMaxChannel; }

  void Clear();
  void CopyFrom(const CTPDMXScene& other);

  // 64 bytes, bit (c-1) % 8 of byte (c-1) / 8 for channel c.
  void GetChannelMask(BYTE* mask) const;
  // Channels whose bit is clear leave the scene; newly selected ones get 254.
  void ApplyChannelMask(const BYTE* mask);

 private:
  int m_nNameFileNumber = 0;
  int m_nDataFileNumber = 0;
  int m_nNameOffset = 0;
  int m_nDataOffset = 0;
  CString m_strName;
  // Levels are kept in 16 bits: a panel has thousands of scenes of 512
  // channels each. A value beyond 16 bits is kept as -1 (not in the scene).
  int16_t m_levels[kMaxChannel];
  int m_nPreset = 0;
  int m_nArea = 0;
  int m_nNumber = 0;
};

// The scenes of one panel; scene numbers are unique and the array owns its scenes.
class CTPDMXScenes : public CObject {
  DECLARE_SERIAL(CTPDMXScenes)

 public:
  CTPDMXScenes() = default;
  ~CTPDMXScenes() override = default;
  CTPDMXScenes(const CTPDMXScenes&) = delete;
  CTPDMXScenes& operator=(const CTPDMXScenes&) = delete;

  INT_PTR GetSize() const { return static_cast<INT_PTR>(m_scenes.size()); }
  INT_PTR GetCount() const { return GetSize(); }
  // Null outside the array.
  CTPDMXScene* GetAt(INT_PTR index) const;
  bool FindIndex(int number, INT_PTR* index) const;
  bool FindScene(CTPDMXScene** scene, int number) const;
  // Takes ownership on success; refuses null and a number already held.
  bool Add(CTPDMXScene* scene);
  // Takes ownership without looking for the number: for a caller that has
  // made sure it is not held (a load of thousands of scenes).
  void AddUnique(CTPDMXScene* scene) { m_scenes.emplace_back(scene); }
  // Deletes the scene at the index.
  void RemoveAt(INT_PTR index);
  void RemoveAll() { m_scenes.clear(); }

 private:
  std::vector<std::unique_ptr<CTPDMXScene>> m_scenes;
};
