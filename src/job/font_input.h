// Reads the input font of a run whatever its format: BDF text through the BDF reader (the fast
// path, read as it streams in), gzip decompressed and told apart again, PCF and outline fonts
// through FreeType.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/conversion.h"
#include "core/conversion_events.h"
#include "core/predrawn_glyphs.h"
#include "job/settings.h"

struct InputOutcome {
  enum class Kind {
    Read,     // `font` holds what was read
    Failed,   // `message` says why
    Misused,  // an option does not go with the font's kind: `message` says why
  };
  Kind kind = Kind::Read;
  std::string message;        // one line, without its newline
  bool afterReading = false;  // said on a line of its own after the reading's lines
  std::optional<Option> misusedOption;  // Misused: the option that does not go with the font, if one
  ConvertedFont font;
  bool outline = false;               // TrueType, OpenType, a collection, WOFF or WOFF2
  std::vector<std::int32_t> strikes;  // an outline font's bitmap strikes, in pixels
  std::uint64_t bytesAfterGzip = 0;   // bytes after the gzip data, ignored
};

// Reads the font `inputPath` on the open descriptor `fd` into a conversion with the settings,
// keeping only `onlyCodes` when given (the --only text's codes, by double-byte code). Tells
// `events` what the conversion does, and now and then how far the descriptor has been read.
// `predrawn`, when given, holds glyphs of this outline font drawn ahead at this size (by the
// page's second worker), which its conversion takes instead of drawing them.
InputOutcome readInputFont(int fd, const std::string& inputPath, const Settings& settings,
                           const std::vector<bool>* onlyCodes, ConversionEvents& events,
                           const PredrawnGlyphs* predrawn = nullptr);
// Draws share `part` of `parts` of the glyphs that converting the outline font `bytes` with
// `settings` draws, as that conversion draws them, into `glyphs` (see PredrawnGlyphs::drawShare);
// draws nothing for a font FreeType cannot open, whose conversion says why.
void drawOutlineShare(std::span<const std::uint8_t> bytes, const Settings& settings, std::uint32_t part,
                      std::uint32_t parts, PredrawnGlyphs& glyphs);

// The same for a font already in memory (the page's, the fuzz target's), through the same format
// detection, option checks and sources.
InputOutcome readInputFont(std::span<const std::uint8_t> bytes, const std::string& inputPath, const Settings& settings,
                           const std::vector<bool>* onlyCodes, ConversionEvents& events,
                           const PredrawnGlyphs* predrawn = nullptr);
