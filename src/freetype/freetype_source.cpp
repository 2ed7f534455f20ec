// Reading fonts through FreeType: the library, faces from memory, and PCF bitmap fonts.
#include "freetype/freetype_source.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace {

// FreeType's own words for its error codes, from its error list.
std::string freetypeReason(FT_Error error) {
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST {0, nullptr}};
  struct Entry {
    int code;
    const char* message;
  };
  static const Entry ENTRIES[] =
#include FT_ERRORS_H
      ;
  for (const Entry& entry : ENTRIES)
    if (entry.message != nullptr && entry.code == error) return entry.message;
  return "FreeType error " + std::to_string(error);
}

struct LibraryRelease {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceRelease {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using Library = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryRelease>;
using Face = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceRelease>;

// A face of the font in memory; the library outlives it (declared first, released last).
struct OpenFace {
  Library library;
  Face face;
};

Status openFace(std::span<const std::uint8_t> bytes, FT_Long index, OpenFace& open) {
  FT_Library library = nullptr;
  if (const FT_Error error = FT_Init_FreeType(&library))
    return Status::error("FreeType cannot start: " + freetypeReason(error));
  open.library.reset(library);
  FT_Face face = nullptr;
  if (const FT_Error error = FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), index, &face))
    return Status::error("FreeType cannot read it: " + freetypeReason(error));
  open.face.reset(face);
  return Status::ok();
}

// A BDF property of string type (an atom), as FreeType gives PCF properties.
std::optional<std::string> stringProperty(FT_Face face, const char* name) {
  BDF_PropertyRec property{};
  if (FT_Get_BDF_Property(face, name, &property) != 0 || property.type != BDF_PROPERTY_TYPE_ATOM)
    return std::nullopt;
  return std::string(property.u.atom != nullptr ? property.u.atom : "");
}

// The 13th field of an X logical font name, its character set registry:
// -FOUNDRY-FAMILY-WEIGHT-SLANT-SETWIDTH-ADDSTYLE-PIXELS-POINTS-RESX-RESY-SPACING-WIDTH-REGISTRY-ENCODING
std::optional<std::string> registryOfFontName(std::string_view name) {
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
  if (name.empty() || name.front() != '-') return std::nullopt;
  for (int field = 0; field < 12; ++field) {
    const std::size_t dash = name.find('-', 1);
    if (dash == std::string_view::npos) return std::nullopt;
    name.remove_prefix(dash);
  }
  return std::string(name.substr(1, name.find('-', 1) - 1));
}

// A glyph's box from FreeType's metrics of a bitmap glyph: the bitmap's size, its left bearing,
// and its descent as the y offset.
GlyphBox boxOfSlot(const FT_GlyphSlot slot) {
  const auto pixels = [](FT_Pos value) { return static_cast<std::int32_t>(value >> 6); };
  const std::int32_t width = pixels(slot->metrics.width);
  const std::int32_t height = pixels(slot->metrics.height);
  const std::int32_t left = pixels(slot->metrics.horiBearingX);
  const std::int32_t ascent = pixels(slot->metrics.horiBearingY);
  return GlyphBox{width, height, left, ascent - height};
}

// Copies a 1-bit bitmap into `out`, `outRowBytes` a row: as much of each row and as many rows as
// fit, the rest left as it is (zero).
void copyRows(const FT_Bitmap& bitmap, std::span<std::uint8_t> out, std::size_t outRowBytes) {
  if (outRowBytes == 0 || bitmap.buffer == nullptr) return;
  const std::size_t rowBytesIn = (std::size_t{bitmap.width} + 7) / 8;
  const std::size_t count = std::min(rowBytesIn, outRowBytes);
  const std::size_t rows = std::min<std::size_t>(bitmap.rows, out.size() / outRowBytes);
  for (std::size_t row = 0; row < rows; ++row) {
    const std::uint8_t* in = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
    std::copy(in, in + count, out.data() + row * outRowBytes);
  }
}

}  // namespace

