// The PCF font source: a PCF bitmap font read through FreeType and reported as its BDF form would be.
#pragma once
#include <cstdint>
#include <span>

#include "base/status.h"
#include "font/font_receiver.h"

// Reads a PCF font from its bytes and reports it as its BDF form would be read (as pcf2bdf
// writes it): the cell is the box around every glyph's metrics; the CHARSET_REGISTRY,
// CHARSET_ENCODING and FONT properties it has; the glyphs in the order of their encodings, each
// with its own box and its rows. Fails with FreeType's reason when FreeType cannot read the font.
// Built without FreeType, it fails with a message saying so.
Status readPcfFont(std::span<const std::uint8_t> bytes, FontReceiver& receiver);
