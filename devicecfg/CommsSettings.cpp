/*
 * Moves one port's 16-byte block between the EEPROM image and an object, and edits it field by
 * field. Read, Write and Copy carry the block whole, so bits that have no setter travel along. The
 * range-checked setters refuse a bad value before they touch the block, and the choice methods
 * translate between stored codes and list positions. Edits stay in the object until Write puts
 * them into an image.
 */
#include "devicecfg/CommsSettings.h"

#include <cstring>

#include "project/FFile.h"

// The position is the choice and the code is what byte 0 stores: "Closed" is choice 6 but code 14.
const ProtocolChoiceEntry kProtocolChoices[7] = {
    {kProtocolVarnet, "Varnet"},
    {kProtocolVarnet1Only, "Varnet 1 Only"},
    {kProtocolVarnet2Only, "Varnet 2 Only"},
    {kProtocolRS232, "RS232"},
    {kProtocolDMX, "DMX"},
    {kProtocolDetect, "Detect"},
    {kProtocolClosed, "Closed"},
};

const BaudChoiceEntry kBaudChoices[14] = {
    {12, "1200"},   {11, "2400"},   {10, "4800"},        {9, "9600"},    {8, "14400"},
    {7, "19200"},   {6, "28800"},   {5, "38400"},        {4, "57600"},   {3, "115200"},
    {13, "153000"}, {14, "230000"}, {2, "250000 (DMX)"}, {15, "460800"},
};

namespace {

// Image bytes of a port, or false when the image cannot hold them.
bool PortOffset(const CFFile* eeprom, int port, unsigned* offset) {
  // Port 1 starts at 64 + 16 * 1 = 80 and ends at 95.
  if (!IsValidPort(port) || eeprom == nullptr || eeprom->GetDataLength() <= 96) return false;
  *offset = kCommsSettingsOffset + kCommsSettingsSize * static_cast<unsigned>(port);
  return true;
}

}  // namespace

bool IsValidPort(int port) {
  return port == 0 || port == 1;
}

bool CCommsSettings::Read(const CFFile* eeprom, int port) {
  unsigned offset = 0;
  if (!PortOffset(eeprom, port, &offset)) return false;
  std::memcpy(m_bytes, eeprom->Data().data() + offset, kCommsSettingsSize);
  return true;
}

bool CCommsSettings::Write(CFFile* eeprom, int port) const {
  unsigned offset = 0;
  BYTE* data = nullptr;
  // PortOffset must come first: it rejects a null image before GetData is called on it.
  if (!PortOffset(eeprom, port, &offset) || eeprom->GetData(&data) == 0) return false;
  std::memcpy(data + offset, m_bytes, kCommsSettingsSize);
  return true;
}

void CCommsSettings::Copy(const CCommsSettings* from) {
  if (from == nullptr) return;
  m_port = from->m_port;
  std::memcpy(m_bytes, from->m_bytes, kCommsSettingsSize);
}

bool CCommsSettings::SetBytes(const BYTE* bytes16) {
  if (bytes16 == nullptr) return false;
  std::memcpy(m_bytes, bytes16, kCommsSettingsSize);
  return true;
}

// Read and Write take their own port argument and do not look at this number.
bool CCommsSettings::SetPort(int port) {
  if (!IsValidPort(port) && port != -1) return false;
  m_port = port;
  return true;
}

bool CCommsSettings::SetProtocol(int code) {
  if (code < 0 || code > 14) return false;
  m_bytes[0] = static_cast<BYTE>(code);
  return true;
}

bool CCommsSettings::SetDuplex(int duplex) {
  if (duplex < 0 || duplex > 3) return false;
  SetBits(1, 0, 0x3, duplex);
  return true;
}

bool CCommsSettings::SetStopBits(int bit) {
  if (bit < 0 || bit > 1) return false;
  SetBits(1, 2, 0x1, bit);
  return true;
}

bool CCommsSettings::SetDataBits(int bit) {
  if (bit < 0 || bit > 1) return false;
  SetBits(1, 3, 0x1, bit);
  return true;
}

// Only bits 4-5 change: parity 2 turns byte 1 from 0xC5 into 0xE5. A 3 would fit the bits but is
// refused.
bool CCommsSettings::SetParity(int parity) {
  if (parity < 0 || parity > 2) return false;
  SetBits(1, 4, 0x3, parity);
  return true;
}

bool CCommsSettings::SetBaudCode(int code) {
  if (code < 0 || code > 15) return false;
  m_bytes[2] = static_cast<BYTE>(code);
  return true;
}

bool CCommsSettings::SetHandshake(int handshake) {
  if (handshake < 0 || handshake > 3) return false;
  SetBits(15, 3, 0x3, handshake);
  return true;
}

int CCommsSettings::GetProtocolChoice() const {
  for (int i = 0; i < 7; ++i) {
    if (kProtocolChoices[i].code == m_bytes[0]) return i;
  }
  return 0;
}

// Code 7 has no row and shows as choice 0: storing choice 0 keeps the 7, storing choice 3 writes
// code 3.
void CCommsSettings::SetProtocolChoice(int choice) {
  if (choice >= 0 && choice < 7 && choice == GetProtocolChoice()) return;
  m_bytes[0] = static_cast<BYTE>(choice >= 0 && choice < 7 ? kProtocolChoices[choice].code : kProtocolVarnet);
}

// Codes 2..15 each have a row, so -1 means a stored code of 16 or more.
int CCommsSettings::GetBaudChoice() const {
  const int code = m_bytes[2] <= 1 ? kDefaultBaudCode : m_bytes[2];
  for (int i = 0; i < 14; ++i) {
    if (kBaudChoices[i].code == code) return i;
  }
  return -1;
}

// Unlike SetProtocolChoice, this rewrites even the choice already shown: code 0 shows as choice 3,
// and storing 3 writes 9.
void CCommsSettings::SetBaudChoice(int choice) {
  m_bytes[2] = static_cast<BYTE>(choice >= 0 && choice < 14 ? kBaudChoices[choice].code : kDefaultBaudCode);
}

int CCommsSettings::GetHandshakeChoice() const {
  switch (GetHandshake()) {
    case 2:
      return 1;
    case 3:
      return 2;
    default:
      return 0;
  }
}

// Code 1 also shows as item 0, and storing item 0 turns it into code 0.
void CCommsSettings::SetHandshakeChoice(int item) {
  SetHandshake(item >= 0 && item < 3 ? kHandshakeCodes[item] : 0);
}
