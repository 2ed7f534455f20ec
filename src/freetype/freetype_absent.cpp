// The FreeType source in a kestrow built without FreeType: it reads nothing and says why.
#include "freetype/freetype_source.h"

bool freetypeBuiltIn() { return false; }

Status readPcfFont(std::span<const std::uint8_t>, FontReceiver&) {
  return Status::error("reading PCF and outline fonts needs FreeType, which this kestrow was built without");
}
