// Writes GRPLINK's icon file for the resource compiler: make_icon OUTPUT.ico
#include "icon_image.h"

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.ico\n", argv[0]);
    return 2;
  }
  const std::vector<std::uint8_t> bytes = grplink::EncodeIcon();
  // Binary mode, or a Windows runtime would put a carriage return before each 0x0A byte.
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Buffered bytes may reach the disk only here, so a full disk can show up as a failed close.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    std::fprintf(stderr, "%s: could not write the icon\n", argv[1]);
    return 1;
  }
  return 0;
}
