/*
 * Holds a raw packet with its kind and length as a task, and keeps a list of buttons that each
 * carry one. Send passes on the bytes without a length, so SetPacket and the loading half of
 * Serialize accept only packets whose head agrees with the length stored. Archives go from
 * SerializeButtons through SerializeTask to Serialize with the same version, and below version 5
 * there is no task data at any level.
 */
#include "project/D2Task.h"

#include <algorithm>
#include <cstring>
#include <memory>

IMPLEMENT_DYNAMIC(CD2Task, CObject)
IMPLEMENT_DYNAMIC(CTPUserButton, CObject)
IMPLEMENT_SERIAL(CTPUserButtons, CObject, 1)

int CD2Task::PacketLength(const BYTE* packet) {
  if (!packet) return 0;
  if (IsVarnet1Start(packet[0])) return 8;
  // The second byte counts units of 4 bytes after the first four, so 2 gives 12 bytes and 31 gives
  // 128. The caller must have two readable bytes for this test.
  if (packet[0] == 0xAC && packet[1] >= 2 && packet[1] <= 31) return 4 * packet[1] + 4;
  return 0;
}

// The length comes from the packet itself, so the caller must have that many bytes behind the
// pointer. A refused packet leaves the old one in place.
bool CD2Task::SetPacket(const BYTE* packet) {
  int length = PacketLength(packet);
  if (!length) return false;
  m_packet.assign(packet, packet + length);
  m_nLength = length;
  m_nKind = length == 8 && IsVarnet1Start(packet[0]) ? kindVarnet1 : kindVarnet2;
  return true;
}

// On failure neither the buffer nor length is touched, and length may be null.
bool CD2Task::GetPacket(BYTE* buffer, int size, int* length) const {
  if ((m_nKind != kindVarnet1 && m_nKind != kindVarnet2) || !buffer || size < m_nLength) return false;
  std::copy(m_packet.begin(), m_packet.end(), buffer);
  if (length) *length = m_nLength;
  return true;
}

void CD2Task::Copy(const CD2Task* source) {
  if (!source || source == this) return;
  m_nKind = source->m_nKind;
  m_packet = source->m_packet;
  m_nLength = source->m_nLength;
  m_nReserved = source->m_nReserved;
}

bool CD2Task::Send(ITaskPacketSender* sender) const {
  if (!sender) return false;
  // 12 is the shortest length PacketLength gives for the second kind. An empty task is not sent.
  bool sendable = (m_nKind == kindVarnet1 && m_nLength == 8) || (m_nKind == kindVarnet2 && m_nLength >= 12);
  if (!sendable) return false;
  return sender->SendPacket(m_packet.data(), 0);
}

void CD2Task::Serialize(CArchive& ar, int version) {
  if (version < 5) return;
  if (ar.IsStoring()) {
    ar << m_nKind << m_nReserved << m_nLength;
    if (m_nLength > 0) ar.Write(m_packet.data(), static_cast<UINT>(m_nLength));
    return;
  }

  // Read into locals, so the task keeps its old contents if a check below throws.
  int kind = 0, reserved = 0, length = 0;
  ar >> kind >> reserved >> length;
  if (kind < kindNone || kind > kindVarnet2 || length < 0 || length > kMaxPacket)
    ar.ThrowError(CArchiveException::badIndex, "task kind or length");
  // Checked before the vector is sized, so a bad length does not lead to an allocation first.
  ar.CheckCount(static_cast<ULONGLONG>(length), 1, "task packet");
  std::vector<BYTE> packet(static_cast<size_t>(length));
  if (length > 0) ar.ReadExact(packet.data(), static_cast<UINT>(length));
  // The length must be the one the kind and the packet's head call for,
  // so that Send never hands on more than the packet holds.
  bool fits = kind == kindNone ? length == 0
                               : length >= 2 && PacketLength(packet.data()) == length &&
                                     (kind == kindVarnet1) == (length == 8 && IsVarnet1Start(packet[0]));
  // A packet starting 0xAC, 3 calls for 16 bytes, so a stored length of 12 is refused, as is a
  // kind that differs from the head.
  if (!fits) ar.ThrowError(CArchiveException::genericException, "task packet does not match its kind");
  m_nKind = kind;
  m_nReserved = reserved;
  m_nLength = length;
  m_packet = std::move(packet);
}

void CTPUserButton::SerializeTask(CArchive& ar, int version) {
  if (version < 5) return;
  if (ar.IsStoring()) {
    // Storing writes 1 even for an empty task; loading also takes 0, after which no task follows
    // and m_task stays as it was.
    ar << 1;
    m_task.Serialize(ar, version);
    return;
  }
  int hasTask = 0;
  ar >> hasTask;
  if (hasTask != 0 && hasTask != 1) ar.ThrowError(CArchiveException::genericException, "button task flag");
  if (hasTask) m_task.Serialize(ar, version);
}

CTPUserButtons::~CTPUserButtons() { RemoveAll(); }

// The list takes ownership and deletes the button in RemoveAll. Null is refused, so the loops need
// not test for it.
bool CTPUserButtons::Add(CTPUserButton* button) {
  if (!button) return false;
  m_buttons.Add(button);
  return true;
}

CTPUserButton* CTPUserButtons::GetButton(INT_PTR index) const {
  return index >= 0 && index < m_buttons.GetSize() ? m_buttons[index] : nullptr;
}

void CTPUserButtons::RemoveAll() {
  for (CTPUserButton* b : m_buttons) delete b;
  m_buttons.RemoveAll();
}

void CTPUserButtons::AddDefaultButtons() {
  for (int i = 0; i < kButtonCount; ++i) Add(new CTPUserButton);
}

void CTPUserButtons::SerializeButtons(CArchive& ar, int version) {
  if (ar.IsStoring()) {
    if (version < 5) return;
    ar << static_cast<int>(m_buttons.GetSize());
    for (CTPUserButton* b : m_buttons) b->SerializeTask(ar, version);
    return;
  }
  // Older archives hold nothing to read here, so the standard number of empty buttons is added
  // instead.
  if (version < 5) {
    AddDefaultButtons();
    return;
  }
  UINT count = 0;
  ar >> count;
  ar.CheckCount(count, 4, "user buttons");  // each button at least its flag
  // Buttons wait here until all are read. If one throws, they are freed and the list is unchanged.
  std::vector<std::unique_ptr<CTPUserButton>> read;
  for (UINT i = 0; i < count; ++i) {
    read.push_back(std::make_unique<CTPUserButton>());
    read.back()->SerializeTask(ar, version);
  }
  // Ownership passes to the list, behind any buttons it already has, as nothing is cleared first.
  for (auto& b : read) Add(b.release());
}
