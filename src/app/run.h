// The converter's run: command line, reading the BDF input, and the closing phases.
#pragma once
#include <string>

#include "bdf/line_source.h"
#include "font/font_types.h"

// Exit statuses of a run.
constexpr int EXIT_WRITTEN = 0;
constexpr int EXIT_INPUT_OR_FONT_REFUSED = 1;
constexpr int EXIT_OUTPUT_FAILED = 255;

// Everything a run keeps of the input once it is read.
struct FontRead {
  bool sawFontBox = false;
  FontBox fontBox;
  GlyphList glyphs;
  BlockTable blocks;
};

// Reads the whole input, printing what the reader reports, and fills `font`.
void readFont(LineSource& input, MessageSink& out, FontRead& font);

// The closing phases: prints the block count, then writes the FONTX2 file at `outputPath`, or
// refuses a font that such a file cannot hold. Returns the exit status.
int writeFont(const FontRead& font, const std::string& inputPath, const std::string& outputPath,
              MessageSink& out);

// Runs `kestrow <in> <out>` and returns the process exit status; every message goes to `out`.
int runConverter(int argc, const char* const* argv, MessageSink& out);
