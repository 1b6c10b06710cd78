/*
 * Simulates a device with storage that answers packets about its identity, files, memory and panel
 * settings. Answer is the way in: it drops what is not for this device or fails its checksum, then
 * picks a handler by the opcode byte. A file transfer is opened in AnswerFile, carried block by
 * block through AnswerBlockRequest or AnswerBlockData, and closed in AnswerFile again, its state
 * waiting in m_transfers under its handle. Formatting, data flash writes, renames and Varnet1
 * block writes need an earlier message first, remembered in member flags. The faults members bend
 * replies or withhold them.
 */
#include "tools/varnet-sim/SimFlashDevice.h"

#include <algorithm>
#include <string>

namespace varnetsim {

namespace {

// Reads a big-endian number, so the bytes 01 2C give 300. It checks no bounds: the caller must
// have made sure that at + count lies within the packet.
std::uint32_t Big(const Bytes& p, std::size_t at, int count) {
  std::uint32_t v = 0;
  for (int i = 0; i < count; ++i) v = (v << 8) | p[at + static_cast<std::size_t>(i)];
  return v;
}

// The inverse of Big. Bytes above the count are dropped, so 0x12345 written in two bytes becomes
// 23 45.
void PutBig(Bytes& body, std::uint32_t value, int count) {
  for (int i = count - 1; i >= 0; --i) body.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The 16-bit two's complement of the byte sum: data and checksum add up to 0 modulo 65536. The
// bytes 1, 2, 3 give 0xFFFA, and empty data gives 0.
std::uint16_t FileSum(const Bytes& data) {
  unsigned sum = 0;
  for (std::uint8_t b : data) sum += b;
  return static_cast<std::uint16_t>(0u - sum);
}

}  // namespace

// The board matters only for codes 80, 96 and 145, whose board 0 is larger than the others. The
// constructor sizes the memories from this, and the range checks of the memory messages then go by
// those sizes.
std::size_t SimFlashDevice::EepromSize(std::uint8_t code, int board) {
  switch (code) {
    case 72:
    case 88:
    case 104:
    case 194:
    case 244:
    case 245:
    case 246:
      return 32768;
    case 80:
    case 96:
    case 145:
      return board == 0 ? 16384 : 1024;
    case 120:
    case 128:
    case 177:
    case 207:
    case 243:
      return 8192;
    case 136:
      return 4096;
    case 167:
    case 172:
    case 184:
    case 201:
    case 223:
    case 241:
      return 16384;
    case 239:
      return 6144;
    default:
      return 2048;
  }
}

SimFlashDevice::SimFlashDevice(std::uint8_t code, std::uint16_t box, bool varnet2)
    : SimDevice(code, box, varnet2) {
  for (int b = 0; b < 5; ++b) {
    eeprom[b].resize(EepromSize(code, b));
    for (std::size_t i = 0; i < eeprom[b].size(); ++i) {
      // The fill depends on offset, board and code, so a read from the wrong board or address
      // shows up in a comparison. Byte 0 of board 1 on code 207 is 31 + 207 = 238.
      eeprom[b][i] = static_cast<std::uint8_t>((i * 7 + static_cast<std::size_t>(b) * 31 + code) & 0xFF);
    }
  }
  dataFlash.resize(EepromSize(code, 0));
  for (std::size_t i = 0; i < dataFlash.size(); ++i)
    dataFlash[i] = static_cast<std::uint8_t>((i * 13 + 5) & 0xFF);
}

// Builds an eight-byte header (width, height, 16-bit words a row, data bytes) and then one bit a
// pixel, 1 being white. At 320 by 240 a row takes 40 bytes and the whole picture 8 + 9600. Without
// a usable page or backdrop the picture stays all white.
Bytes SimFlashDevice::ScreenPicture() const {
  constexpr std::size_t kWidth = 320, kHeight = 240, kRow = (kWidth + 15) / 16 * 2;
  Bytes out;
  PutBig(out, kWidth, 2);
  PutBig(out, kHeight, 2);
  PutBig(out, kRow / 2, 2);
  PutBig(out, kHeight * kRow, 2);
  out.resize(8 + kHeight * kRow, 0xFF);
  // A page's first record names its backdrop in bytes 32-45, NUL-padded.
  auto page = files.find("PAGE0001PAG_");
  // The tag is compared with its closing NUL, seven bytes in all. The size test below must come
  // before the comparison, which would otherwise read past a short file.
  static const char kPageTag[7] = {'<', 'p', 'a', 'g', 'e', '>', 0};
  if (page == files.end() || page->second.size() < 46 || !std::equal(kPageTag, kPageTag + 7, page->second.begin()))
    return out;
  const Bytes& record = page->second;
  std::string name;
  for (std::size_t i = 32; i < 46 && record[i] != 0; ++i) name += static_cast<char>(record[i]);
  auto bitmap = files.find(name);
  if (bitmap == files.end() || bitmap->second.size() < 8) return out;
  const Bytes& b = bitmap->second;
  const std::size_t width = Big(b, 0, 2), height = Big(b, 2, 2), row = Big(b, 4, 2) * 2;
  // The row must hold the width in bits and all rows must lie within the file; the pixel loop
  // reads without further checks and relies on this.
  if (width == 0 || height == 0 || row * 8 < width || 8 + height * row > b.size()) return out;
  // A larger bitmap is cropped to the screen, and a smaller one sits at the top left with white
  // around it.
  for (std::size_t y = 0; y < std::min(height, kHeight); ++y) {
    for (std::size_t x = 0; x < std::min(width, kWidth); ++x) {
      // The leftmost pixel is the top bit: x = 10 is byte 1 of the row, mask 0x20.
      const bool white = (b[8 + y * row + x / 8] & (0x80 >> (x % 8))) != 0;
      std::uint8_t& at = out[8 + y * kRow + x / 8];
      const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
      at = static_cast<std::uint8_t>(white ? (at | bit) : (at & ~bit));
    }
  }
  return out;
}

// Gives a pointer to the device's own memory, or null when the code and board name none. The board
// comes from three bits of a packet, so 5 to 7 do arrive here, and callers must test for null.
Bytes* SimFlashDevice::Memory(int code, int board) {
  if (board < 0 || board > 4) return nullptr;
  if (code == 0) return &eeprom[board];
  if (code == 3 && board == 0) return &dataFlash;
  return nullptr;
}

// Unfinished transfers are lost, while files and memories survive. Data flash writes are refused
// again until the start sequence in AnswerDevice has been repeated.
void SimFlashDevice::Reset() {
  ++resets;
  m_transfers.clear();
  m_rebooted = true;
  m_dataFlashStarted = false;
}

// An entry is two zero bytes, a three-byte length, the name's length and the name. A 300-byte file
// AB gives 00 00 00 01 2C 02 41 42.
Bytes SimFlashDevice::Directory() const {
  Bytes out;
  for (const auto& [name, data] : files) {
    PutBig(out, 0, 2);
    PutBig(out, static_cast<std::uint32_t>(data.size()), 3);
    out.push_back(static_cast<std::uint8_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
  }
  return out;
}

// File messages that get an answer get this one, whatever the outcome: the status tells success
// from refusal, and the length matters when a file is opened for reading.
Bytes SimFlashDevice::FileReply(const Bytes& request, std::uint8_t status, std::uint8_t handle,
                                std::uint32_t length) {
  Bytes body{status, handle, packetSizeCode};
  PutBig(body, length, 3);
  body.insert(body.end(), {0, 0, 0});
  return V2Reply(0x91, request, body);
}

std::vector<Bytes> SimFlashDevice::SignOn(bool afterReset) {
  if (faults.switchedOff || Silent()) return {};
  std::vector<Bytes> out = SimDevice::SignOn(afterReset);
  // Counted only when a sign-on really goes out, since the base class may return none.
  if (!out.empty()) ++signOns;
  return out;
}

// Drops the running transfers and the half-done sequences, which must start again from their first
// message. Files, EEPROM and data flash keep their contents.
std::vector<Bytes> SimFlashDevice::PowerCycle() {
  if (faults.switchedOff) return {};
  m_transfers.clear();
  m_renameFrom.clear();
  m_formatArmed = false;
  m_dataFlashStarted = false;
  m_memoryStart = false;
  m_dataFlashStep = 0;
  m_v1WriteEnabled = false;
  m_bootLoaderEntry = false;
  m_rebooted = false;
  return SignOn(false);
}

void SimFlashDevice::Note(const std::string& event) {
  // Nobody may take them: only the latest are kept.
  constexpr std::size_t kKept = 256;
  // At 256 events the oldest 128 go at once, so an index into the list does not stay valid across
  // calls.
  if (events.size() >= kKept) events.erase(events.begin(), events.begin() + kKept / 2);
  events.push_back(event);
}

void SimFlashDevice::Remember(const Bytes& packet) {
  // A device on a network that runs for days keeps only its latest packets.
  constexpr std::size_t kKept = 1 << 16;
  if (seen.size() >= kKept) seen.erase(seen.begin(), seen.begin() + kKept / 2);
  seen.push_back(packet);
  // Goes on counting when old packets are dropped, so it shows that something arrived even where
  // the size of seen shrinks.
  ++m_generation;
}

// The order of the tests matters: a switched-off device does not even remember a packet, while an
// addressed packet is remembered before its checksum and Silent are looked at, so seen also holds
// packets that got no answer.
std::vector<Bytes> SimFlashDevice::Answer(const Bytes& packet) {
  if (faults.switchedOff) return {};
  if (packet.size() == 8 && packet[0] == 0x6C) {
    // Block EEPROM data carries no address: it belongs to the enabled write.
    if (!m_v1WriteEnabled || !V1SumOkBlock(packet)) return {};
    Remember(packet);
    Bytes& memory = eeprom[0];
    std::uint32_t at = m_v1Pointer;
    for (int i = 0; i < 6; ++i) {
      // Bytes past the end of the EEPROM are dropped one by one, because the last block may reach
      // beyond it.
      if (at + static_cast<std::uint32_t>(i) < memory.size())
        memory[at + static_cast<std::uint32_t>(i)] = packet[1 + static_cast<std::size_t>(i)];
    }
    m_v1Pointer += 6;
    // The pointer counts bytes but the reply names a 16-bit word: a block stored at byte 12 is
    // acknowledged as word 6.
    std::uint32_t word = at / 2;
    return {MakeV1({0x5C, Code(), static_cast<std::uint8_t>(Box()), 0x33,
                    static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word), 0})};
  }
  if (!IsAddressed(packet)) return {};
  Remember(packet);
  if (packet[0] == 0xAC) {
    if (!V2SumOk(packet)) return {};
    if (Silent()) return {};
    // Every message below reads at least bytes 9..14; file messages check their own length.
    if (packet[2] != 0x80 && packet.size() < 16) return {};
    switch (packet[2]) {
      case 0x80:
        return AnswerDevice(packet);
      case 0x90:
        return AnswerFile(packet);
      case 0x92:
        return AnswerBlockRequest(packet);
      case 0x93:
        return AnswerBlockData(packet);
      case 0x9A:
        return AnswerMemoryRead(packet);
      case 0x9C:
        return AnswerMemoryWrite(packet);
      case 0x82:
        return AnswerPortStatus(packet);
      case 0x84:
        return AnswerPanelSettings(packet);
      case 0x85:
        // Entity 0, and entity 2 with parameter 0, are settings. The rest goes to the port status,
        // where entity 2 with parameter 5 clears the error flags.
        if (packet[9] == 0 || (packet[9] == 2 && packet[10] == 0)) return AnswerPanelSettings(packet);
        return AnswerPortStatus(packet);
      default:
        return {};
    }
  }
  if (!V1SumOk(packet)) return {};
  if (Silent()) return {};
  if (packet[3] == 0x80) return AnswerV1(packet);
  return AnswerV1Storage(packet);
}

// Byte 9 packs the item into its low five bits and the board into the top three: 0x41 is item 1 of
// board 2. Several items only change state and get no reply.
std::vector<Bytes> SimFlashDevice::AnswerDevice(const Bytes& p) {
  const int item = p[9] & 0x1F;
  const int board = p[9] >> 5;
  switch (item) {
    case 0: {
      // The reset happens even when neverSignOnAgain then withholds the answer.
      Reset();
      if (faults.neverSignOnAgain) return {};
      ++signOns;
      return AnswerV2Query(p);
    }
    case 1:
      if (bootLoaderReady && board <= 4) {
        // A boot loader answers a version request with its own item.
        Bytes q = p;
        q[9] = static_cast<std::uint8_t>((p[9] & 0xE0) | 2);
        ++signOns;
        return AnswerV2Query(q);
      }
      ++signOns;
      return AnswerV2Query(p);
    // Items 8, 22 and 23 in this order open the data flash for writing. A 22 before any 8 is
    // ignored, and a 23 without its 22 is not answered; AnswerMemoryWrite refuses data flash until
    // 23 has been taken.
    case 8:
      m_memoryStart = true;
      m_dataFlashStep = 0;
      return {};
    case 22:
      if (m_memoryStart) m_dataFlashStep = 22;
      return {};
    case 23:
      if (m_dataFlashStep != 22) return {};
      m_dataFlashStarted = true;
      return {V2Reply(0x81, p, Bytes{23, 23, 0, 0, 0, 0, 0, 0, 0})};
    case 24:
      // Formatting takes two messages, 24 to arm and 28 to carry out. The second uses up the
      // arming, so 24, 28, 28 formats once and a lone 28 does nothing.
      m_formatArmed = true;
      return {};
    case 28:
      if (m_formatArmed) {
        files.clear();
        ++formats;
        Note("formatted");
      }
      m_formatArmed = false;
      return {};
    case 9:
    case 29:
      return {};
    case 30:
      ++firmwareConfirms;
      return {};
    default:
      return AnswerV2Query(p);
  }
}

// The sub-operation in byte 9 decides the layout. A close (0x7F) carries a handle and needs 20
// bytes; the others carry a name from byte 18 and need 32.
std::vector<Bytes> SimFlashDevice::AnswerFile(const Bytes& p) {
  if (p.size() < 20) return {};
  const std::uint8_t sub = p[9];
  if (sub == 0x7F) {
    const int handle = p[10];
    auto it = m_transfers.find(handle);
    if (it == m_transfers.end()) return {FileReply(p, 0x81, static_cast<std::uint8_t>(handle), 0)};
    Transfer& t = it->second;
    // A closed transfer stays in the map with its status, so a repeated close gets the same answer
    // without storing the file a second time.
    if (!t.closed) {
      std::uint8_t status = 0;
      if (!t.sending) {
        std::uint32_t length = Big(p, 12, 3);
        std::uint16_t sum = static_cast<std::uint16_t>(Big(p, 15, 2));
        // The length given at the close, the length announced at the open and the bytes received
        // must all agree, and the checksum too, or the upload ends with 0x86.
        if (length != t.expected || t.data.size() != t.expected || sum != FileSum(t.data)) status = 0x86;
        if (status == 0 && t.firmware) {
          // A boot loader takes only an image built for this device.
          bool forMe = t.data.size() >= 56 && t.data[0] == 'B' && t.data[1] == 2 && t.data[34] == Code();
          if (!forMe) status = 0x86;
        }
        // A status of zero or more set as a fault replaces the computed one; a non-zero one also
        // keeps the file from being stored.
        if (faults.closeStatus >= 0) status = static_cast<std::uint8_t>(faults.closeStatus);
        if (status == 0) {
          if (t.firmware) {
            firmwareSlot = t.data;
            ++firmwareWrites;
            // The new firmware's own header names its version and build.
            boards[0].version = static_cast<std::uint16_t>((t.data[35] << 8) | t.data[36]);
            boards[0].build = static_cast<std::uint16_t>((t.data[54] << 8) | t.data[55]);
            // The new firmware ends the boot loader state, so item 1 is answered as an ordinary
            // query again.
            bootLoaderReady = false;
            Note("took firmware");
          } else {
            files[t.name] = t.data;
            Note("wrote " + t.name);
          }
        }
      } else {
        Note("read " + t.name);
      }
      t.closed = true;
      t.closeStatus = status;
    }
    return {FileReply(p, t.closeStatus, static_cast<std::uint8_t>(handle), 0)};
  }
  if (p.size() < 32) return {};
  // Twelve characters from byte 18 end before byte 30, which leaves the two checksum bytes of the
  // 32 checked above.
  const int nameLength = std::min<int>(p[17], 12);
  const std::string name(p.begin() + 18, p.begin() + 18 + nameLength);
  const std::uint32_t length = Big(p, 12, 3);
  // Finds the open transfer that a repeated open belongs to, so a resent message gets its old
  // handle instead of a second transfer. Reads match by direction and name; writes also by
  // sub-operation, which keeps a firmware upload apart from a plain one. 0 means none, as no
  // transfer has that handle.
  auto openAgain = [&](bool sending) -> int {
    for (auto& [handle, t] : m_transfers) {
      if (!t.closed && t.sending == sending && t.name == name &&
          t.subOperation == (sub == 0x01 || sub == 0x0F ? sub : t.subOperation)) {
        return handle;
      }
    }
    return 0;
  };
  switch (sub) {
    case 0x10:
    case 0x11:
    case 0x13: {
      if (faults.refuseOpens) return {FileReply(p, static_cast<std::uint8_t>(faults.refuseOpens), 0, 0)};
      // What the reply announces; the blocks carry the file as it is.
      auto announced = [&](std::size_t size) {
        return static_cast<std::uint32_t>(faults.announcedLength >= 0 ? faults.announcedLength : static_cast<long>(size));
      };
      if (int again = openAgain(true)) {
        return {FileReply(p, 1, static_cast<std::uint8_t>(again), announced(m_transfers[again].data.size()))};
      }
      Transfer t;
      t.sending = true;
      t.name = name;
      t.subOperation = sub;
      if (sub == 0x10) {
        t.data = Directory();
      } else if (sub == 0x13) {
        // A picture put into screen wins over the drawn one; a device with neither a picture nor a
        // screen refuses.
        if (screen.empty() && !HasScreen()) return {FileReply(p, 0x81, 0, 0)};
        t.data = screen.empty() ? ScreenPicture() : screen;
      } else {
        auto f = files.find(name);
        if (f == files.end()) return {FileReply(p, 0x85, 0, 0)};
        // The transfer takes its own copy, so deleting or replacing the file meanwhile does not
        // disturb the blocks still to be sent.
        t.data = f->second;
      }
      // Handles are one byte and 0 is skipped, so 255 is followed by 1. A reused handle replaces
      // the transfer kept there.
      int handle = m_nextHandle++ & 0xFF;
      if (handle == 0) handle = m_nextHandle++ & 0xFF;
      m_transfers[handle] = t;
      return {FileReply(p, 1, static_cast<std::uint8_t>(handle), announced(t.data.size()))};
    }
    case 0x01:
    case 0x0F: {
      if (faults.refuseOpens) return {FileReply(p, static_cast<std::uint8_t>(faults.refuseOpens), 0, 0)};
      if (int again = openAgain(false)) return {FileReply(p, 2, static_cast<std::uint8_t>(again), 0)};
      // A plain upload never overwrites: the old file must be deleted first. Firmware goes to its
      // own slot at the close, so its name is not checked.
      if (sub == 0x01 && files.count(name)) return {FileReply(p, 0x84, 0, 0)};
      if (length > freeSpace) return {FileReply(p, 0x87, 0, 0)};
      Transfer t;
      t.name = name;
      t.subOperation = sub;
      t.expected = length;
      t.firmware = sub == 0x0F;
      // Kept with the transfer, as AnswerBlockData holds each incoming block to this size.
      t.payload = Payload();
      int handle = m_nextHandle++ & 0xFF;
      if (handle == 0) handle = m_nextHandle++ & 0xFF;
      m_transfers[handle] = t;
      return {FileReply(p, 2, static_cast<std::uint8_t>(handle), 0)};
    }
    case 0x82: {
      auto f = files.find(name);
      if (f == files.end()) return {FileReply(p, 0x85, 0, 0)};
      files.erase(f);
      Note("deleted " + name);
      return {FileReply(p, 0, 0, 0)};
    }
    case 0x80:
      m_renameFrom = name;  // the new name follows; nothing is answered yet
      return {};
    case 0x81: {
      // A repeat of the last finished rename is answered as done. The old name is gone by then,
      // and the lookup below would report 0x85.
      if (m_renameFrom == m_lastRenameFrom && name == m_lastRenameTo) return {FileReply(p, 0, 0, 0)};
      auto f = files.find(m_renameFrom);
      if (f == files.end()) return {FileReply(p, 0x85, 0, 0)};
      if (files.count(name)) return {FileReply(p, 0x84, 0, 0)};
      // The contents must be moved out before the erase, which destroys the entry.
      Bytes data = std::move(f->second);
      files.erase(f);
      files[name] = std::move(data);
      m_lastRenameFrom = m_renameFrom;
      m_lastRenameTo = name;
      Note("renamed " + m_renameFrom + " to " + name);
      return {FileReply(p, 0, 0, 0)};
    }
    default:
      return {FileReply(p, 0x81, 0, 0)};
  }
}

// Blocks count from 1 and nothing is remembered between requests, so a block may be asked for
// again or out of order. With a payload of 100 and 250 bytes of data, block 3 starts at 200 and
// carries 50, and block 4 gets no answer.
std::vector<Bytes> SimFlashDevice::AnswerBlockRequest(const Bytes& p) {
  auto it = m_transfers.find(p[9]);
  if (it == m_transfers.end() || !it->second.sending || it->second.closed) return {};
  if (faults.silentBlocks > 0) {
    --faults.silentBlocks;
    return {};
  }
  const Transfer& t = it->second;
  const std::uint32_t block = Big(p, 10, 2);
  const std::size_t payload = static_cast<std::size_t>(Payload());
  if (block == 0) return {};
  const std::size_t offset = (block - 1) * payload;
  if (offset >= t.data.size()) return {};
  const std::size_t count = std::min(payload, t.data.size() - offset);
  Bytes body{p[9]};
  PutBig(body, block, 2);
  // The fault falsifies just the stated count; the data that follows keeps its true length.
  PutBig(body, static_cast<std::uint32_t>(count + (faults.wrongBlockCount ? 8 : 0)), 2);
  body.insert(body.end(), t.data.begin() + static_cast<std::ptrdiff_t>(offset),
              t.data.begin() + static_cast<std::ptrdiff_t>(offset + count));
  return {V2Reply(0x93, p, body)};
}

// Takes blocks strictly in order. With four blocks done, block 5 is stored and acknowledged, block
// 4 is acknowledged again without being stored, and block 6 gets no answer.
std::vector<Bytes> SimFlashDevice::AnswerBlockData(const Bytes& p) {
  auto it = m_transfers.find(p[9]);
  if (it == m_transfers.end() || it->second.sending || it->second.closed) return {};
  Transfer& t = it->second;
  const std::uint32_t block = Big(p, 10, 2);
  const std::size_t count = Big(p, 12, 2);
  // The data starts at byte 14 and two checksum bytes follow it, so a count larger than the packet
  // can hold is dropped here, before anything is copied.
  if (block == 0 || count > static_cast<std::size_t>(t.payload) || 14 + count + 2 > p.size()) return {};
  // This comes before the data is stored, so a block left unanswered counts as not received and
  // its repeat is taken as new.
  if (faults.silentBlocks > 0) {
    --faults.silentBlocks;
    return {};
  }
  if (block == static_cast<std::uint32_t>(t.blocksDone) + 1) {
    if (t.data.size() + count > t.expected) return {};
    t.data.insert(t.data.end(), p.begin() + 14, p.begin() + 14 + static_cast<std::ptrdiff_t>(count));
    ++t.blocksDone;
  } else if (block > static_cast<std::uint32_t>(t.blocksDone)) {
    return {};  // a gap: the program resends the block it is on
  }
  Bytes body{p[9]};
  PutBig(body, block, 2);
  return {V2Reply(0x92, p, body)};
}

// May return fewer bytes than asked: at most 111, and none past the end. The reply states the true
// count, and the reader goes on from there. In a 2048-byte EEPROM, 100 bytes asked at 2000 give
// 48.
std::vector<Bytes> SimFlashDevice::AnswerMemoryRead(const Bytes& p) {
  const int code = p[9] & 0x1F;
  const int board = p[9] >> 5;
  const std::uint32_t address = Big(p, 10, 3);
  const std::size_t asked = Big(p, 13, 2);
  Bytes* memory = Memory(code, board);
  Bytes body{p[9]};
  PutBig(body, address, 3);
  if (!memory || address >= memory->size()) {
    // A refusal is the request's own byte with bit 0x10 set and a count of zero: 0x23 comes back
    // as 0x33.
    body[0] = static_cast<std::uint8_t>((p[9] & 0xE0) | 0x10 | code);
    PutBig(body, 0, 2);
    return {V2Reply(0x9B, p, body)};
  }
  std::size_t count = std::min({asked, memory->size() - address, static_cast<std::size_t>(111)});
  if (faults.memoryReadLimit > 0) count = std::min(count, static_cast<std::size_t>(faults.memoryReadLimit));
  PutBig(body, static_cast<std::uint32_t>(count), 2);
  body.insert(body.end(), memory->begin() + address,
              memory->begin() + address + static_cast<std::ptrdiff_t>(count));
  // Noted when a read reaches the last byte, which marks the end of a pass through the whole
  // memory.
  if (address + count == memory->size()) Note(code == 3 ? "read its data flash" : "read its EEPROM");
  return {V2Reply(0x9B, p, body)};
}

// A write is taken whole or not at all. A packet too short for its count gets no answer; other
// failures get a refusal with a status.
std::vector<Bytes> SimFlashDevice::AnswerMemoryWrite(const Bytes& p) {
  const int code = p[9] & 0x1F;
  const int board = p[9] >> 5;
  const std::uint32_t address = Big(p, 10, 3);
  const std::size_t count = Big(p, 13, 2);
  Bytes* memory = Memory(code, board);
  Bytes body{p[9]};
  PutBig(body, address, 3);
  // Completes the body, which already holds the address, so it can be used once for a packet.
  auto refuse = [&](std::uint8_t status, std::uint32_t smaller) {
    body[0] = status;
    PutBig(body, smaller, 2);
    return std::vector<Bytes>{V2Reply(0x9D, p, body)};
  };
  if (15 + count + 2 > p.size()) return {};
  if (faults.memoryWriteLimit > 0 && count > static_cast<std::size_t>(faults.memoryWriteLimit)) {
    // Code 207 names the size it would accept, so the sender can go on with smaller writes; other
    // devices refuse with a count of zero.
    if (Code() == 207) return refuse(0x70, static_cast<std::uint32_t>(faults.memoryWriteLimit));
    return refuse(static_cast<std::uint8_t>(0x10 | code), 0);
  }
  // The null test must stand before the size is read. A write that ends exactly at the last byte
  // is still in range.
  if (faults.refuseMemoryWrites || !memory || address + count > memory->size() ||
      (code == 3 && !m_dataFlashStarted)) {
    return refuse(static_cast<std::uint8_t>((p[9] & 0xE0) | 0x10 | code), 0);
  }
  std::copy(p.begin() + 15, p.begin() + 15 + static_cast<std::ptrdiff_t>(count), memory->begin() + address);
  if (address + count == memory->size()) Note(code == 3 ? "wrote its data flash" : "wrote its EEPROM");
  PutBig(body, static_cast<std::uint32_t>(count), 2);
  return {V2Reply(0x9D, p, body)};
}

// Works on the EEPROM of board 0. Opcodes 0x03 and 0x04 take a byte address and 0x30 and 0x32 a
// word address, which is why the latter two double it.
std::vector<Bytes> SimFlashDevice::AnswerV1Storage(const Bytes& p) {
  const std::uint8_t code = Code();
  const std::uint8_t box = static_cast<std::uint8_t>(Box());
  auto v1 = [&](std::uint8_t op, std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    return MakeV1({0x5C, code, box, op, a, b, c});
  };
  const std::uint32_t address = (static_cast<std::uint32_t>(p[4]) << 8) | p[5];
  Bytes& memory = eeprom[0];
  switch (p[3]) {
    case 0x01:
      if (p[4] == 0x32 && p[5] == 0x01) m_bootLoaderEntry = true;
      return {};
    case 0x02:
      if (p[4] == 0x20) {
        // The boot loader is entered in two steps, 0x01 with 32 01 and then 0x02 with 20. Without
        // the first, the second is ignored.
        if (!m_bootLoaderEntry) return {};
        bootLoaderReady = true;
        m_bootLoaderEntry = false;
        return {v1(0x00, static_cast<std::uint8_t>(boards[0].bootVersion >> 8),
                   static_cast<std::uint8_t>(boards[0].bootVersion), 0xC0)};
      }
      Reset();
      // Reset leaves this flag alone, so it is cleared here; otherwise block data after the
      // restart would still be stored.
      m_v1WriteEnabled = false;
      if (faults.neverSignOnAgain) return {};
      ++signOns;
      return {v1(0x00, static_cast<std::uint8_t>(boards[0].version >> 8),
                 static_cast<std::uint8_t>(boards[0].version), 0x80)};
    case 0x03:
      if (address >= memory.size()) return {};
      return {v1(0x03, p[4], p[5], memory[address])};
    case 0x04:
      if (address >= memory.size()) return {};
      memory[address] = p[6];
      return {v1(0x05, p[4], p[5], p[6])};
    case 0x30: {
      // Acknowledge, then send a burst of blocks from the word address on.
      std::uint32_t at = 2 * address;
      std::vector<Bytes> out{v1(0x31, p[4], p[5], 0)};
      // At most eight blocks of six bytes: word address 16 sends bytes 32 to 79. A block that
      // crosses the end is filled with zeros, and a start beyond the end gets the acknowledgement
      // alone.
      for (int k = 0; k < 8 && at < memory.size(); ++k, at += 6) {
        Bytes block{0x6C};
        for (std::uint32_t i = 0; i < 6; ++i) block.push_back(at + i < memory.size() ? memory[at + i] : 0);
        std::uint8_t sum = 0;
        for (std::uint8_t b : block) sum = static_cast<std::uint8_t>(sum + b);
        block.push_back(static_cast<std::uint8_t>(0u - sum));
        out.push_back(block);
      }
      return out;
    }
    case 0x32:
      m_v1Pointer = 2 * address;
      // Writing stays enabled for any number of blocks, each moving the pointer on by six, until a
      // reset or power cycle.
      m_v1WriteEnabled = true;
      return {v1(0x33, p[4], p[5], 0)};
    default:
      return {};
  }
}

// Adds all bytes, the checksum included, and wants a low byte of zero: 0x6C with six zero bytes
// needs the checksum 0x94.
bool SimFlashDevice::V1SumOkBlock(const Bytes& packet) {
  unsigned sum = 0;
  for (std::uint8_t b : packet) sum += b;
  return (sum & 0xFF) == 0;
}

}  // namespace varnetsim

namespace varnetsim {

// The touch panels' diagnostics: the status of their two communications
// ports (entity 2), read with the status request and cleared with the
// parameter configure of parameter 5.
std::vector<Bytes> SimFlashDevice::AnswerPortStatus(const Bytes& p) {
  constexpr int kEntityPort = 2;
  constexpr int kClearStatus = 5;
  if (Code() != 207 && Code() != 243) return {};
  const int entity = p[9], item = p[10];
  const int first = (p[11] << 8) | p[12], last = (p[13] << 8) | p[14];
  // The range is inclusive, and the limit on last keeps the index into portErrors at 0 or 1.
  if (entity != kEntityPort || first > last || last > 1) return {};
  if (p[2] == 0x85) {
    if (item == kClearStatus)
      for (int port = first; port <= last; ++port) portErrors[port] = 0;
    return {};
  }
  // Connected port and port type are one byte a port, the error, buffer and queue status two.
  const int width = item == 0 || item == 4 ? 1 : item <= 3 ? 2 : 0;
  if (width == 0) return {};
  Bytes body = {0, static_cast<std::uint8_t>(entity), static_cast<std::uint8_t>(item), p[11], p[12], p[13], p[14]};
  for (int port = first; port <= last; ++port) {
    std::uint32_t value = 0;
    switch (item) {
      case 0:
        value = static_cast<std::uint32_t>(connectedPort);
        break;
      case 1:
        value = portErrors[port];
        break;
      case 4:
        value = port == 0 ? 0 : 1;  // the non-isolated port, then the isolated one
        break;
      default:
        value = 0;  // nothing waits in the buffers or the queue
        break;
    }
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8) body.push_back(static_cast<std::uint8_t>(value >> shift));
  }
  return {V2Reply(0x83, p, body)};
}


// The touch panels' own settings, read with the parameter request and set
// with the parameter configure (which the panel does not answer): of the
// device itself (entity 0) its box number (parameter 0, two bytes: the panel
// answers at the new box at once), sign-on (3), Varnet2 native mode (12) and
// start delay (13), a byte each; of its communications port (entity 2) the
// delay (parameter 0, a byte). Other parameters are not the panel's: no answer.
int SimFlashDevice::PanelSettingWidth(int entity, int parameter) {
  if (entity == 2) return parameter == 0 ? 1 : 0;
  if (entity != 0) return 0;
  switch (parameter) {
    case 0:
      return 2;
    case 3:
    case 12:
    case 13:
      return 1;
    default:
      return 0;
  }
}

// The box number and sign-on live in the device itself, not in panelSettings, so they are read
// from there, just as AnswerPanelSettings writes them. A setting never written reads as 0.
std::uint32_t SimFlashDevice::PanelSetting(int entity, int parameter) const {
  if (entity == 0 && parameter == 0) return Box();
  if (entity == 0 && parameter == 3) return signOnEnabled ? 1 : 0;
  auto it = panelSettings.find({entity, parameter});
  return it == panelSettings.end() ? 0 : it->second;
}

std::vector<Bytes> SimFlashDevice::AnswerPanelSettings(const Bytes& p) {
  if (Code() != 207 && Code() != 243) return {};
  const int entity = p[9], parameter = p[10];
  const int first = (p[11] << 8) | p[12], last = (p[13] << 8) | p[14];
  const int width = PanelSettingWidth(entity, parameter);
  // These settings have no channels, so just the index range 0 to 0 is accepted.
  if (width == 0 || first != 0 || last != 0) return {};
  if (p[2] == 0x85) {
    // The value from byte 15, before the two checksum bytes.
    if (p.size() < 15 + static_cast<std::size_t>(width) + 2) return {};
    std::uint32_t value = 0;
    // Big-endian like the other numbers: a box number sent as 01 2C becomes 300.
    for (int i = 0; i < width; ++i) value = (value << 8) | p[15 + static_cast<std::size_t>(i)];
    if (entity == 0 && parameter == 0)
      SetBox(static_cast<std::uint16_t>(value));
    else if (entity == 0 && parameter == 3)
      signOnEnabled = value != 0;
    else
      panelSettings[{entity, parameter}] = value;
    ++settingsWrites;
    return {};
  }
  Bytes body = {2, static_cast<std::uint8_t>(entity), static_cast<std::uint8_t>(parameter), 0, 0, 0, 0};
  const std::uint32_t value = PanelSetting(entity, parameter);
  for (int shift = 8 * (width - 1); shift >= 0; shift -= 8) body.push_back(static_cast<std::uint8_t>(value >> shift));
  return {V2Reply(0x86, p, body)};
}

}  // namespace varnetsim
