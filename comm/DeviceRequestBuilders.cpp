// The device requests of CVarnetPacketSender: versions and builds, status,
// entity parameters and their configurations, channel names and device tests.
#include <cstring>

#include "comm/VarnetPacketSender.h"
#include "comm/VarnetPacketSenderDetail.h"
#include "project/DeviceInfo.h"

using namespace sender_detail;

namespace {

// Builds the Varnet2 packets that query or configure a device, and falls back to Varnet1 messages
// or server calls where the connection or the protocol argument calls for them. Most methods pass
// fixed numbers to a shared builder such as DeviceRequest, IndexedRequest or ParameterSet, which
// clears a buffer, has the head written, fills bytes from 9 on and ends in SendBuilt with the
// count of bytes filled. A request and a setting for the same value repeat the same entity and
// parameter numbers as literals, so the two must be changed together. A result of false can mean
// that nothing was sent, because an argument or the connection ruled the message out.
constexpr long long kMaxWordValues = 55;
// The limits keep the filled part of a packet within 126 bytes. Range data starts at byte 15, so
// 111 single bytes end at 15 + 111 = 126, 37 three-byte values also at 126, and 55 words at 15 +
// 110 = 125; a 56th word would make it 127.
constexpr long long kMaxByteValues = 111;
constexpr long long kMaxTripleValues = 37;
// Two fewer than kMaxByteValues, because the preset number takes bytes 15 and 16: 17 + 109 = 126.
constexpr long long kMaxPresetLevels = 109;
constexpr int kMaxParameterData = 110;
// The text follows the length byte at 12, so the longest name ends the packet at 13 + 113 = 126.
constexpr int kMaxChannelName = 113;

// The number of indexes first..last, or 0 when last is before first or
// there are more than limit of them.
int RangeCount(int first, int last, long long limit) {
  // Widening before the subtraction keeps extreme indexes from overflowing int: first -1 and last
  // 2147483647 give 2147483649, which the limit then turns into 0.
  long long count = static_cast<long long>(last) - first + 1;
  return (count < 1 || count > limit) ? 0 : static_cast<int>(count);
}

// Lays down the six bytes that opcodes 0x82, 0x84 and 0x85 share after the head: entity at 9,
// parameter or item at 10, first index at 11 and last index at 13. Whatever follows the range
// therefore starts at byte 15. DecodeDataFields reads the same order back.
void PutRange(BYTE* p, int entity, int parameter, int first, int last) {
  p[9] = Lo(entity);
  p[10] = Lo(parameter);
  Put16(p + 11, first);
  Put16(p + 13, last);
}

}  // namespace

// Stores value in record->data with the highest byte first, over count bytes from position. It
// leaves dataLength alone, so the caller must set that before WriteEntityParameter, which sends no
// more than 110 bytes although positions up to 127 are accepted here. The data buffer must reach
// position + count.
bool PutParameterValue(EntityParameterRecord* record, int position, int count, unsigned value) {
  if (!record || !record->data || position < 0 || position > 127 || count <= 0 || count > 128 - position)
    return false;
  for (int i = 0; i < count; ++i) {
    // The first byte gets the largest shift. For value 0x1234 and count 3 the shifts are 16, 8 and
    // 0, which store 00 12 34.
    const int shift = 8 * (count - 1 - i);
    // Shifting a 32-bit value by 32 or more is undefined in C++, so fields wider than four bytes
    // get explicit zeros in front: with count 6 the shifts 40 and 32 take this path.
    record->data[position + i] = shift < 32 ? static_cast<BYTE>((value >> shift) & 0xFF) : 0;
  }
  return true;
}

// ---- device requests, opcode 0x80 ----

