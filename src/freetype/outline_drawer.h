// The outline font source: outline fonts (TrueType, OpenType, collections, WOFF) read through
// FreeType, their glyphs drawn 1-bit at a pixel size, from a bitmap strike of that size or the
// outlines.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/status.h"
#include "font/glyph_drawer.h"

// The pixel sizes of the bitmap strikes of face `face` of an outline font, in the font's order.
// Fails when FreeType cannot read the font, or it has no such face.
// `hasOutlines`, when given, says whether the face has outlines besides (an OpenType bitmap font
// has none). Built without FreeType, it and openOutlineFont() fail with a message saying so.
Status outlineStrikes(std::span<const std::uint8_t> bytes, std::int32_t face, std::vector<std::int32_t>& sizes,
                      bool* hasOutlines = nullptr);

// Opens face `face` of an outline font at `size` pixels, with its Unicode character map. Glyphs are
// taken from a bitmap strike of exactly that size when there is one and `ignoreStrikes` is false
// (a strike that is not 1-bit is thresholded at half), else drawn 1-bit from the outlines, hinted
// as the font hints. `bytes` must outlive the drawer. `strikes`, when given, gets the face's strikes
// as outlineStrikes() lists them, once the face is open, even if the font cannot be drawn.
Status openOutlineFont(std::span<const std::uint8_t> bytes, std::int32_t face, std::int32_t size, bool ignoreStrikes,
                       std::unique_ptr<GlyphDrawer>& drawer, std::vector<std::int32_t>* strikes = nullptr);
