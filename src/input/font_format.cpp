// Magic numbers of the font formats kestrow reads.
#include "input/font_format.h"

#include <array>
#include <cstring>

namespace {

using Magic = std::array<std::uint8_t, FORMAT_MAGIC_SIZE>;

// sfnt version 1.0 (TrueType), 'true' (old Apple TrueType), 'OTTO' (OpenType with CFF outlines),
// 'ttcf' (a collection), 'wOFF' and 'wOF2' (web fonts).
constexpr std::array<Magic, 6> OUTLINE_MAGICS = {{{0x00, 0x01, 0x00, 0x00},
                                                  {'t', 'r', 'u', 'e'},
                                                  {'O', 'T', 'T', 'O'},
                                                  {'t', 't', 'c', 'f'},
                                                  {'w', 'O', 'F', 'F'},
                                                  {'w', 'O', 'F', '2'}}};
// PCF's table of contents begins with "\1fcp" (the format's version, written little-endian).
constexpr Magic PCF_MAGIC = {0x01, 'f', 'c', 'p'};

bool startsWith(std::span<const std::uint8_t> bytes, const Magic& magic) {
  return bytes.size() >= magic.size() && std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
}

}  // namespace

FontFormat formatOf(std::span<const std::uint8_t> firstBytes) {
  if (firstBytes.size() >= 2 && firstBytes[0] == 0x1F && firstBytes[1] == 0x8B) return FontFormat::Gzip;
  if (startsWith(firstBytes, PCF_MAGIC)) return FontFormat::Pcf;
  for (const Magic& magic : OUTLINE_MAGICS)
    if (startsWith(firstBytes, magic)) return FontFormat::Outline;
  return FontFormat::Bdf;
}
