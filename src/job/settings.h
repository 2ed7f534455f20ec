// What a conversion is asked for, from the command line or the page, and the rules that say which
// settings go together and with which kind of font. Both front ends ask these functions; neither
// writes a rule of its own.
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

// "--size 300: the size is a number of pixels from 1 to 255": what is said of a value out of range
// or no number at all; `given` is the value as written, if any was.
std::string numberMessage(const NumberSetting& setting, std::optional<std::string_view> given);

// What the 8-byte name field of a FONTX2 header holds: 1 to 8 characters of printable ASCII.
bool isFontName(std::string_view name);
// What is said of a name that is not one.
std::string nameMessage(std::string_view name);

// --only keeps double-byte codes: a font of single-byte glyphs has none to be cut by.
bool onlyGoesWith(Charset charset);

// The settings on their own: a number out of range, a name the header cannot hold, --only with a
// single-byte file. The line the usage line follows, without "kestrow: ", or none.
std::optional<std::string> settingsProblem(const Settings& settings);

// The kinds of font the settings are checked against.
enum class FontKind {
  BdfBitmap,  // BDF, and any input that is no binary format: it is read as BDF text
  PcfBitmap,
  Outline,           // TrueType, OpenType, a collection, WOFF or WOFF2
  SingleByteBitmap,  // a BDF or PCF font whose glyphs are single bytes, as declared or by --charset
};

// Whether the option goes with a font of `kind`, as its row in the option table says: the bitmap
// options (--charset, --place) with bitmap fonts, the drawing ones (--size and the rest) with
// outline fonts, --only with any font but a single-byte one; --codes and --name with every font.
bool optionGoesWith(Option option, FontKind kind);

struct Misuse {
  enum class Kind {
    OptionForOtherKind,  // an option given that goes with another kind of font
    SizeMissing,         // an outline font without --size
  };
  Kind kind;
  std::string message;  // the line the usage line follows, without "kestrow: "
  std::optional<Option> option;  // OptionForOtherKind: the option named
};

// Why the settings do not go with the font `input` of `kind`, or none. When several options do
// not, the message names the first one the rules check. `strikes` are an outline font's bitmap
// strikes, which a missing --size lists; `hasOutlines` false says the font has nothing else (an
// OpenType bitmap font, .otb), so that --size can only choose a strike.
std::optional<Misuse> misuseFor(const Settings& settings, FontKind kind, std::string_view input,
                                std::span<const std::int32_t> strikes = {}, bool hasOutlines = true);

// What the conversion keeps of a font of `kind` for the settings: `onlyCodes` are the codes of
// the --only text, when one is given. An outline font's values are code points (or single bytes,
// for --single-byte), and its glyphs are placed by their boxes.
ConversionOptions conversionOptionsOf(const Settings& settings, const std::vector<bool>* onlyCodes, FontKind kind);

// The drawing settings of an outline font, which must be given a size.
OutlineSettings outlineSettingsOf(const Settings& settings);
