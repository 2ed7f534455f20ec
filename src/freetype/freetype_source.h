// A font source for the fonts FreeType reads: PCF bitmap fonts, and outline fonts (TrueType,
// OpenType, collections, WOFF) drawn at a pixel size. The only place that includes FreeType.
#pragma once
#include <cstdint>
#include <span>

#include "base/status.h"
#include "font/font_receiver.h"

// False when kestrow was built without FreeType: every read then fails with a message saying so.
bool freetypeBuiltIn();

// Reads a PCF font from its bytes and reports it as its BDF form would be read (as pcf2bdf
// writes it): the cell is the box around every glyph's metrics; the registry is the
// CHARSET_REGISTRY property, else the registry field of the FONT property; the glyphs come in
// the order of their encodings, each with its own box and its rows. Fails with FreeType's
// reason when FreeType cannot read the font.
Status readPcfFont(std::span<const std::uint8_t> bytes, FontReceiver& receiver);
