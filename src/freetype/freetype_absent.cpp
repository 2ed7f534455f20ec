// The FreeType sources in a kestrow built without FreeType: they read nothing and say why.
#include "freetype/outline_drawer.h"
#include "freetype/pcf_source.h"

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
