// Drawing an outline font's glyphs through FreeType: the face opened at a pixel size, each glyph
// taken from a strike of that size or drawn 1-bit from its outline.
#include "freetype/outline_drawer.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "base/hex.h"
#include "freetype/freetype_face.h"
#include "freetype/sfnt_strikes.h"
#include FT_BITMAP_H
#include FT_OUTLINE_H

namespace {

// Opens face `index`, after checking that the font has it: FreeType's own error for a face out
// of range does not say how many there are.
Status openOutlineFace(std::span<const std::uint8_t> bytes, std::int32_t index, OpenFace& open) {
  if (Status probed = openFace(bytes, -1, open); !probed.isOk()) return probed;
  const FT_Long faces = open.face->num_faces;
  if (index >= faces)
    return Status::error("it has " + std::to_string(faces) + (faces == 1 ? " face" : " faces") +
                         ", numbered from 0: there is no face " + std::to_string(index));
  open.face.reset();
  return openFace(bytes, index, open);
}

// A bitmap converted by FreeType, released with it.
struct Converted {
  explicit Converted(FT_Library library) : library_(library) { FT_Bitmap_Init(&bitmap); }
  ~Converted() { FT_Bitmap_Done(library_, &bitmap); }
  Converted(const Converted&) = delete;
  Converted& operator=(const Converted&) = delete;
  FT_Bitmap bitmap;

 private:
  FT_Library library_;
};

// How an outline font was opened, to open it again.
struct OutlineOpening {
  std::span<const std::uint8_t> bytes;
  std::int32_t face = 0;
  std::int32_t size = 0;
  bool ignoreStrikes = false;
};

class OutlineDrawer final : public GlyphDrawer {
 public:
  // `strikeIndex`: the strike's place among the face's, when one is used.
  OutlineDrawer(OpenFace open, std::optional<std::int32_t> strike, FT_Int strikeIndex, double ascent,
                OutlineOpening opening)
      : open_(std::move(open)), strike_(strike), strikeIndex_(strikeIndex), ascent_(ascent), opening_(opening) {
    // Without outlines, FreeType gives a glyph the strike lacks as an empty bitmap, like a blank
    // glyph's: the strike's own index tells them apart.
    if (strike_ && !FT_IS_SCALABLE(open_.face.get()))
      locations_ = bitmapLocations([this](std::uint32_t tag) { return sfntTable(open_.face.get(), tag); });
  }

  // A face of its own in a library of its own: FreeType objects are not shared between threads.
  Status openAnother(std::unique_ptr<GlyphDrawer>& other) const override {
    return openOutlineFont(opening_.bytes, opening_.face, opening_.size, opening_.ignoreStrikes, other);
  }

  bool hasGlyph(char32_t codePoint) const override { return FT_Get_Char_Index(open_.face.get(), codePoint) != 0; }

  bool strikeLacks(char32_t codePoint) const override {
    return !locations_.empty() && !strikeHasBitmap(locations_, static_cast<std::size_t>(strikeIndex_),
                                                   FT_Get_Char_Index(open_.face.get(), codePoint));
  }

  std::vector<char32_t> codePoints() const override {
    std::vector<char32_t> points;
    FT_UInt index = 0;
    for (FT_ULong point = FT_Get_First_Char(open_.face.get(), &index); index != 0;
         point = FT_Get_Next_Char(open_.face.get(), point, &index))
      points.push_back(static_cast<char32_t>(point));
    // FreeType walks a Unicode map in order; a font whose map is out of order is put in order.
    if (!std::is_sorted(points.begin(), points.end())) std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
  }

