// CDeviceInfo: the identity of a network device (device code and box) and,
// for each of its five boards, the firmware and boot-loader versions and
// builds, the hardware id and the packet lengths the board accepts.
#pragma once

#include <array>

#include "platform/base/Archive.h"
#include "platform/base/Object.h"

constexpr int kBoardCount = 5;  // 0 the main board, 1..4 the accessory modules

class CDeviceInfoVals : public CObject {
  DECLARE_DYNAMIC(CDeviceInfoVals)

 public:
  CDeviceInfoVals() = default;
  CDeviceInfoVals(const CDeviceInfoVals& other) : CObject() { Copy(other); }
  CDeviceInfoVals& operator=(const CDeviceInfoVals& other) {
    Copy(other);
    return *this;
  }
  void Copy(const CDeviceInfoVals& source);
  bool operator==(const CDeviceInfoVals& other) const;

  int m_nVersion = 0;
  int m_nBuild = 0;
  int m_nBootVersion = 0;
  int m_nBootBuild = 0;
  int m_nHardwareId = 0;
  BYTE m_reserved[32] = {};  // carried, never interpreted
  int m_nReserved = 0;       // carried, never interpreted
  int m_nMaxRxLength = 0;
  int m_nMaxTxLength = 0;
};

class CDeviceInfo : public CObject {
  DECLARE_DYNAMIC(CDeviceInfo)

 public:
  // Bytes of one board in a version-6 identity record.
  static constexpr UINT kBoardRecordSize = 64;

  CDeviceInfo() = default;
  CDeviceInfo(const CDeviceInfo& other) : CObject() { Copy(&other); }
  CDeviceInfo& operator=(const CDeviceInfo& other) {
    Copy(&other);
    return *this;
  }

  CDeviceInfo* Copy(const CDeviceInfo* source);
  bool operator==(const CDeviceInfo& other) const;

  // A board outside 0..4 reads as 0 and is ignored by the setters.
  int GetVersion(int board) const { return Valid(board) ? m_vals[board].m_nVersion : 0; }
  void SetVersion(int value, int board) { if (Valid(board)) m_vals[board].m_nVersion = value; }
  int GetBuild(int board) const { return Valid(board) ? m_vals[board].m_nBuild : 0; }
  void SetBuild(int value, int board) { if (Valid(board)) m_vals[board].m_nBuild = value; }
  int GetBootVersion(int board) const { return Valid(board) ? m_vals[board].m_nBootVersion : 0; }
  void SetBootVersion(int value, int board) { if (Valid(board)) m_vals[board].m_nBootVersion = value; }
  int GetBootBuild(int board) const { return Valid(board) ? m_vals[board].m_nBootBuild : 0; }
  void SetBootBuild(int value, int board) { if (Valid(board)) m_vals[board].m_nBootBuild = value; }
  int GetHardwareId(int board) const { return Valid(board) ? m_vals[board].m_nHardwareId : 0; }
  void SetHardwareId(int value, int board) { if (Valid(board)) m_vals[board].m_nHardwareId = value; }
  int GetMaxRxLength(int board) const { return Valid(board) ? m_vals[board].m_nMaxRxLength : 0; }
  void SetMaxRxLength(int value, int board) { if (Valid(board)) m_vals[board].m_nMaxRxLength = value; }
  int GetMaxTxLength(int board) const { return Valid(board) ? m_vals[board].m_nMaxTxLength : 0; }
  void SetMaxTxLength(int value, int board) { if (Valid(board)) m_vals[board].m_nMaxTxLength = value; }

  // The value set of a board, null outside 0..4.
  CDeviceInfoVals* GetVals(int board) { return Valid(board) ? &m_vals[board] : nullptr; }
  const CDeviceInfoVals* GetVals(int board) const { return Valid(board) ? &m_vals[board] : nullptr; }

  // The project-file record of the given version. Loading changes nothing
  // unless the whole record was read.
  using CObject::Serialize;
  void Serialize(CArchive& ar, int version);

  int m_nDeviceCode = 0;
  int m_nBox = 0;

 private:
  static bool Valid(int board) { return board >= 0 && board < kBoardCount; }

  std::array<CDeviceInfoVals, kBoardCount> m_vals;
};
