// The FreeType source in a kestrow built without FreeType: it reads nothing and says why.
#include "freetype/freetype_source.h"

namespace {

Status notBuiltIn() {
  return Status::error("reading PCF and outline fonts needs FreeType, which this kestrow was built without");
}

}  // namespace

Status readPcfFont(std::span<const std::uint8_t>, FontReceiver&) { return notBuiltIn(); }

Status outlineStrikes(std::span<const std::uint8_t>, std::int32_t, std::vector<std::int32_t>&, bool*) {
  return notBuiltIn();
}

Status openOutlineFont(std::span<const std::uint8_t>, std::int32_t, std::int32_t, bool, std::unique_ptr<GlyphDrawer>&,
                       std::vector<std::int32_t>*) {
  return notBuiltIn();
}