  Status draw(char32_t codePoint, DrawnGlyph& glyph) override {
    FT_Face face = open_.face.get();
    const FT_UInt index = FT_Get_Char_Index(face, codePoint);
    glyph.fromStrike = strike_ && FT_Load_Glyph(face, index, FT_LOAD_SBITS_ONLY) == 0;
    if (!glyph.fromStrike) {
      if (const FT_Error error = FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO))
        return cannotDraw(codePoint, error);
    }
    glyph.outsized = false;
    if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
      return outsized(face->glyph->outline) ? drawWindow(codePoint, glyph) : drawOutline(codePoint, glyph);
    if (face->glyph->format != FT_GLYPH_FORMAT_BITMAP)
      if (const FT_Error error = FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO)) return cannotDraw(codePoint, error);
    const FT_GlyphSlot slot = face->glyph;
    // Strikes of 2, 4 bits a pixel or of colour: first as 8-bit levels, as FreeType converts them.
    Converted converted(open_.library.get());
    const bool packed = slot->bitmap.pixel_mode != FT_PIXEL_MODE_MONO && slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY;
    if (packed)
      if (const FT_Error error = FT_Bitmap_Convert(open_.library.get(), &slot->bitmap, &converted.bitmap, 1))
        return cannotDraw(codePoint, error);
    const FT_Bitmap& bitmap = packed ? converted.bitmap : slot->bitmap;
    glyph.width = static_cast<std::int32_t>(bitmap.width);
    glyph.rows = static_cast<std::int32_t>(bitmap.rows);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.pitch = (std::size_t{bitmap.width} + 7) / 8;
    glyph.bits.assign(glyph.pitch * bitmap.rows, 0);
    for (std::size_t row = 0; row < bitmap.rows; ++row) {
      const std::uint8_t* in = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
      std::uint8_t* out = glyph.bits.data() + row * glyph.pitch;
      if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        std::copy_n(in, glyph.pitch, out);
        continue;
      }
      // A strike of gray levels: a pixel is ink from half its levels up.
      const unsigned levels = bitmap.num_grays > 1 ? bitmap.num_grays : 256;
      for (std::size_t i = 0; i < bitmap.width; ++i)
        if (in[i] * 2u >= levels)
          out[i >> 3] = static_cast<std::uint8_t>(out[i >> 3] | (0x80 >> (i & 7)));
    }
    return Status::ok();
  }

  double ascentPixels() const override { return ascent_; }
  std::optional<std::int32_t> strikeSize() const override { return strike_; }

 private:
  // Farther in either direction than any real glyph reaches at a size a FONTX2 cell holds (a few
  // times 255 pixels): drawn whole, such a glyph could take gigabytes and minutes.
  static constexpr FT_Pos OUTSIZED_PIXELS = 1024;
  // Columns a cell may span from the origin, with one more on either side.
  static constexpr std::int32_t WINDOW_LEFT = -1;
  static constexpr std::int32_t WINDOW_WIDTH = 258;

  static bool outsized(const FT_Outline& outline) {
    FT_BBox box;
    FT_Outline_Get_CBox(&outline, &box);
    // In 26.6 pixels; the difference of two FT_Pos values may exceed one.
    const auto span = [](FT_Pos low, FT_Pos high) { return (static_cast<std::int64_t>(high) - low) / 64; };
    return span(box.xMin, box.xMax) > OUTSIZED_PIXELS || span(box.yMin, box.yMax) > OUTSIZED_PIXELS;
  }

  // Draws the loaded outline in the box FT_Render_Glyph would draw it in: loaded for a 1-bit
  // target, the slot holds that box already (FreeType 2.10 on presets it as FT_Render_Glyph's
  // renderer computes it). Drawn there straight into the glyph's own bits by the same rasterizer,
  // it has the same pixels, without the bitmap FreeType would allocate, clear and free, and a copy
  // of it.
  Status drawOutline(char32_t codePoint, DrawnGlyph& glyph) {
    static_assert(FREETYPE_MAJOR > 2 || (FREETYPE_MAJOR == 2 && FREETYPE_MINOR >= 10),
                  "FT_Load_Glyph presets the bitmap's box from FreeType 2.10 on");
    const FT_GlyphSlot slot = open_.face->glyph;
    glyph.width = static_cast<std::int32_t>(slot->bitmap.width);
    glyph.rows = static_cast<std::int32_t>(slot->bitmap.rows);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    // A box FreeType's renderer refuses (beyond its 16-bit coordinates), with its error.
    const std::int64_t left = glyph.left, top = glyph.top;
    if (left < -0x8000 || left + glyph.width > 0x7FFF || top - glyph.rows < -0x8000 || top > 0x7FFF)
      return cannotDraw(codePoint, FT_Err_Raster_Overflow);
    return drawInBox(codePoint, glyph);
  }

  // Draws the loaded outline into a window of the rows a cell of the size can hold at any
  // baseline (size + 1 above it to size + 1 below) and the columns any cell spans.
  Status drawWindow(char32_t codePoint, DrawnGlyph& glyph) {
    const std::int32_t size = opening_.size;
    glyph.outsized = true;
    glyph.width = WINDOW_WIDTH;
    glyph.rows = 2 * size + 2;
    glyph.left = WINDOW_LEFT;
    glyph.top = size + 1;
    return drawInBox(codePoint, glyph);
  }

  // Draws the loaded outline into the glyph's box (its width, rows, left and top), 1-bit, into
  // its bits: the outline moved so that the box's bottom-left corner lies at the origin, where
  // the target bitmap's does, and moved back.
  Status drawInBox(char32_t codePoint, DrawnGlyph& glyph) {
    glyph.pitch = (static_cast<std::size_t>(glyph.width) + 7) / 8;
    glyph.bits.assign(glyph.pitch * static_cast<std::size_t>(glyph.rows), 0);
    FT_Bitmap target;
    FT_Bitmap_Init(&target);
    target.width = static_cast<unsigned>(glyph.width);
    target.rows = static_cast<unsigned>(glyph.rows);
    target.pitch = static_cast<int>(glyph.pitch);
    target.pixel_mode = FT_PIXEL_MODE_MONO;
    target.num_grays = 2;
    target.buffer = glyph.bits.data();
    FT_Outline& outline = open_.face->glyph->outline;
    const FT_Pos right = -glyph.left * 64, up = (glyph.rows - glyph.top) * 64;
    FT_Outline_Translate(&outline, right, up);
    const FT_Error error = FT_Outline_Get_Bitmap(open_.library.get(), &outline, &target);
    FT_Outline_Translate(&outline, -right, -up);
    if (error) return cannotDraw(codePoint, error);
    return Status::ok();
  }

  static Status cannotDraw(char32_t codePoint, FT_Error error) {
    return Status::error("FreeType cannot draw " + codePointName(codePoint) + ": " + freetypeReason(error));
  }

  OpenFace open_;
  std::optional<std::int32_t> strike_;
  FT_Int strikeIndex_;
  std::vector<std::uint8_t> locations_;  // the strikes' bitmap locations, for a font without outlines
  double ascent_;
  OutlineOpening opening_;
};

