// One bridge port's serial settings: 16 bit-packed bytes in the bridge's
// EEPROM image, port 1 at bytes 64..79 and port 2 at 80..95. Bits this
// program does not use (byte 1 bits 6-7, byte 15 bits 0-2 and 5) belong to
// the bridge and are kept as found.
#pragma once

#include "platform/base/Types.h"

class CFFile;

constexpr unsigned kCommsSettingsSize = 16;
constexpr unsigned kCommsSettingsOffset = 64;

// Protocol codes (byte 0).
enum CommsProtocol : int {
  kProtocolVarnet = 0,
  kProtocolVarnet1Only = 1,
  kProtocolVarnet2Only = 2,
  kProtocolRS232 = 3,
  kProtocolDMX = 4,
  kProtocolDetect = 5,
  kProtocolClosed = 14,
};

// The page's choices in button order, and what they store.
struct ProtocolChoiceEntry {
  int code;
  const char* text;
};
extern const ProtocolChoiceEntry kProtocolChoices[7];  // "Varnet" .. "Detect", "Closed"

struct BaudChoiceEntry {
  int code;
  const char* text;
};
extern const BaudChoiceEntry kBaudChoices[14];  // buttons 1048..1061
constexpr int kDefaultBaudCode = 9;             // "9600"

// Handshake combo items "No Handshake", "RTS CTS", "V24".
constexpr int kHandshakeCodes[3] = {0, 2, 3};

bool IsValidPort(int port);

class CCommsSettings {
 public:
  CCommsSettings() = default;
  virtual ~CCommsSettings() = default;

  // Port 0 or 1 of an image longer than 96 bytes; false otherwise.
  bool Read(const CFFile* eeprom, int port);
  // Writes the 16 bytes into the image in place; the same checks as Read.
  bool Write(CFFile* eeprom, int port) const;

  void Copy(const CCommsSettings* from);
  bool SetBytes(const BYTE* bytes16);
  BYTE* GetBytes() { return m_bytes; }
  const BYTE* GetBytes() const { return m_bytes; }
  bool SetPort(int port);  // 0, 1 or -1
  int GetPort() const { return m_port; }

  // Setters of coded fields leave the byte unchanged for a value outside the field.
  int GetProtocol() const { return m_bytes[0]; }
  bool SetProtocol(int code);  // 0..14
  int GetDuplex() const { return m_bytes[1] & 0x3; }
  bool SetDuplex(int duplex);  // 0..3
  int GetStopBits() const { return (m_bytes[1] >> 2) & 0x1; }
  bool SetStopBits(int bit);  // 0 one, 1 two
  int GetDataBits() const { return (m_bytes[1] >> 3) & 0x1; }
  bool SetDataBits(int bit);  // 1 seven, 0 eight
  int GetParity() const { return (m_bytes[1] >> 4) & 0x3; }
  bool SetParity(int parity);  // 0 none, 1 even, 2 odd
  int GetBaudCode() const { return m_bytes[2]; }
  bool SetBaudCode(int code);  // 0..15

  int GetCommsDelay() const { return m_bytes[3]; }
  void SetCommsDelay(int value) { m_bytes[3] = static_cast<BYTE>(value); }
  int GetRetryDelay() const { return Word(4); }
  void SetRetryDelay(int value) { SetWord(4, value); }
  int GetDMXStart() const { return Word(6); }
  void SetDMXStart(int value) { SetWord(6, value); }
  int GetDMXMax() const { return Word(8); }
  void SetDMXMax(int value) { SetWord(8, value); }
  int GetDMXId() const { return m_bytes[10]; }
  void SetDMXId(int value) { m_bytes[10] = static_cast<BYTE>(value); }
  // DMX times are kept divided by 4.
  int GetDMXIdleTime() const { return m_bytes[11] * 4; }
  void SetDMXIdleTime(int value) { SetTime(11, value); }
  int GetDMXBreakTime() const { return m_bytes[12] * 4; }
  void SetDMXBreakTime(int value) { SetTime(12, value); }
  int GetDMXMABTime() const { return m_bytes[13] * 4; }
  void SetDMXMABTime(int value) { SetTime(13, value); }
  int GetDMXStopTime() const { return m_bytes[14] * 4; }
  void SetDMXStopTime(int value) { SetTime(14, value); }

  bool GetOptionA() const { return (m_bytes[15] & 0x80) != 0; }
  void SetOptionA(bool on) { SetBit(15, 0x80, on); }
  bool GetOptionB() const { return (m_bytes[15] & 0x40) != 0; }
  void SetOptionB(bool on) { SetBit(15, 0x40, on); }
  int GetHandshake() const { return (m_bytes[15] >> 3) & 0x3; }
  bool SetHandshake(int handshake);  // 0..3

  // The page's view of the coded fields. The protocol button a code shows
  // (unknown codes show as "Varnet"); storing a button keeps the stored code
  // when the button is the one it already shows, so a code this program does
  // not know survives an edit of other fields. -1 stores "Varnet".
  int GetProtocolChoice() const;
  void SetProtocolChoice(int choice);
  // The baud button a code shows (codes 0 and 1 show "9600"); storing -1
  // (no button) writes 9.
  int GetBaudChoice() const;
  void SetBaudChoice(int choice);
  // Handshake combo item: 1 for code 2, 2 for code 3, 0 otherwise; and back.
  int GetHandshakeChoice() const;
  void SetHandshakeChoice(int item);

 private:
  int Word(int offset) const { return (m_bytes[offset] << 8) | m_bytes[offset + 1]; }
  void SetWord(int offset, int value) {
    m_bytes[offset] = static_cast<BYTE>((value >> 8) & 0xFF);
    m_bytes[offset + 1] = static_cast<BYTE>(value & 0xFF);
  }
  void SetTime(int offset, int value) { m_bytes[offset] = static_cast<BYTE>((value / 4) & 0xFF); }
  void SetBit(int offset, BYTE mask, bool on) {
    m_bytes[offset] = static_cast<BYTE>(on ? (m_bytes[offset] | mask) : (m_bytes[offset] & ~mask));
  }
  void SetBits(int offset, int shift, int mask, int value) {
    m_bytes[offset] = static_cast<BYTE>((m_bytes[offset] & ~(mask << shift)) | ((value & mask) << shift));
  }

  int m_port = -1;
  BYTE m_bytes[kCommsSettingsSize] = {};
};
