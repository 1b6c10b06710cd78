// The program's S-record loader as a process of its own, for comparison with
// srec_cat: reads a firmware file into a download image and writes the image.
//
//   srecord_load <file.s28> <image.bin>
#include <cstdio>

#include "devicecfg/UpdateFW.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: srecord_load <file.s28> <image.bin>\n");
    return 2;
  }
  CUpdateFW loader;
  loader.SetTarget(207, 1);
  BYTE* image = nullptr;
  const unsigned length = loader.ReadSRecord(argv[1], &image);
  if (length == 0) return 1;
  FILE* out = std::fopen(argv[2], "wb");
  const bool written = out && std::fwrite(image, 1, length, out) == length;
  if (out) std::fclose(out);
  delete[] image;
  return written ? 0 : 1;
}