bool CVarnetPacketSender::DeviceRequest(const CDeviceInfo* device, int board, int code, bool varnet1Form) {
  // The board lives in bits 5-7; another number would reach the wrong board.
  if (!device || board < 0 || board > 7) return false;
  // Without Varnet2 just the callers that pass varnet1Form can go on, which here is
  // RequestDeviceVersion; the others get false. The Varnet1 message carries neither code nor
  // board.
  if (!Varnet2()) {
    if (!varnet1Form) return false;
    return SendVarnet1(kVarnet1DeviceStart, device->m_nDeviceCode, device->m_nBox, 0x80, 0, 0, 0);
  }
  BYTE p[kVarnetMaxPacket] = {};
  PutDeviceHead(p, 0x80, kSourceD3, device->m_nDeviceCode, device->m_nBox);
  // The code fills the low five bits and must stay below 32, or it would spill into the board
  // number. Code 6 for board 3 gives 6 + 96 = 102, which the decoder splits again with b9 & 0x1F =
  // 6 and b9 / 32 = 3.
  p[9] = static_cast<BYTE>(code + 32 * board);
  return SendBuilt(p, 10);
}

// The one request of this group with a Varnet1 form. The code numbers used by the group match the
// kRequestItems table of the decoder, which must change with them.
bool CVarnetPacketSender::RequestDeviceVersion(const CDeviceInfo* device, int board) {
  return DeviceRequest(device, board, 1, true);
}
bool CVarnetPacketSender::RequestBootloaderVersion(const CDeviceInfo* device, int board) {
  return DeviceRequest(device, board, 2, false);
}
bool CVarnetPacketSender::RequestFirmwareBuild(const CDeviceInfo* device, int board) {
  return DeviceRequest(device, board, 6, false);
}
bool CVarnetPacketSender::RequestBootloaderBuild(const CDeviceInfo* device, int board) {
  return DeviceRequest(device, board, 7, false);
}
bool CVarnetPacketSender::RequestSerialNumber(const CDeviceInfo* device, int board) {
  return DeviceRequest(device, board, 10, false);
}
bool CVarnetPacketSender::RequestHardwareId(const CDeviceInfo* device, int board) {
  return DeviceRequest(device, board, 11, false);
}

// ---- status and parameter requests, opcodes 0x82 and 0x84 ----

bool CVarnetPacketSender::IndexedRequest(BYTE opcode, BYTE source, int deviceCode, int box, int entity, int item,
                                         int first, int last, int preset) {
  // This test also serves the short wrappers below, which call straight in here and so fail
  // cleanly on a Varnet1 connection without a check of their own.
  if (!Varnet2()) return false;
  BYTE p[kVarnetMaxPacket] = {};
  PutDeviceHead(p, opcode, source, deviceCode, box);
  PutRange(p, entity, item, first, last);
  // A negative preset means that the request has none, and the packet ends after the range at 15
  // bytes. Preset 0 is a real number and is sent, which makes 17 bytes.
  if (preset < 0) return SendBuilt(p, 15);
  Put16(p + 15, preset);
  return SendBuilt(p, 17);
}

// Sends a Varnet1 message with one value byte, so a range cannot be expressed; the callers that
// have a range pass its first channel. It does not test Varnet2() itself: callers choose it after
// that test has failed.
bool CVarnetPacketSender::Varnet1Request(int deviceCode, int box, BYTE opcode, int b4) {
  return SendVarnet1(kVarnet1DeviceStart, deviceCode, box, opcode, b4, 0, 0);
}

bool CVarnetPacketSender::RequestChannelLevel(int deviceCode, int box, int channel, int* level, int* level2,
                                              int protocol) {
  // The protocol decides the route before the connection's form matters: kProtocolPacket builds a
  // message here, and any other value becomes a server call. Channels go into packets as the
  // caller numbers them, but the server gets channel - 1, so channel 5 is sent as 5 or asked for
  // as 4.
  if (protocol == kProtocolPacket) {
    if (!Varnet2()) return Varnet1Request(deviceCode, box, 0x91, channel);
    return IndexedRequest(0x82, kSourceD1, deviceCode, box, 1, 1, channel, channel);
  }
  // The server answers with the level in the caller's locations.
  return CallServer(kMethodRequestChannelLevel,
                    {m_connection->GetClientId(), P01(protocol), deviceCode, box, channel - 1}, level, level2);
}

