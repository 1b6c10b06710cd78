/*
 * Copies, compares and archives a device's identity, leaving the values of each board to
 * CDeviceInfoVals. The fields are listed by hand, so a new one has to be added to Copy, operator==
 * and both directions of Serialize.
 */
#include "project/DeviceInfo.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CDeviceInfoVals, CObject)
IMPLEMENT_DYNAMIC(CDeviceInfo, CObject)

void CDeviceInfoVals::Copy(const CDeviceInfoVals& source) {
  // memcpy must not be given overlapping memory, which a self-copy would do.
  if (&source == this) return;
  m_nVersion = source.m_nVersion;
  m_nBuild = source.m_nBuild;
  m_nBootVersion = source.m_nBootVersion;
  m_nBootBuild = source.m_nBootBuild;
  m_nHardwareId = source.m_nHardwareId;
  std::memcpy(m_reserved, source.m_reserved, sizeof m_reserved);
  m_nReserved = source.m_nReserved;
  m_nMaxRxLength = source.m_nMaxRxLength;
  m_nMaxTxLength = source.m_nMaxTxLength;
}

bool CDeviceInfoVals::operator==(const CDeviceInfoVals& o) const {
  return m_nVersion == o.m_nVersion && m_nBuild == o.m_nBuild && m_nBootVersion == o.m_nBootVersion &&
         m_nBootBuild == o.m_nBootBuild && m_nHardwareId == o.m_nHardwareId &&
         std::memcmp(m_reserved, o.m_reserved, sizeof m_reserved) == 0 && m_nReserved == o.m_nReserved &&
         m_nMaxRxLength == o.m_nMaxRxLength && m_nMaxTxLength == o.m_nMaxTxLength;
}

CDeviceInfo* CDeviceInfo::Copy(const CDeviceInfo* source) {
  if (!source || source == this) return this;
  m_nDeviceCode = source->m_nDeviceCode;
  m_nBox = source->m_nBox;
  for (int b = 0; b < kBoardCount; ++b) m_vals[b].Copy(source->m_vals[b]);
  return this;
}

bool CDeviceInfo::operator==(const CDeviceInfo& o) const {
  return m_nDeviceCode == o.m_nDeviceCode && m_nBox == o.m_nBox && m_vals == o.m_vals;
}

void CDeviceInfo::Serialize(CArchive& ar, int version) {
  if (ar.IsStoring()) {
    ar << m_nDeviceCode << m_nBox;
    if (version >= 6) {
      ar << kBoardCount;
      for (const CDeviceInfoVals& v : m_vals) {
        // One board takes six ints, 32 raw bytes and two ints: 24 + 32 + 8 = 64 bytes. Loading
        // reads them in this same order.
        ar << v.m_nVersion << v.m_nBuild << v.m_nBootVersion << v.m_nBootBuild << v.m_nHardwareId << v.m_nReserved;
        ar.Write(v.m_reserved, sizeof v.m_reserved);
        ar << v.m_nMaxRxLength << v.m_nMaxTxLength;
      }
    }
    return;
  }

  int code = 0;
  int box = 0;
  ar >> code >> box;
  // Short records leave m_vals as it was; CDeviceData::Serialize counts on this when it loads into
  // a copy of its present identity.
  if (version < 6) {
    m_nDeviceCode = code;
    m_nBox = box;
    return;
  }
  int storedBoards = 0;
  ar >> storedBoards;  // five board records follow whatever it says
  // Boards are gathered in a local array, so an exception partway through leaves every member as
  // it was.
  std::array<CDeviceInfoVals, kBoardCount> vals;
  for (CDeviceInfoVals& v : vals) {
    ar >> v.m_nVersion >> v.m_nBuild >> v.m_nBootVersion >> v.m_nBootBuild >> v.m_nHardwareId >> v.m_nReserved;
    ar.ReadExact(v.m_reserved, sizeof v.m_reserved);
    ar >> v.m_nMaxRxLength >> v.m_nMaxTxLength;
  }
  m_nDeviceCode = code;
  m_nBox = box;
  m_vals = vals;
}
