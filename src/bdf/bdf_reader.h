// Reads a BDF font: its cell, the character set it declares, and each glyph's ENCODING value and
// rows, reported to the conversion as they are read.
#pragma once
#include "bdf/line_source.h"
#include "font/font_receiver.h"

// Reads every line of the input with a state machine (properties and cell; then per glyph
// ENCODING, BBX, BITMAP, rows up to ENDCHAR). The cell is the first FONTBOUNDINGBOX; the
// declared registry is the CHARSET_REGISTRY property, else the registry field of the FONT
// line's name. Each row is decoded straight into the place the receiver gives, at the cell's
// row size whatever the glyph's own BBX, or handed over row by row at the BBX's width when the
// receiver places the glyph by its box; a glyph whose BBX size is not the cell's, or that has
// no BBX, BITMAP or ENDCHAR before the next glyph begins, is reported once. Reading stops early
// when the receiver asks it to.
void readBdfFont(LineSource& input, FontReceiver& receiver);