bool freetypeBuiltIn() { return true; }

Status readPcfFont(std::span<const std::uint8_t> bytes, FontReceiver& receiver) {
  OpenFace open;
  if (Status opened = openFace(bytes, 0, open); !opened.isOk()) return opened;
  FT_Face face = open.face.get();
  if (face->num_fixed_sizes < 1) return Status::error("FreeType finds no bitmap in it");
  if (const FT_Error error = FT_Select_Size(face, 0))
    return Status::error("FreeType cannot read its bitmaps: " + freetypeReason(error));
  // A font whose encodings FreeType does not map to Unicode (JIS X 0208, for one) has a single
  // character map of raw encodings, which FreeType leaves unselected.
  if (face->charmap == nullptr && face->num_charmaps > 0) FT_Set_Charmap(face, face->charmaps[0]);

  // The cell, as pcf2bdf writes FONTBOUNDINGBOX: around every glyph's metrics.
  std::int32_t minLeft = std::numeric_limits<std::int32_t>::max(), maxRight = std::numeric_limits<std::int32_t>::min();
  std::int32_t maxAscent = std::numeric_limits<std::int32_t>::min(), maxDescent = std::numeric_limits<std::int32_t>::min();
  for (FT_Long index = 0; index < face->num_glyphs; ++index) {
    if (const FT_Error error = FT_Load_Glyph(face, static_cast<FT_UInt>(index), FT_LOAD_BITMAP_METRICS_ONLY))
      return Status::error("FreeType cannot read glyph " + std::to_string(index) + ": " + freetypeReason(error));
    const GlyphBox box = boxOfSlot(face->glyph);
    minLeft = std::min(minLeft, box.xOffset);
    maxRight = std::max(maxRight, box.xOffset + box.width);
    maxAscent = std::max(maxAscent, box.yOffset + box.height);
    maxDescent = std::max(maxDescent, -box.yOffset);
  }
  const FontBox cell = face->num_glyphs > 0 ? FontBox{maxRight - minLeft, maxAscent + maxDescent, minLeft, -maxDescent}
                                            : FontBox{};
  receiver.takeCell(cell);
  std::optional<std::string> registry = stringProperty(face, "CHARSET_REGISTRY");
  if (!registry)
    if (const std::optional<std::string> name = stringProperty(face, "FONT")) registry = registryOfFontName(*name);
  if (registry)
    receiver.takeRegistry(*registry);
  else
    receiver.takeRegistry(std::nullopt);

  const auto cellRowBytes = static_cast<std::size_t>(rowBytes(cell));
  std::int32_t glyphs = 0;
  FT_UInt index = 0;
  for (FT_ULong value = FT_Get_First_Char(face, &index); index != 0; value = FT_Get_Next_Char(face, value, &index)) {
    ++glyphs;
    const GlyphPlace place = receiver.beginGlyph(static_cast<std::int32_t>(value));
    if (place.action == GlyphPlace::Action::Stop) return Status::ok();
    if (place.action == GlyphPlace::Action::LeaveOut) continue;
    if (const FT_Error error = FT_Load_Glyph(face, index, FT_LOAD_DEFAULT))
      return Status::error("FreeType cannot read glyph " + std::to_string(index) + ": " + freetypeReason(error));
    const FT_GlyphSlot slot = face->glyph;
    const GlyphBox box = boxOfSlot(slot);
    if (box.width != cell.width || box.height != cell.height) receiver.boxDiffers();
    const std::span<std::uint8_t> own = receiver.takeGlyphBox(box);
    if (!own.empty())
      copyRows(slot->bitmap, own, static_cast<std::size_t>(rowBytes(FontBox{box.width, 1})));
    else
      copyRows(slot->bitmap, place.rows, cellRowBytes);
    receiver.endGlyph();
  }
  receiver.endFont(FontEnd{false, false, glyphs});
  return Status::ok();
}
