// Reading a PCF font through FreeType: the cell around every glyph's metrics, the properties that
// name its character set, and its glyphs in the order of their encodings.
#include "freetype/pcf_source.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "freetype/freetype_face.h"
#include FT_BDF_H

namespace {

// A BDF property of string type (an atom), as FreeType gives PCF properties.
std::optional<std::string> stringProperty(FT_Face face, const char* name) {
  BDF_PropertyRec property{};
  if (FT_Get_BDF_Property(face, name, &property) != 0 || property.type != BDF_PROPERTY_TYPE_ATOM)
    return std::nullopt;
  return std::string(property.u.atom != nullptr ? property.u.atom : "");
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

// Hands a 1-bit bitmap to a receiver that places the glyph by its box, row by row.
void handRows(const FT_Bitmap& bitmap, FontReceiver& receiver) {
  if (bitmap.buffer == nullptr) return;
  const std::size_t rowBytesIn = (std::size_t{bitmap.width} + 7) / 8;
  for (unsigned row = 0; row < bitmap.rows; ++row)
    receiver.takeGlyphRow(static_cast<std::int32_t>(row),
                          {bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch, rowBytesIn});
}

}  // namespace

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
  const std::pair<CharsetProperty, const char*> properties[] = {{CharsetProperty::Registry, "CHARSET_REGISTRY"},
                                                                 {CharsetProperty::Encoding, "CHARSET_ENCODING"},
                                                                 {CharsetProperty::FontName, "FONT"}};
  for (const auto& [property, name] : properties)
    if (const std::optional<std::string> value = stringProperty(face, name)) receiver.takeCharsetProperty(property, *value);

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
    if (receiver.takeGlyphBox(box))
      handRows(slot->bitmap, receiver);
    else
      copyRows(slot->bitmap, place.rows, cellRowBytes);
    receiver.endGlyph();
  }
  receiver.endFont(FontEnd{false, false, glyphs});
  return Status::ok();
}