// Same two routes as RequestChannelLevel, for a range. In the Varnet1 form last plays no part. The
// two pointer arguments are unnamed and unused, so no level is written through them.
bool CVarnetPacketSender::RequestChannelLevels(int deviceCode, int box, int first, int last, void*, void*,
                                               int protocol) {
  if (protocol == kProtocolPacket) {
    if (!Varnet2()) return Varnet1Request(deviceCode, box, 0x91, first);
    return IndexedRequest(0x82, kSourceD1, deviceCode, box, 1, 1, first, last);
  }
  // Gives the call a place for its output; the value is dropped when the method returns.
  LONG out = 0;
  return CallServer(kMethodRequestChannelLevels,
                    {m_connection->GetClientId(), P01(protocol), deviceCode, box, first - 1, last - 1}, &out);
}

// Shared by the channel parameter requests. Method matters just for the server route and parameter
// just for the packet route, so a caller can pass 0 for whichever its route cannot use.
bool CVarnetPacketSender::ChannelRequest(int method, int deviceCode, int box, int first, int last, int parameter,
                                         int protocol, bool p21, bool quietErrors) {
  // Tested before the method number, so that a request with no server method can still go out as a
  // packet. IndexedRequest refuses it when the connection is not Varnet2.
  if (protocol == kProtocolPacket) return IndexedRequest(0x84, kSourceD1, deviceCode, box, 1, parameter, first, last);
  // Method 0 marks a request that the server route does not offer, as in
  // RequestChannelEmergencySensor.
  if (method == 0) return false;
  // The channel-area method takes 0 where the others take the client id.
  LONG clientId = method == kMethodRequestChannelAreas ? 0 : m_connection->GetClientId();
  LONG out = 0;
  return CallServer(method, {clientId, p21 ? P21(protocol) : P01(protocol), deviceCode, box, first - 1, last - 1},
                    &out, nullptr, quietErrors);
}

bool CVarnetPacketSender::RequestChannelLoadCurrents(int deviceCode, int box, int first, int last, void*,
                                                     int protocol) {
  // Load currents are a status item (0x82, item 2), while ChannelRequest builds parameter requests
  // (0x84). The packet route must therefore be finished here, and the 0 passed below as parameter
  // is never read.
  if (protocol == kProtocolPacket) {
    if (!Varnet2()) return Varnet1Request(deviceCode, box, 0xA2, first);
    return IndexedRequest(0x82, kSourceD1, deviceCode, box, 1, 2, first, last);
  }
  return ChannelRequest(kMethodRequestChannelLoadCurrents, deviceCode, box, first, last, 0, protocol, true);
}

// The port is given as both ends of the range, so that one port is asked for.
bool CVarnetPacketSender::RequestPortStatus(int deviceCode, int box, int item, int port) {
  return IndexedRequest(0x82, kSourceD3, deviceCode, box, 2, item, port, port);
}
// Entity 14 holds the battery test, with item 0 for progress and item 1 for results. Entity 15
// below does the same for the reference test (0) and the detailed test (1).
bool CVarnetPacketSender::RequestBatteryTestProgress(int deviceCode, int box, int first, int last) {
  return IndexedRequest(0x82, kSourceD3, deviceCode, box, 14, 0, first, last);
}
bool CVarnetPacketSender::RequestBatteryTestResults(int deviceCode, int box, int first, int last) {
  return IndexedRequest(0x82, kSourceD3, deviceCode, box, 14, 1, first, last);
}
bool CVarnetPacketSender::RequestReferenceTestResults(int deviceCode, int box, int first, int last) {
  return IndexedRequest(0x82, kSourceD3, deviceCode, box, 15, 0, first, last);
}
bool CVarnetPacketSender::RequestDetailedTestResults(int deviceCode, int box, int first, int last) {
  return IndexedRequest(0x82, kSourceD3, deviceCode, box, 15, 1, first, last);
}

