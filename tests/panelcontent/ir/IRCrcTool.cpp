// Prints CRC-16/XMODEM values computed by the program for the CRC cross-check:
//   crc FILE      the CRC of the whole file
//   dataset FILE  the checksum the IR database keeps after parsing FILE
#include <cstdio>
#include <cstring>

#include "panelcontent/ir/Crc16Xmodem.h"
#include "panelcontent/ir/TPDIRFileInfo.h"
#include "platform/base/File.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::vector<BYTE> data;
  try {
    data = CFile::ReadAll(argv[2]);
  } catch (...) {
    return 2;
  }
  unsigned value = 0;
  if (std::strcmp(argv[1], "crc") == 0) {
    value = Crc16Xmodem(data.data(), data.size());
  } else if (std::strcmp(argv[1], "dataset") == 0) {
    CTPDIRFileInfo db;
    db.ParseDataset(data.data(), static_cast<DWORD>(data.size()));
    value = db.GetDatasetChecksum();
  } else {
    return 2;
  }
  std::printf("%04X\n", value);
  return 0;
}
