// The area messages of CVarnetPacketSender: motion and PE-cell suspend and
// resume, panel lock and unlock, panic and unpanic; each as a Varnet2 or
// Varnet1 packet, or through the server's request method.
#include "comm/VarnetPacketSender.h"
#include "comm/VarnetPacketSenderDetail.h"

using namespace sender_detail;

namespace {

// Turns each area command into one call of AreaMessage, which sorts it into one of three shapes:
// sensor messages carry data and a value, panic messages a value only, and lock messages neither.
// The shape then decides what is sent by whichever route applies: a server call when the protocol
// is not the packet one, otherwise a Varnet1 or Varnet2 packet. The result is that of the send or
// call.
enum AreaKind { kSensor, kLock, kPanic };

}  // namespace

bool CVarnetPacketSender::AreaMessage(int method, BYTE opcode, BYTE code, int area, int join, int data, int value,
                                      bool hasData, BYTE v1Opcode, int protocol) {
  // Opcode 0x51 alone makes a sensor message. Under 0x54, hasData separates panic from lock, so a
  // panic with value 0 is still a panic.
  const AreaKind kind = opcode == 0x51 ? kSensor : (hasData ? kPanic : kLock);
  if (protocol != kProtocolPacket) {
    const LONG clientId = m_connection->GetClientId();
    switch (kind) {
      case kSensor: return CallServer(method, {clientId, P01(protocol), area, join, data, value});
      case kPanic: return CallServer(method, {clientId, P01(protocol), area, join, value});
      case kLock: return CallServer(method, {clientId, P01(protocol), area, join});
    }
    // Every kind returns above, so only a number outside the enum would get here.
    return false;
  }
  if (!Varnet2()) {
    switch (kind) {
      // The Varnet1 form has no room for a value.
      case kSensor:
        // A value other than 0 returns false with nothing sent, rather than dropping the value
        // silently.
        return value == 0 && SendVarnet1(kVarnet1AreaStart, area, data, v1Opcode, 0, 0, join);
      // The value is passed whole and again divided by 256: 1000 goes as 1000 and 3.
      case kPanic: return SendVarnet1(kVarnet1AreaStart, area, value, v1Opcode, value / 256, 0, join);
      case kLock: return SendVarnet1(kVarnet1AreaStart, area, 0, v1Opcode, 0, 0, join);
    }
    return false;
  }
  // Zeroed first, because a lock leaves bytes 11 to 13 unset and a panic leaves byte 11; the
  // packet is 14 bytes long for every kind.
  BYTE p[kVarnetMaxPacket] = {};
  PutAreaHead(p, opcode, kSourceD3, area, join);
  p[9] = code;
  p[10] = 0;
  if (kind == kSensor) p[11] = Lo(data);
  if (kind != kLock) Put16(p + 12, value);
  return SendBuilt(p, 14);
}

bool CVarnetPacketSender::SuspendMotion(int area, int join, int data, int value, int protocol) {
  return AreaMessage(kMethodSuspendMotion, 0x51, 0, area, join, data, value, true, 0x2C, protocol);
}
bool CVarnetPacketSender::ResumeMotion(int area, int join, int data, int value, int protocol) {
  return AreaMessage(kMethodResumeMotion, 0x51, 1, area, join, data, value, true, 0x2D, protocol);
}
bool CVarnetPacketSender::SuspendPE(int area, int join, int data, int value, int protocol) {
  return AreaMessage(kMethodSuspendPE, 0x51, 2, area, join, data, value, true, 0x1C, protocol);
}
bool CVarnetPacketSender::ResumePE(int area, int join, int data, int value, int protocol) {
  return AreaMessage(kMethodResumePE, 0x51, 3, area, join, data, value, true, 0x1D, protocol);
}
// Lock and panic share opcode 0x54 and divide its codes: 0 and 1 here, 2 and 3 for Panic and
// Unpanic.
bool CVarnetPacketSender::LockPanel(int area, int join, int protocol) {
  return AreaMessage(kMethodLockPanel, 0x54, 0, area, join, 0, 0, false, 0x15, protocol);
}
bool CVarnetPacketSender::UnlockPanel(int area, int join, int protocol) {
  return AreaMessage(kMethodUnlockPanel, 0x54, 1, area, join, 0, 0, false, 0x1D, protocol);
}
bool CVarnetPacketSender::Panic(int area, int join, int value, int protocol) {
  return AreaMessage(kMethodPanic, 0x54, 2, area, join, 0, value, true, 0x17, protocol);
}
bool CVarnetPacketSender::Unpanic(int area, int join, int value, int protocol) {
  return AreaMessage(kMethodUnpanic, 0x54, 3, area, join, 0, value, true, 0x18, protocol);
}
