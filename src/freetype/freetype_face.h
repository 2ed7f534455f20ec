// FreeType for this layer's sources: a library and a face of a font held in memory, released in
// order, an sfnt table read from a face, and FreeType's own words for its errors.
#pragma once
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "base/status.h"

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

// FreeType's own words for an error code, from its error list.
std::string freetypeReason(FT_Error error);

// Opens face `index` of the font in `bytes` (which must outlive it) in a library of its own;
// index -1 only reads how many faces there are. Fails with FreeType's reason.
Status openFace(std::span<const std::uint8_t> bytes, FT_Long index, OpenFace& open);

// The sfnt table `tag` of a face, whole; empty when the face has none, or it cannot be read.
std::vector<std::uint8_t> sfntTable(FT_Face face, FT_ULong tag);