std::int32_t strikePixels(const FT_Bitmap_Size& strike) {
  return strike.y_ppem != 0 ? static_cast<std::int32_t>((strike.y_ppem + 32) >> 6) : strike.height;
}

std::vector<std::int32_t> strikesOf(FT_Face face) {
  std::vector<std::int32_t> sizes;
  for (FT_Int i = 0; i < face->num_fixed_sizes; ++i) sizes.push_back(strikePixels(face->available_sizes[i]));
  return sizes;
}

}  // namespace

Status outlineStrikes(std::span<const std::uint8_t> bytes, std::int32_t face, std::vector<std::int32_t>& sizes,
                      bool* hasOutlines) {
  OpenFace open;
  if (Status opened = openOutlineFace(bytes, face, open); !opened.isOk()) return opened;
  sizes = strikesOf(open.face.get());
  if (hasOutlines != nullptr) *hasOutlines = FT_IS_SCALABLE(open.face.get());
  return Status::ok();
}

Status openOutlineFont(std::span<const std::uint8_t> bytes, std::int32_t face, std::int32_t size, bool ignoreStrikes,
                       std::unique_ptr<GlyphDrawer>& drawer, std::vector<std::int32_t>* strikes) {
  OpenFace open;
  if (Status opened = openOutlineFace(bytes, face, open); !opened.isOk()) return opened;
  FT_Face ftFace = open.face.get();
  if (strikes != nullptr) *strikes = strikesOf(ftFace);
  // Some fonts list another map first (mona.ttf: Mac Roman): the Unicode one is chosen by name.
  if (FT_Select_Charmap(ftFace, FT_ENCODING_UNICODE) != 0) return Status::error("it has no Unicode character map");
  std::optional<std::int32_t> strike;
  FT_Int strikeIndex = -1;
  for (FT_Int i = 0; i < ftFace->num_fixed_sizes; ++i)
    if (strikePixels(ftFace->available_sizes[i]) == size) strikeIndex = i;
  if (ignoreStrikes || !FT_IS_SCALABLE(ftFace)) {
    if (!FT_IS_SCALABLE(ftFace) && strikeIndex < 0)
      return Status::error("it has no outlines and no " + std::to_string(size) + "-pixel bitmap strike");
    if (ignoreStrikes && !FT_IS_SCALABLE(ftFace)) return Status::error("it has no outlines to draw (--outline)");
  }
  if (strikeIndex >= 0 && !ignoreStrikes) strike = size;
  double ascent = 0;
  // Selecting the strike gives its own ascender; setting the size afterwards scales the outlines.
  if (strike && FT_Select_Size(ftFace, strikeIndex) == 0)
    ascent = static_cast<double>(ftFace->size->metrics.ascender) / 64.0;
  if (const FT_Error error = FT_Set_Pixel_Sizes(ftFace, 0, static_cast<FT_UInt>(size)))
    return Status::error("FreeType cannot set the size " + std::to_string(size) + ": " + freetypeReason(error));
  if (!strike && ftFace->ascender - ftFace->descender > 0)
    ascent = static_cast<double>(size) * ftFace->ascender / (ftFace->ascender - ftFace->descender);
  drawer = std::make_unique<OutlineDrawer>(std::move(open), strike, strikeIndex, ascent,
                                           OutlineOpening{bytes, face, size, ignoreStrikes});
  return Status::ok();
}

