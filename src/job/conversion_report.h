// What a run did, as data: what the command line's closing lines and refusals say, and what the
// page shows, without either reading the other's words back.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "codes/charset.h"
#include "codes/device_codes.h"
#include "core/conversion.h"
#include "job/settings.h"
#include "font/font_types.h"
#include "layout/layouts.h"

// Glyphs counted for one reason, and the value of the first (its ENCODING, code point or
// single-byte code, as the font gave it).
struct GlyphTally {
  std::int64_t count = 0;
  std::int32_t first = 0;
};

// Why a run ended without a file.
struct RunProblem {
  enum class Kind {
    Usage,         // an option, the paths, or an option that does not go with the font
    Refused,       // the input or the --only text could not be read, or the font was refused
    OutputFailed,  // the file could not be created, written or closed
  };
  Kind kind = Kind::Refused;
  // One line without its newline; empty for a plain usage error (too few paths).
  std::string message;
  // Said on a line of its own after the reading's lines (the cell line and progress).
  bool afterReading = false;
  // A usage error for an option that does not go with the font: that option.
  std::optional<Option> option;
};

// What a cut to the --only text kept and lacks.
struct SubsetReport {
  std::string text;  // what the messages call the text: its path, or "standard input"
  std::int64_t kept = 0;
  std::int64_t of = 0;  // the glyphs the cut could keep: those kept and those it left out
  // The text's characters that no kept glyph stands for, and the first of them.
  std::int64_t missing = 0;
  char32_t firstMissing = 0;
};

struct WrittenFile {
  std::string path;
  std::uint64_t bytes = 0;
};

struct ConversionReport {
  int status = 0;  // the exit status
  std::optional<RunProblem> problem;

  // What was learnt of the font, as far as it was read.
  bool outline = false;               // TrueType, OpenType, a collection, WOFF or WOFF2
  std::vector<std::int32_t> strikes;  // an outline font's bitmap strikes, in pixels
  std::optional<std::int32_t> baseline;  // an outline font drawn: the rows above its baseline
  std::optional<std::int32_t> strikeSize;  // the strike an outline font's glyphs were taken from
  std::int64_t drawnFromOutlines = 0;    // glyphs the strike lacked, drawn from outlines
  GlyphTally notInStrike;                // glyphs the strike lacked, left out: the font has no outlines
  bool hasCell = false;
  FontBox cell;
  std::uint64_t bytesAfterGzip = 0;  // bytes after a gzip file's data, ignored

  // The rest once the font was read to its end and its character set converted (a font refused
  // for its size or blocks has them; one refused for its character set or read with --only as a
  // single-byte font does not).
  bool read = false;
  Charset charset = Charset::JisX0208;
  DeviceCoding coding = DeviceCoding::ShiftJis;
  std::int64_t glyphsInInput = 0;
  std::optional<std::int32_t> declaredGlyphCount;  // BDF's CHARS
  std::int64_t glyphsKept = 0;
  // Glyphs left out, by cause: no code in the file, an earlier glyph's code, above U+FFFF (coded
  // by code point), at U+FFFF (coded by code point: 0xFFFF stands for "no glyph"), at 80..FF of a
  // single-byte font that is not Latin-1 (coded by code point), and not among the --only text's
  // characters.
  GlyphTally noCode;
  GlyphTally repeated;
  GlyphTally aboveSixteenBits;
  std::int64_t atNoGlyphCode = 0;
  GlyphTally upperHalf;
  std::int64_t notSelected = 0;
  // Kept glyphs whose ink left the cell when placed by their boxes.
  GlyphTally clipped;
  std::optional<SubsetReport> subset;  // with --only, while the glyphs were stored
  std::size_t blocks = 0;              // the file's code blocks; 0 for a single-byte file
  std::int64_t filledGaps = 0;         // gaps between blocks filled to stay within the most blocks
  std::int64_t blankGlyphs = 0;        // the blank glyphs that filled them
  std::optional<std::int64_t> singleByteCodes;  // a single-byte file: the codes that hold a glyph

  std::vector<WrittenFile> files;
};

// Fills the report's facts of a font read to its end, laid out as `layout` with `blockCount`
// blocks (the facts of --only and the files are the run's).
void reportReadFont(const ConvertedFont& font, const FontLayout& layout, std::size_t blockCount,
                    ConversionReport& report);