// Asks for a value that belongs to the device as a whole, so the index range is 0 to 0. The null
// test here lets the callers below pass their pointer on without looking at it.
bool CVarnetPacketSender::DeviceParameterRequest(const CDeviceInfo* device, int entity, int parameter) {
  if (!device) return false;
  return IndexedRequest(0x84, kSourceD3, device->m_nDeviceCode, device->m_nBox, entity, parameter, 0, 0);
}

bool CVarnetPacketSender::RequestBoxNumber(const CDeviceInfo* device) { return DeviceParameterRequest(device, 0, 0); }
bool CVarnetPacketSender::RequestSignonEnable(const CDeviceInfo* device) {
  return DeviceParameterRequest(device, 0, 3);
}
bool CVarnetPacketSender::RequestDimmerStartPreset(const CDeviceInfo* device) {
  return DeviceParameterRequest(device, 0, 4);
}
// Takes the device code and box directly, so unlike its neighbours it needs no CDeviceInfo and has
// no pointer to test.
bool CVarnetPacketSender::RequestPEStartup(int deviceCode, int box) {
  return IndexedRequest(0x84, kSourceD3, deviceCode, box, 0, 5, 0, 0);
}
bool CVarnetPacketSender::RequestMaxChannel(const CDeviceInfo* device) { return DeviceParameterRequest(device, 0, 9); }
bool CVarnetPacketSender::RequestVarnet2Native(const CDeviceInfo* device) {
  return DeviceParameterRequest(device, 0, 12);
}
bool CVarnetPacketSender::RequestStartDelay(const CDeviceInfo* device) {
  return DeviceParameterRequest(device, 0, 13);
}
bool CVarnetPacketSender::RequestMaximumPreset(int deviceCode, int box) {
  return IndexedRequest(0x84, kSourceD3, deviceCode, box, 0, 34, 0, 0);
}
bool CVarnetPacketSender::RequestCommsDelay(const CDeviceInfo* device) { return DeviceParameterRequest(device, 2, 0); }

