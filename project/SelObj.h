// CSelObj: names one item of the project (a device, a flash file, an EEPROM
// image or an IR model). It is the document's selection, the hint object of
// view updates and the argument that tells an editor what to work on.
#pragma once

#include <cstddef>

#include "platform/base/Object.h"
#include "platform/base/String.h"

// What a selection names; 0 names no file (a node that only sets the board).
constexpr int SELKIND_DEVICE = 1;      // device code and box
constexpr int SELKIND_FLASHFILE = 2;   // device code, box and name
constexpr int SELKIND_EEPROM = 4;      // device code, box and board
constexpr int SELKIND_IRMODEL = 8;     // device code, box, name and index

class CSelObj : public CObject {
  DECLARE_DYNAMIC(CSelObj)

 public:
  static constexpr int kNameSize = 128;   // the field, terminator included
  static constexpr int kMaxName = 126;    // longest name SetName accepts

  CSelObj() = default;

  bool SetDevice(int code, int box);
  bool GetDevice(int* code, int* box) const;

  bool SetName(const char* name);
  // Copies the name and its terminator into buffer (kNameSize bytes) and
  // returns its length; 0 and the buffer untouched for an empty or
  // unreadable name.
  int GetName(char* buffer) const;
  // The same, into a buffer of size bytes; 0 and untouched when it does not fit.
  int GetName(char* buffer, size_t size) const;
  CString GetNameString() const;

  void SetKind(int kind) { m_nKind = kind; }
  int GetKind() const { return m_nKind; }
  void SetBoard(int board) { m_nBoard = board; }
  int GetBoard() const { return m_nBoard; }
  void SetIndex(int index) { m_nIndex = index; }
  int GetIndex() const { return m_nIndex; }

  bool Copy(const CSelObj* other);
  // Device code, box, kind, name, board and index all equal.
  bool IsEqual(const CSelObj* other) const;

  // Fields are public: the device tree and the tests write them directly.
  int m_nBoard = 0;
  int m_nKind = 0;
  char m_szName[kNameSize] = {};
  int m_nBox = 0;
  int m_nDeviceCode = 0;
  int m_nIndex = -1;

 private:
  // Length of the stored name, or -1 when it is not a name SetName could have made.
  int NameLength() const;
};
