/*
 * Holds a scene as one 16-bit level per DMX channel, with -1 for a channel the scene leaves out,
 * plus its numbers, name and file positions. Channels count from 1 in calls but from 0 in the
 * array and the bit masks. The scene list owns its scenes, finds them by number with a linear
 * search and refuses a second scene of the same number in Add.
 */
#include "panelcontent/dmx/DMXScene.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CTPDMXScene, CObject)
IMPLEMENT_SERIAL(CTPDMXScenes, CObject, 1)

CTPDMXScene::CTPDMXScene() { Clear(); }

int CTPDMXScene::GetLevel(int channel) const {
  if (channel < 1 || channel > kMaxChannel) return 0;
  return m_levels[channel - 1];
}

bool CTPDMXScene::SetLevel(int channel, int level) {
  if (channel < 1 || channel > kMaxChannel) return false;
  // A level that does not fit 16 bits takes the channel out of the scene instead of wrapping:
  // 40000 would otherwise become -25536.
  m_levels[channel - 1] = level >= INT16_MIN && level <= INT16_MAX ? static_cast<int16_t>(level) : int16_t{-1};
  return true;
}

int CTPDMXScene::GetChannelCount() const {
  int count = 0;
  for (int16_t level : m_levels) count += IsLevel(level) ? 1 : 0;
  return count;
}

// n counts from 0 over the channels with a level, while the result counts from 1: levels on 3, 7
// and 12 with n = 1 give 7.
bool CTPDMXScene::GetNthChannel(int n, int* channel) const {
  if (n < 0 || n > kMaxChannel) return false;
  int seen = 0;
  for (int c = 0; c < kMaxChannel; ++c) {
    if (!IsLevel(m_levels[c])) continue;
    if (seen == n) {
      if (channel) *channel = c + 1;
      return true;
    }
    ++seen;
  }
  return false;
}

void CTPDMXScene::Clear() {
  m_nNameFileNumber = m_nDataFileNumber = m_nNameOffset = m_nDataOffset = 0;
  m_strName.Empty();
  for (int16_t& level : m_levels) level = -1;
  m_nPreset = m_nArea = m_nNumber = 0;
}

void CTPDMXScene::CopyFrom(const CTPDMXScene& other) {
  if (&other == this) return;
  std::memcpy(m_levels, other.m_levels, sizeof m_levels);
  m_nNumber = other.m_nNumber;
  m_nArea = other.m_nArea;
  m_nPreset = other.m_nPreset;
  m_strName = other.m_strName;
  m_nNameFileNumber = other.m_nNameFileNumber;
  m_nDataFileNumber = other.m_nDataFileNumber;
  m_nNameOffset = other.m_nNameOffset;
  m_nDataOffset = other.m_nDataOffset;
}

void CTPDMXScene::GetChannelMask(BYTE* mask) const {
  std::memset(mask, 0, kMaxChannel / 8);
  for (int c = 0; c < kMaxChannel; ++c) {
    // Lowest bit first: channel 10 is c = 9, so byte 1, bit 1.
    if (IsLevel(m_levels[c])) mask[c / 8] |= static_cast<BYTE>(1u << (c % 8));
  }
}

void CTPDMXScene::ApplyChannelMask(const BYTE* mask) {
  for (int c = 0; c < kMaxChannel; ++c) {
    bool selected = (mask[c / 8] >> (c % 8)) & 1;
    if (!selected) {
      m_levels[c] = -1;
    } else if (!IsLevel(m_levels[c])) {
      // Only newly selected channels start at 254; levels already set are kept.
      m_levels[c] = 254;
    }
  }
}

CTPDMXScene* CTPDMXScenes::GetAt(INT_PTR index) const {
  if (index < 0 || index >= GetSize()) return nullptr;
  return m_scenes[static_cast<size_t>(index)].get();
}

bool CTPDMXScenes::FindIndex(int number, INT_PTR* index) const {
  if (number == 0) return false;
  for (size_t i = 0; i < m_scenes.size(); ++i) {
    if (m_scenes[i]->GetNumber() == number) {
      if (index) *index = static_cast<INT_PTR>(i);
      return true;
    }
  }
  return false;
}

bool CTPDMXScenes::FindScene(CTPDMXScene** scene, int number) const {
  INT_PTR index = -1;
  if (!FindIndex(number, &index)) return false;
  if (scene) *scene = GetAt(index);
  return true;
}

// The list owns the scene only when this returns true; otherwise it still belongs to the caller.
bool CTPDMXScenes::Add(CTPDMXScene* scene) {
  if (!scene) return false;
  // Number 0 is never found by number, so it can only be held once as well.
  for (const auto& held : m_scenes) {
    if (held->GetNumber() == scene->GetNumber()) return false;
  }
  m_scenes.emplace_back(scene);
  return true;
}

void CTPDMXScenes::RemoveAt(INT_PTR index) {
  if (index < 0 || index >= GetSize()) return;
  // Later scenes move down one index, so indexes found earlier must be looked up again.
  m_scenes.erase(m_scenes.begin() + index);
}