// The last argument sets quietErrors, which the other callers of ChannelRequest leave at its
// default. This is also the method for which ChannelRequest replaces the client id with 0.
bool CVarnetPacketSender::RequestChannelAreas(int deviceCode, int box, int first, int last, void*, int protocol) {
  return ChannelRequest(kMethodRequestChannelAreas, deviceCode, box, first, last, 0, protocol, true, true);
}
// The parameter numbers of entity 1 used from here on (1 logical channels, 2 base areas, 3 joins,
// 5 duplicates, 9 switched dim, 18 lamp runtimes, 19 emergency sensor) are the ones the SetChannel
// methods write.
bool CVarnetPacketSender::RequestChannelLogicalChannels(int deviceCode, int box, int first, int last, void*,
                                                        int protocol) {
  return ChannelRequest(kMethodRequestChannelLogicalChannels, deviceCode, box, first, last, 1, protocol, true);
}
bool CVarnetPacketSender::RequestChannelBaseAreas(int deviceCode, int box, int first, int last, void*, int protocol) {
  return ChannelRequest(kMethodRequestChannelBaseAreas, deviceCode, box, first, last, 2, protocol, true);
}
bool CVarnetPacketSender::RequestChannelJoins(int deviceCode, int box, int first, int last, void*, int protocol) {
  return ChannelRequest(kMethodRequestChannelJoins, deviceCode, box, first, last, 3, protocol, true);
}
// Has no protocol argument because it knows just the packet route; RequestChannelSwitchedDim is
// the same.
bool CVarnetPacketSender::RequestChannelDuplicates(int deviceCode, int box, int first, int last) {
  return IndexedRequest(0x84, kSourceD1, deviceCode, box, 1, 5, first, last);
}
bool CVarnetPacketSender::RequestChannelSwitchedDim(int deviceCode, int box, int first, int last) {
  return IndexedRequest(0x84, kSourceD1, deviceCode, box, 1, 9, first, last);
}
bool CVarnetPacketSender::RequestChannelLampRuntimes(int deviceCode, int box, int first, int last, void*,
                                                     int protocol) {
  // The Varnet1 case has to be caught before ChannelRequest, whose packet route ends in
  // IndexedRequest and would return false on such a connection.
  if (protocol == kProtocolPacket && !Varnet2()) return Varnet1Request(deviceCode, box, 0xB4, first);
  return ChannelRequest(kMethodRequestChannelLampRuntimes, deviceCode, box, first, last, 18, protocol, true);
}
bool CVarnetPacketSender::RequestChannelEmergencySensor(int deviceCode, int box, int first, int last, void*,
                                                        int protocol) {
  return ChannelRequest(0, deviceCode, box, first, last, 19, protocol, true);
}
bool CVarnetPacketSender::RequestPresetLevels(int deviceCode, int box, int first, int last, int preset, void*,
                                              int protocol) {
  // Goes past ChannelRequest, which has no place for a preset, and so must turn away the server
  // protocols itself.
  if (protocol != kProtocolPacket) return false;
  // The preset follows the range as an extra word. It must not be negative, since IndexedRequest
  // would then leave it out and send the shorter request.
  return IndexedRequest(0x84, kSourceD1, deviceCode, box, 3, 3, first, last, preset);
}
// The same instance is passed for both ends of the range, so one instance is addressed; the motion
// and button requests below do likewise.
bool CVarnetPacketSender::RequestPECellParameter(int deviceCode, int box, int parameter, int instance) {
  return IndexedRequest(0x84, kSourceD1, deviceCode, box, 4, parameter, Lo(instance), Lo(instance));
}
bool CVarnetPacketSender::RequestMotionParameter(int deviceCode, int box, int parameter, int instance) {
  return IndexedRequest(0x84, kSourceD3, deviceCode, box, 5, parameter, Lo(instance), Lo(instance));
}
bool CVarnetPacketSender::RequestButtonSwitchFunction(int deviceCode, int box, int button) {
  return IndexedRequest(0x84, kSourceD3, deviceCode, box, 7, 1, Lo(button), Lo(button));
}

// ---- configurations, opcode 0x85 ----

bool CVarnetPacketSender::ParameterSet(BYTE source, int deviceCode, int box, int entity, int parameter,
                                       unsigned value, int width) {
  if (!Varnet2()) return false;
  BYTE p[kVarnetMaxPacket] = {};
  PutDeviceHead(p, 0x85, source, deviceCode, box);
  PutRange(p, entity, parameter, 0, 0);
  if (width == 2) {
    Put16(p + 15, value);
  } else {
    p[15] = Lo(value);
  }
  return SendBuilt(p, 15 + width);
}

