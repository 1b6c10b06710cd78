// Stored packet tasks and the user toolbar's ten buttons: each button owns one
// task, a Varnet1 or Varnet2 packet the user typed in, sent when clicked.
#pragma once

#include <vector>

#include "platform/base/Archive.h"
#include "platform/base/Collections.h"
#include "platform/base/Object.h"

// The application's packet sender as tasks see it: one packet with the
// checksum bytes as stored (the link completes them), and a lead value.
class ITaskPacketSender {
 public:
  virtual ~ITaskPacketSender() = default;
  virtual bool SendPacket(const BYTE* packet, int leadValue) = 0;
};

class CD2Task : public CObject {
  DECLARE_DYNAMIC(CD2Task)

 public:
  enum Kind { kindNone = 0, kindVarnet1 = 1, kindVarnet2 = 2 };
  static constexpr int kMaxPacket = 128;

  CD2Task() = default;
  CD2Task(const CD2Task& other) : CObject() { Copy(&other); }
  CD2Task& operator=(const CD2Task& other) {
    Copy(&other);
    return *this;
  }

  // Takes a packet by its first byte: 0x1C, 0x3C, 0x5C, 0x6C make an 8-byte
  // Varnet1 task; 0xAC a Varnet2 task of 4n+4 bytes (n = byte 1, 2..31).
  // Anything else leaves the task unchanged.
  bool SetPacket(const BYTE* packet);
  // Copies the packet out; false when there is none or it does not fit.
  bool GetPacket(BYTE* buffer, int size, int* length) const;
  void Copy(const CD2Task* source);
  // Sends a Varnet1 task of 8 bytes or a Varnet2 task of at least 12 bytes.
  bool Send(ITaskPacketSender* sender) const;

  int GetKind() const { return m_nKind; }
  int GetLength() const { return m_nLength; }
  int GetReserved() const { return m_nReserved; }

  // The task record (version 5 and later). A record whose length does not
  // fit its kind is refused with the archive error and changes nothing.
  using CObject::Serialize;
  void Serialize(CArchive& ar, int version);

  static bool IsVarnet1Start(BYTE b) { return b == 0x1C || b == 0x3C || b == 0x5C || b == 0x6C; }
  // The length a packet's head calls for, 0 when it is not a packet a task holds.
  static int PacketLength(const BYTE* packet);

 private:
  int m_nKind = kindNone;
  std::vector<BYTE> m_packet;
  int m_nLength = 0;
  int m_nReserved = -1;  // carried, never interpreted
};

class CTPUserButton : public CObject {
  DECLARE_DYNAMIC(CTPUserButton)

 public:
  CTPUserButton() = default;

  bool Run(ITaskPacketSender* sender) const { return m_task.Send(sender); }
  CD2Task* GetTask() { return &m_task; }
  const CD2Task* GetTask() const { return &m_task; }

  void SerializeTask(CArchive& ar, int version);

 private:
  CD2Task m_task;
};

class CTPUserButtons : public CObject {
  DECLARE_SERIAL(CTPUserButtons)

 public:
  static constexpr int kButtonCount = 10;  // "B 1" to "B 10"

  CTPUserButtons() = default;
  ~CTPUserButtons() override;
  CTPUserButtons(const CTPUserButtons&) = delete;
  CTPUserButtons& operator=(const CTPUserButtons&) = delete;

  bool Add(CTPUserButton* button);
  INT_PTR GetCount() const { return m_buttons.GetSize(); }
  CTPUserButton* GetButton(INT_PTR index) const;
  void RemoveAll();
  // Appends ten buttons with empty tasks.
  void AddDefaultButtons();

  // The list record: nothing before version 5 (reading gives ten empty
  // buttons); from version 5 the count and each button. Reading appends only
  // when the whole record was read.
  void SerializeButtons(CArchive& ar, int version);

 private:
  CArray<CTPUserButton*> m_buttons;
};
