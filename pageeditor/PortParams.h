// CPortParams: the four parameter words of a widget. Each word carries the
// network settings of one port; a per-word layout flag says where two of
// them ("Request from Network" and "Follow Network") sit.
#pragma once

#include "platform/base/Types.h"

class CPortParams {
 public:
  static constexpr int kCount = 4;
  static constexpr WORD kDefaultWord = 0x9C00;

  CPortParams();
  virtual ~CPortParams() = default;
  CPortParams(const CPortParams&) = default;
  CPortParams& operator=(const CPortParams&) = default;

  // Entry 0..3; out of range reads 0 and writes nothing.
  WORD GetWord(int entry) const;
  bool SetWord(WORD word, int entry);
  BYTE GetLayoutFlag(int entry) const;
  bool SetLayoutFlag(BYTE flag, int entry);

  // The set operations take entry -1 for entries 0 and 1 together.
  bool SetRequestFromNetwork(bool on, int entry);
  bool IsRequestFromNetwork(int entry) const;
  bool SetFollowNetwork(bool on, int entry);
  bool IsFollowNetwork(int entry) const;
  bool SetMute(bool on, int entry);
  bool IsMute(int entry) const;
  bool SetBit13(bool on, int entry);
  bool SetBit11(bool on, int entry);
  bool SetBit10(bool on, int entry);

  // The words only; the layout flags stay.
  void CopyWords(const CPortParams& other);
  // The state of the parameters of a fresh action, area link or one touch.
  void ResetParams();

  bool operator==(const CPortParams& other) const;

 private:
  static bool Valid(int entry) { return entry >= 0 && entry < kCount; }
  bool SetBit(int bitFlagSet, int bitFlagClear, bool on, int entry);
  bool TestBit(int bitFlagSet, int bitFlagClear, int entry) const;

  WORD m_words[kCount];
  BYTE m_layout[kCount];
};