// The packet is addressed to the box number the device has now, and the new number travels as the
// value. The CDeviceInfo is const and keeps its old number here, so updating it is up to the
// caller.
bool CVarnetPacketSender::SetBoxNumber(const CDeviceInfo* device, const int* newBox) {
  if (!device || !newBox) return false;
  return ParameterSet(kSourceD3, device->m_nDeviceCode, device->m_nBox, 0, 0, static_cast<unsigned>(*newBox), 2);
}
bool CVarnetPacketSender::SetSignonEnable(const CDeviceInfo* device, int value) {
  // The && stops before the device is dereferenced when the pointer is null, and the method then
  // returns false. The other setters that take a device rely on the same order.
  return device && ParameterSet(kSourceD3, device->m_nDeviceCode, device->m_nBox, 0, 3, static_cast<unsigned>(value), 1);
}
bool CVarnetPacketSender::SetDimmerStartPreset(const CDeviceInfo* device, int value) {
  return device && ParameterSet(kSourceD3, device->m_nDeviceCode, device->m_nBox, 0, 4, static_cast<unsigned>(value), 2);
}
bool CVarnetPacketSender::SetVarnet2Native(const CDeviceInfo* device, int value) {
  return device && SetVarnet2Native(device->m_nDeviceCode, device->m_nBox, value);
}
bool CVarnetPacketSender::SetVarnet2Native(int deviceCode, int box, int value) {
  return ParameterSet(kSourceD3, deviceCode, box, 0, 12, static_cast<unsigned>(value), 1);
}
bool CVarnetPacketSender::SetStartDelay(const CDeviceInfo* device, int value) {
  return device && ParameterSet(kSourceD3, device->m_nDeviceCode, device->m_nBox, 0, 13, static_cast<unsigned>(value), 1);
}
bool CVarnetPacketSender::SetMaximumPreset(int deviceCode, int box, int value) {
  return ParameterSet(kSourceD1, deviceCode, box, 0, 34, static_cast<unsigned>(value), 2);
}
bool CVarnetPacketSender::SetCommsDelay(const CDeviceInfo* device, int value) {
  return device && ParameterSet(kSourceD3, device->m_nDeviceCode, device->m_nBox, 2, 0, static_cast<unsigned>(value), 1);
}

// Completes a packet whose head the caller has already written, then sends it. Position must be 9,
// the first byte after the head, and the buffer must hold the full 125 bytes that 55 words need.
// For indexes 10 to 12 there are three words in bytes 15 to 20 and a length of 21. Longer ranges
// are refused, not split, and values must have one entry per index.
bool CVarnetPacketSender::WriteParamRange(BYTE* packet, const RangeRecord& range, int position, const int* values) {
  int count = RangeCount(range.first, range.last, kMaxWordValues);
  if (!packet || !values || count == 0 || position != 9) return false;
  PutRange(packet, range.entity, range.parameter, range.first, range.last);
  for (int i = 0; i < count; ++i) Put16(packet + 15 + 2 * i, values[i]);
  return SendBuilt(packet, 15 + 2 * count);
}

// As WriteParamRange, with one byte per index copied unchanged. Neither these writers nor the
// helpers they call in this namespace test Varnet2(), so the Set methods do it before they build
// the head.
bool CVarnetPacketSender::WriteByteRange(BYTE* packet, const RangeRecord& range, int position, const BYTE* values) {
  int count = RangeCount(range.first, range.last, kMaxByteValues);
  if (!packet || !values || count == 0 || position != 9) return false;
  PutRange(packet, range.entity, range.parameter, range.first, range.last);
  std::memcpy(packet + 15, values, static_cast<size_t>(count));
  return SendBuilt(packet, 15 + count);
}

// As WriteParamRange, with three bytes per index: indexes 1 to 2 fill bytes 15 to 20 and make the
// length 21.
bool CVarnetPacketSender::WriteTripleRange(BYTE* packet, const RangeRecord& range, int position, const int* values) {
  int count = RangeCount(range.first, range.last, kMaxTripleValues);
  if (!packet || !values || count == 0 || position != 9) return false;
  PutRange(packet, range.entity, range.parameter, range.first, range.last);
  for (int i = 0; i < count; ++i) Put24(packet + 15 + 3 * i, values[i]);
  return SendBuilt(packet, 15 + 3 * count);
}

// The common body of the setters whose channel values are words. It accepts the packet protocol
// alone, and leaves the check of the range and of values to WriteParamRange.
bool CVarnetPacketSender::WordRange(int deviceCode, int box, int first, int last, int parameter, const int* values,
                                    int protocol) {
  if (protocol != kProtocolPacket || !Varnet2()) return false;
  BYTE p[kVarnetMaxPacket] = {};
  PutDeviceHead(p, 0x85, kSourceD1, deviceCode, box);
  return WriteParamRange(p, {1, parameter, first, last}, 9, values);
}

