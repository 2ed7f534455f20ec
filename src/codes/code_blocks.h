// Groups glyph codes, in input order, into runs of consecutive codes: the FONTX2 block table.
#pragma once
#include <cstdint>
#include <span>

#include "base/message_sink.h"
#include "font/font_types.h"

// The blocks of glyphs kept in input order. Blocks are never sorted or merged: the glyphs of a
// block must stand one after another in the file, so a code out of order, or repeated, starts a
// block of its own.
BlockTable blocksInInputOrder(std::span<const std::int32_t> codes);

// Extends the table's last block when `code` follows its last code, else opens a new block.
void appendCode(BlockTable& table, std::int32_t code);

// Prints the block count line, once the input is closed.
void printBlockCount(const BlockTable& table, MessageSink& out);
