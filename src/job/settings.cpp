// The rules of the settings: their ranges, which go together, and which go with each kind of font.
#include "job/settings.h"

#include <algorithm>

#include "job/options.h"

namespace {

bool given(const Settings& settings, Option option) {
  switch (option) {
    case Option::Charset: return settings.charset.has_value();
    case Option::Codes: return true;
    case Option::Only: return settings.only.has_value();
    case Option::Name: return settings.name.has_value();
    case Option::Place: return settings.place;
    case Option::Size: return settings.size.has_value();
    case Option::Width: return settings.width.has_value();
    case Option::Baseline: return settings.baseline.has_value();
    case Option::Face: return settings.face.has_value();
    case Option::Outline: return settings.outline;
    case Option::SingleByte: return settings.singleByte;
    case Option::Pair: return settings.pair;
    case Option::Help:
    case Option::Version:
      return false;
  }
  return false;
}

// The order in which the options are checked against a font: the first that does not go with it
// is the one the message names.
constexpr Option CHECK_ORDER[] = {Option::Pair,  Option::Size,  Option::Baseline, Option::Outline, Option::SingleByte,
                                  Option::Face,  Option::Width, Option::Place,    Option::Charset, Option::Only};

std::string misuseMessage(Option option, FontKind kind, std::string_view input) {
  const std::string name(optionName(option));
  const std::string font(input);
  if (option == Option::Only) return name + " keeps double-byte characters; " + font + " is a single-byte font";
  if (option == Option::Place)
    return name + " is for bitmap fonts; " + font + " is an outline font, whose glyphs stand on one baseline";
  if (option == Option::Charset)
    return name + " is for bitmap fonts; " + font + " is an outline font, read by its Unicode map";
  // Input that is no binary format is read as BDF text, whatever its name says: the message says so.
  const char* what = kind == FontKind::PcfBitmap          ? " is a PCF bitmap font"
                     : kind == FontKind::SingleByteBitmap ? " is a single-byte bitmap font"
                                                          : " is read as a BDF bitmap font";
  return name + " is for outline fonts; " + font + what;
}

std::string sizesText(std::span<const std::int32_t> sizes) {
  std::string text;
  for (const std::int32_t size : sizes) {
    if (!text.empty()) text += ", ";
    text += std::to_string(size);
  }
  return text;
}

}  // namespace

std::string numberMessage(const NumberSetting& setting, std::optional<std::string_view> given) {
  std::string message(optionName(setting.option));
  if (given) message.append(" ").append(*given);
  return message.append(": ").append(setting.what) + " from " + std::to_string(setting.low) + " to " +
         std::to_string(setting.high);
}

bool isFontName(std::string_view name) {
  return !name.empty() && name.size() <= FONTX_NAME_SIZE &&
         std::all_of(name.begin(), name.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

std::string nameMessage(std::string_view name) {
  return "--name " + std::string(name) + ": a name is 1 to 8 characters from space to ~";
}

bool onlyGoesWith(Charset charset) { return charset != Charset::SingleByte; }

std::optional<std::string> settingsProblem(const Settings& settings) {
  for (const OptionSpec& spec : kestrowOptions()) {
    if (spec.value != OptionValue::Number) continue;
    const std::optional<std::int32_t>& value = settings.*spec.number->field;
    if (value && !inRange(*spec.number, *value)) return numberMessage(*spec.number, std::to_string(*value));
  }
  if (settings.name && !isFontName(*settings.name))
    return nameMessage(*settings.name);
  if (settings.only && settings.charset && !onlyGoesWith(*settings.charset))
    return "--only keeps double-byte characters: it does not go with --charset single";
  if (settings.only && settings.singleByte)
    return "--only keeps double-byte characters: it does not go with --single-byte";
  // Each file of the pair takes its own width: the single-byte file's is half the double-byte's.
  if (settings.pair && settings.singleByte) return "--pair makes both files: it does not go with --single-byte";
  if (settings.pair && settings.width) return "--pair makes both files, each of its own width: it does not go with --width";
  return std::nullopt;
}

bool optionGoesWith(Option option, FontKind kind) { return (optionSpec(option).goesWith & kindBit(kind)) != 0; }

std::optional<Misuse> misuseFor(const Settings& settings, FontKind kind, std::string_view input,
                                std::span<const std::int32_t> strikes, bool hasOutlines) {
  for (const Option option : CHECK_ORDER)
    if (given(settings, option) && !optionGoesWith(option, kind))
      return Misuse{Misuse::Kind::OptionForOtherKind, misuseMessage(option, kind, input), option};
  if (kind == FontKind::Outline && !settings.size && !hasOutlines && !strikes.empty())
    return Misuse{Misuse::Kind::SizeMissing,
                  std::string(input) + " is a bitmap font with strikes of " + sizesText(strikes) +
                      " pixels: --size chooses one",
                  std::nullopt};
  if (kind == FontKind::Outline && !settings.size)
    return Misuse{Misuse::Kind::SizeMissing,
                  std::string(input) + " is an outline font: --size gives its pixel size" +
                      (strikes.empty() ? std::string(" (it has no bitmap strikes)")
                                       : " (its bitmap strikes: " + sizesText(strikes) + ")"),
                  std::nullopt};
  return std::nullopt;
}

ConversionOptions conversionOptionsOf(const Settings& settings, const std::vector<bool>* onlyCodes, FontKind kind) {
  ConversionOptions options;
  options.charset = settings.charset;
  options.coding = settings.codes;
  options.onlyCodes = onlyCodes;
  options.place = settings.place;
  if (kind == FontKind::Outline) {
    options.charset = settings.singleByte ? Charset::SingleByte : Charset::Unicode;
    options.place = true;
    options.singleBytesAreLatin1 = true;  // its values are code points: 80..FF are U+0080..U+00FF
  }
  return options;
}

OutlineSettings outlineSettingsOf(const Settings& settings) {
  return OutlineSettings{settings.size.value_or(0), settings.width, settings.baseline, settings.singleByte,
                         settings.codes};
}