bool CVarnetPacketSender::SetChannelAreas(int deviceCode, int box, int first, int last, const int* values,
                                          int protocol) {
  return WordRange(deviceCode, box, first, last, 0, values, protocol);
}
bool CVarnetPacketSender::SetChannelLogicalChannels(int deviceCode, int box, int first, int last, const int* values,
                                                    int protocol) {
  return WordRange(deviceCode, box, first, last, 1, values, protocol);
}
bool CVarnetPacketSender::SetChannelBaseAreas(int deviceCode, int box, int first, int last, const int* values,
                                              int protocol) {
  return WordRange(deviceCode, box, first, last, 2, values, protocol);
}
bool CVarnetPacketSender::SetChannelEmergencySensor(int deviceCode, int box, int first, int last, const int* values,
                                                    int protocol) {
  return WordRange(deviceCode, box, first, last, 19, values, protocol);
}

bool CVarnetPacketSender::SetChannelJoins(int deviceCode, int box, int first, int last, const int* values,
                                          int protocol) {
  int count = RangeCount(first, last, kMaxByteValues);
  // The count must be checked before the loop below, because it is what keeps the writes inside
  // joins; WriteByteRange repeats the check too late for that.
  if (protocol != kProtocolPacket || !Varnet2() || !values || count == 0) return false;
  BYTE joins[kMaxByteValues];
  // The caller's values are ints but this parameter takes one byte per channel, so they are
  // narrowed into a local array first.
  for (int i = 0; i < count; ++i) joins[i] = Lo(values[i]);
  BYTE p[kVarnetMaxPacket] = {};
  PutDeviceHead(p, 0x85, kSourceD1, deviceCode, box);
  return WriteByteRange(p, {1, 3, first, last}, 9, joins);
}

// The values are bytes already and go straight through. A null pointer or a bad range is caught in
// WriteByteRange, before anything is sent.
bool CVarnetPacketSender::SetChannelDuplicates(int deviceCode, int box, int first, int last, const BYTE* values) {
  if (!Varnet2()) return false;
  BYTE p[kVarnetMaxPacket] = {};
  PutDeviceHead(p, 0x85, kSourceD1, deviceCode, box);
  return WriteByteRange(p, {1, 5, first, last}, 9, values);
}

bool CVarnetPacketSender::SetChannelSwitchedDim(int deviceCode, int box, int first, int last, const BYTE* values) {
  if (!Varnet2()) return false;
  BYTE p[kVarnetMaxPacket] = {};
  PutDeviceHead(p, 0x85, kSourceD1, deviceCode, box);
  return WriteByteRange(p, {1, 9, first, last}, 9, values);
}

bool CVarnetPacketSender::SetChannelLampRuntime(int deviceCode, int box, int first, int last, const int* values,
                                                int protocol) {
  if (protocol != kProtocolPacket || !Varnet2()) return false;
  BYTE p[kVarnetMaxPacket] = {};
  PutDeviceHead(p, 0x85, kSourceD1, deviceCode, box);
  // Lamp runtimes use three bytes per channel, so one call covers at most 37 channels, against 55
  // for the word parameters and 111 for the byte ones.
  return WriteTripleRange(p, {1, 18, first, last}, 9, values);
}

bool CVarnetPacketSender::SetPresetLevels(int deviceCode, int box, int first, int last, int preset, const int* levels,
                                          int protocol) {
  int count = RangeCount(first, last, kMaxPresetLevels);
  if (protocol != kProtocolPacket || !Varnet2() || !levels || count == 0) return false;
  BYTE p[kVarnetMaxPacket] = {};
  PutDeviceHead(p, 0x85, kSourceD1, deviceCode, box);
  PutRange(p, 3, 3, first, last);
  // The preset number sits between the range and the levels, which is why this packet is filled
  // here and not by WriteByteRange. Four levels for channels 1 to 4 take bytes 17 to 20, and the
  // length is 21.
  Put16(p + 15, preset);
  for (int i = 0; i < count; ++i) p[17 + i] = Lo(levels[i]);
  return SendBuilt(p, 17 + count);
}

