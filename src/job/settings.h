// What a conversion is asked for, from the command line or the page: the settings, their ranges,
// and what the core is asked for them. The rules that say which settings go together and with
// which kind of font read the option table (options.h); neither front end writes one of its own.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "codes/charset.h"
#include "codes/device_codes.h"
#include "core/conversion.h"
#include "core/outline_conversion.h"
#include "fontx/fontx_format.h"

// --only: the characters a font is cut to.
struct OnlySetting {
  // The UTF-8 text's file ("-": standard input). With `text`, only what messages call the text.
  std::string path;
  // The text itself, when the caller holds it in memory (the page): no file is read.
  std::optional<std::string> text;
};

struct Settings {
  std::optional<Charset> charset;               // --charset: none reads a bitmap font as it declares
  DeviceCoding codes = DeviceCoding::ShiftJis;  // --codes: the codes the file gives its glyphs
  std::optional<OnlySetting> only;              // --only
  std::optional<std::string> name;              // --name: the header's name field
  bool place = false;                           // --place: bitmap glyphs placed by their own boxes
  // Outline fonts.
  std::optional<std::int32_t> size;      // --size: the cell's height in pixels
  std::optional<std::int32_t> width;     // --width: the cell's width
  std::optional<std::int32_t> baseline;  // --baseline: rows above the baseline
  std::optional<std::int32_t> face;      // --face: the face of a collection, from 0
  bool outline = false;                  // --outline: drawn from outlines, bitmap strikes ignored
  bool singleByte = false;               // --single-byte: the single-byte companion file
  bool pair = false;                     // --pair: both files, named in a folder
};

// Each option of kestrow's command line; --help and --version ask for a text instead of a
// conversion. job/options.h has their names, values and help.
enum class Option {
  Charset,
  Codes,
  Only,
  Name,
  Place,
  Size,
  Width,
  Baseline,
  Face,
  Outline,
  SingleByte,
  Pair,
  Help,
  Version,
};

// The settings that take a whole number, each with its range.
struct NumberSetting {
  Option option;
  std::int32_t low;
  std::int32_t high;
  std::string_view what;  // what a message says the number is
  std::optional<std::int32_t> Settings::*field;
};

// The cell is at most what a FONTX2 header holds; a face index is a 16-bit number in a collection.
constexpr NumberSetting SIZE_SETTING{Option::Size, 1, FONTX_MAX_CELL_SIZE, "the size is a number of pixels",
                                     &Settings::size};
constexpr NumberSetting WIDTH_SETTING{Option::Width, 1, FONTX_MAX_CELL_SIZE, "the width is a number of pixels",
                                      &Settings::width};
constexpr NumberSetting BASELINE_SETTING{Option::Baseline, 0, FONTX_MAX_CELL_SIZE, "the baseline is a number of rows",
                                         &Settings::baseline};
constexpr NumberSetting FACE_SETTING{Option::Face, 0, 65535, "the face is a number", &Settings::face};

constexpr bool inRange(const NumberSetting& setting, std::int64_t value) {
  return value >= setting.low && value <= setting.high;
}

// What the 8-byte name field of a FONTX2 header holds: 1 to 8 characters of printable ASCII.
bool isFontName(std::string_view name);
// What is said of a name that is not one.
std::string nameMessage(std::string_view name);

// --only keeps double-byte codes: a font of single-byte glyphs has none to be cut by.
bool onlyGoesWith(Charset charset);

// The kinds of font the settings are checked against.
enum class FontKind {
  BdfBitmap,  // BDF, and any input that is no binary format: it is read as BDF text
  PcfBitmap,
  Outline,           // TrueType, OpenType, a collection, WOFF or WOFF2
  SingleByteBitmap,  // a BDF or PCF font whose glyphs are single bytes, as declared or by --charset
};

// What the conversion keeps of a font of `kind` for the settings: `onlyCodes` are the codes of
// the --only text, when one is given. An outline font's values are code points (or single bytes,
// for --single-byte), and its glyphs are placed by their boxes.
ConversionOptions conversionOptionsOf(const Settings& settings, const std::vector<bool>* onlyCodes, FontKind kind);

// The drawing settings of an outline font, which must be given a size.
OutlineSettings outlineSettingsOf(const Settings& settings);
