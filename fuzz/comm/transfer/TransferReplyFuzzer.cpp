// Arbitrary replies fed to the transfer worker in every operation: nothing
// may read or write outside a packet or the transfer's data. The first bytes
// choose the operation; then each step is either one of the worker's own
// steps or a 128-byte packet (optionally addressed from the target device).
#include <cstdint>
#include <cstring>

#include "comm/D2FTransfer.h"
#include "comm/VarnetPacketSender.h"

namespace {

class NullSender : public IBaseVarnetPacketSender {
 public:
  bool SendPacket(const BYTE*, int) override { return true; }
  bool SetPhysicalChannelLevel(int, int, int, int, int) override { return false; }
  bool SelectPreset(int, int, int, int) override { return false; }
  void SetVarnet2Mode(bool) override {}
};

constexpr int kCode = 207;
constexpr int kBox = 2;

void Start(CD2FTransfer& w, int choice, const uint8_t* extra) {
  static const BYTE data[512] = {'B', 2};
  const unsigned mode = extra[0];
  const int board = extra[1] % 5;
  switch (choice % 12) {
    case 0:
      w.StartRead("PAGE00000001", kCode, kBox, 0, 0);
      break;
    case 1:
      w.StartRead("directory", kCode, kBox, 0, 0);
      break;
    case 2:
      w.StartWrite("PAGE00000001", kCode, kBox, data, 1 + extra[2], mode & 1, 0);
      break;
    case 3:
      w.StartRead("readee", kCode, kBox, 0, board);
      break;
    case 4:
      w.StartReadEERange(kCode, kBox, extra[2], extra[2] + extra[3], mode & 0x0C, board);
      break;
    case 5:
      w.StartWrite("writeee", kCode, kBox, data, 1 + extra[2], 0, board);
      break;
    case 6:
      w.StartWriteEERange("x", kCode, kBox, data, 1 + extra[2], mode & 0x1C, board, extra[3]);
      break;
    case 7:
      w.StartWrite("firmware", kCode, kBox, data, 60 + extra[2], mode & 2, 0);
      break;
    case 8:
      w.StartWrite("EEfirmware", kCode, kBox, data, 60 + extra[2], mode & 2, 0);
      break;
    case 9:
      w.StartWrite("WrDFlsh", kCode, kBox, data, 1 + extra[2], 0, board);
      break;
    case 10:
      w.StartRename("PAGE00000001", kCode, kBox, "PAGE00000002");
      break;
    default:
      w.StartFormat(kCode, kBox);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  NullSender sender;
  CD2FTransfer worker(nullptr, &sender);
  // The fuzzer steps the worker itself, in input order: no thread of its own.
  worker.SetSteppedByCaller(true);
  Start(worker, data[0], data + 1);
  size_t at = 5;
  while (at < size) {
    const uint8_t action = data[at++];
    if ((action & 3) == 0) {
      worker.Step(&sender);
      continue;
    }
    if ((action & 3) == 3) {
      worker.Poll(0, nullptr, nullptr);
      continue;
    }
    BYTE packet[128] = {};
    size_t take = size - at < 128 ? size - at : 128;
    std::memcpy(packet, data + at, take);
    at += take;
    if (action & 4) {
      packet[3] = kCode;
      packet[4] = 0;
      packet[5] = kBox;
    }
    int progress = 0;
    worker.OnPacket(packet);
    worker.GetProgress(&progress);
  }
  return 0;
}