bool CVarnetPacketSender::WriteEntityParameter(int deviceCode, int box, const EntityParameterRecord* record) {
  // The upper bound protects the packet buffer, and the lower one matters because a negative
  // length turned into size_t would become a huge copy.
  if (!record || record->dataLength < 0 || record->dataLength > kMaxParameterData) return false;
  // A record without data is allowed when its length is 0; the packet then ends after the range at
  // 15 bytes. The index range is not compared with the data length, so the caller must keep them
  // consistent.
  if (record->dataLength > 0 && !record->data) return false;
  if (!Varnet2()) return false;
  BYTE p[kVarnetMaxPacket] = {};
  PutDeviceHead(p, 0x85, kSourceD1, deviceCode, box);
  PutRange(p, record->entity, record->parameter, record->firstIndex, record->lastIndex);
  if (record->dataLength > 0) std::memcpy(p + 15, record->data, static_cast<size_t>(record->dataLength));
  return SendBuilt(p, 15 + record->dataLength);
}

// ---- channel names and device tests ----

bool CVarnetPacketSender::RequestChannelName(int deviceCode, int box, int channel, void*, void*, int protocol) {
  if (protocol != kProtocolPacket || !Varnet2()) return false;
  BYTE p[kVarnetMaxPacket] = {};
  PutDeviceHead(p, 0x89, kSourceD3, deviceCode, box);
  // Name messages have their own layout: a fixed 1 at byte 9 and a single channel at 10 and 11,
  // with no entity and no range.
  p[9] = 1;
  Put16(p + 10, channel);
  return SendBuilt(p, 12);
}

bool CVarnetPacketSender::WriteChannelName(int deviceCode, int box, int channel, const char* text, int length,
                                           int protocol) {
  if (protocol != kProtocolPacket || length < 0 || length > kMaxChannelName || (length > 0 && !text)) return false;
  if (!Varnet2()) return false;
  BYTE p[kVarnetMaxPacket] = {};
  PutDeviceHead(p, 0x8A, kSourceD3, deviceCode, box);
  p[9] = 1;
  Put16(p + 10, channel);
  // The length byte tells where the name ends, as no terminator is sent. A name of 4 characters
  // fills bytes 13 to 16 and makes the length 17; an empty one sends 13 bytes.
  p[12] = static_cast<BYTE>(length);
  if (length > 0) std::memcpy(p + 13, text, static_cast<size_t>(length));
  return SendBuilt(p, 13 + length);
}

// Byte 9 selects the test for opcode 0xA2: 0 here, 2 for the reference test and 3 for the detailed
// one, as listed in kDeviceTests. The three share a length of 14, but the value sits at bytes 12
// and 13 here and at 10 and 11 in InitiateDetailedTest.
bool CVarnetPacketSender::InitiateBatteryTest(int deviceCode, int box, int testId, int value) {
  if (!Varnet2()) return false;
  BYTE p[kVarnetMaxPacket] = {};
  PutDeviceHead(p, 0xA2, kSourceD3, deviceCode, box);
  p[9] = 0;
  p[10] = 0;
  p[11] = Lo(testId);
  Put16(p + 12, value);
  return SendBuilt(p, 14);
}

bool CVarnetPacketSender::InitiateReferenceTest(int deviceCode, int box) {
  if (!Varnet2()) return false;
  BYTE p[kVarnetMaxPacket] = {};
  PutDeviceHead(p, 0xA2, kSourceD3, deviceCode, box);
  p[9] = 2;
  return SendBuilt(p, 14);  // bytes 10-13 go as zero
}

bool CVarnetPacketSender::InitiateDetailedTest(int deviceCode, int box, int value) {
  if (!Varnet2()) return false;
  BYTE p[kVarnetMaxPacket] = {};
  PutDeviceHead(p, 0xA2, kSourceD3, deviceCode, box);
  p[9] = 3;
  Put16(p + 10, value);
  return SendBuilt(p, 14);
}
