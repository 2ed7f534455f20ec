// Parsing kestrow's options and paths.
#include "app/command_line.h"

#include <algorithm>
#include <string_view>

#include "core/conversion.h"
#include "fontx/fontx_format.h"

namespace {

// Splits "--name=value" into name and value; a plain "--name" has no value yet.
void splitOption(std::string_view argument, std::string_view& name, std::optional<std::string_view>& value) {
  const std::size_t equals = argument.find('=');
  name = argument.substr(0, equals);
  if (equals != std::string_view::npos) value = argument.substr(equals + 1);
}

// What the 8-byte name field of a FONTX2 header holds: printable ASCII, padded with spaces.
bool isFontName(std::string_view name) {
  return !name.empty() && name.size() <= FONTX_NAME_SIZE &&
         std::all_of(name.begin(), name.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

// The options that take a whole number, and its range.
struct NumberOption {
  std::optional<int> CommandLine::*field;
  int low;
  int high;
  const char* what;
};

std::optional<NumberOption> numberOption(std::string_view name) {
  if (name == "--size") return NumberOption{&CommandLine::size, 1, 255, "the size is a number of pixels"};
  if (name == "--width") return NumberOption{&CommandLine::width, 1, 255, "the width is a number of pixels"};
  if (name == "--baseline")
    return NumberOption{&CommandLine::baseline, 0, 255, "the baseline is a number of rows"};
  if (name == "--face") return NumberOption{&CommandLine::face, 0, 65535, "the face is a number"};
  return std::nullopt;
}

// Decimal digits only, within low..high.
bool parseNumber(std::string_view text, int low, int high, int& value) {
  if (text.empty() || text.size() > 5) return false;
  int parsed = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    parsed = parsed * 10 + (c - '0');
  }
  if (parsed < low || parsed > high) return false;
  value = parsed;
  return true;
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  std::size_t at = 0;
  for (; at < args.size(); ++at) {
    const std::string_view argument = args[at];
    if (argument.size() < 2 || argument.substr(0, 2) != "--") break;  // a path, "-" included
    if (argument == "--") {
      ++at;
      break;
    }
    std::string_view name;
    std::optional<std::string_view> value;
    splitOption(argument, name, value);
    const bool takesValue = name == "--charset" || name == "--only" || name == "--name" || name == "--codes";
    const std::optional<NumberOption> number = numberOption(name);
    if ((takesValue || number) && !value && at + 1 < args.size()) value = args[++at];
    // After a wrong option, the rest is read only for the paths: where the messages go.
    if (!line.problem.empty()) continue;
    if (name == "--help" || name == "--version") {
      if (value) {
        line.problem = std::string(name) + " takes no value";
        continue;
      }
      line.action = name == "--help" ? CommandLine::Action::Help : CommandLine::Action::Version;
      return line;
    }
    if (name == "--place" || name == "--outline" || name == "--single-byte") {
      if (value)
        line.problem = std::string(name) + " takes no value";
      else
        (name == "--place" ? line.place : name == "--outline" ? line.outline : line.singleByte) = true;
      continue;
    }
    if (number) {
      int parsed = 0;
      if (value && parseNumber(*value, number->low, number->high, parsed))
        line.*(number->field) = parsed;
      else
        line.problem = std::string(name) + (value ? " " + std::string(*value) : std::string()) + ": " +
                       number->what + " from " + std::to_string(number->low) + " to " +
                       std::to_string(number->high);
      continue;
    }
    if (!takesValue) {
      line.problem = "unknown option " + std::string(name);
    } else if (!value || value->empty()) {
      line.problem = std::string(name) + (name == "--only"    ? " needs a file"
                                          : name == "--name"  ? " needs a name"
                                          : name == "--codes" ? " needs sjis or unicode"
                                                              : " needs jis, unicode or single");
    } else if (name == "--only") {
      line.onlyPath = std::string(*value);
    } else if (name == "--name") {
      if (isFontName(*value))
        line.name = std::string(*value);
      else
        line.problem = "--name " + std::string(*value) + ": a name is 1 to 8 characters from space to ~";
    } else if (name == "--codes") {
      if (*value == "sjis" || *value == "unicode")
        line.codes = *value == "sjis" ? DeviceCoding::ShiftJis : DeviceCoding::Unicode;
      else
        line.problem = "--codes " + std::string(*value) + ": the codes are sjis or unicode";
    } else if (*value == "jis") {
      line.charset = Charset::JisX0208;
    } else if (*value == "unicode") {
      line.charset = Charset::Unicode;
    } else if (*value == "single") {
      line.charset = Charset::SingleByte;
    } else {
      line.problem = "--charset " + std::string(*value) + ": the character set is jis, unicode or single";
    }
  }
  if (line.problem.empty() && line.onlyPath && line.charset && !codeSetAppliesTo(*line.charset))
    line.problem = "--only keeps double-byte characters: it does not go with --charset single";
  if (line.problem.empty() && line.onlyPath && line.singleByte)
    line.problem = "--only keeps double-byte characters: it does not go with --single-byte";
  if (args.size() - at < 2) return line;
  if (line.problem.empty() && line.onlyPath == "-" && args[at] == "-")
    line.problem = "--only - reads the text from standard input, so the font cannot come from there too";
  line.inputPath = args[at];
  line.outputPath = args[at + 1];
  if (line.problem.empty()) line.action = CommandLine::Action::Convert;
  return line;
}
