// Firmware text from the outside: S-records and Intel hex for any target.
#include <cstdlib>
#include <numeric>

#include "devicecfg/UpdateFW.h"

// Both parsers run on one loader with the same target, board and options, S-records first, so the
// Intel hex pass also meets whatever state the first pass left behind.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  CUpdateFW loader;
  if (!loader.SetTarget(data[0], 1)) return 0;
  loader.SetBoard(data[1] & 7);
  loader.SetOldStyle((data[2] & 1) != 0);
  loader.m_options = data[2];
  const char* text = reinterpret_cast<const char*>(data + 3);
  for (int intel = 0; intel < 2; ++intel) {
    const std::vector<BYTE> image =
        intel ? loader.ParseIntelHex(text, size - 3) : loader.ParseSRecord(text, size - 3);
    if (image.empty()) continue;
    if (image.size() < FirmwareDownloadHeader::kSize) std::abort();
    // The 32 header bytes must add up to a multiple of 256.
    if ((std::accumulate(image.begin(), image.begin() + 32, 0u) & 0xFF) != 0) std::abort();
    DWORD sum = 0;
    for (size_t i = 32; i < image.size(); ++i) sum += image[i];
    FirmwareDownloadHeader header;
    if (!FirmwareDownloadHeader::Unpack(image.data(), static_cast<unsigned>(image.size()), &header))
      std::abort();
    // The stored checksum is the negated 32-bit sum of the bytes after the header: data bytes 1, 2
    // and 3 sum to 6, so the header must hold 0xFFFFFFFA.
    if (header.dataChecksum != 0u - sum) std::abort();
    if (!intel && image.size() % 32 != 0) std::abort();
    int code = 0, version = 0, build = 0;
    GetFirmwareImageInfo(image.data(), static_cast<unsigned>(image.size()), &code, &version, &build);
  }
  return 0;
}
