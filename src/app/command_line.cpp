// Parsing kestrow's options and paths.
#include "app/command_line.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

namespace {

// Splits "--name=value" into name and value; a plain "--name" has no value yet.
void splitOption(std::string_view argument, std::string_view& name, std::optional<std::string_view>& value) {
  const std::size_t equals = argument.find('=');
  name = argument.substr(0, equals);
  if (equals != std::string_view::npos) value = argument.substr(equals + 1);
}

// The option that takes a whole number, if `name` is one.
const NumberSetting* numberSetting(std::string_view name) {
  for (const NumberSetting& setting : NUMBER_SETTINGS)
    if (setting.option == name) return &setting;
  return nullptr;
}

// Decimal digits only, within the setting's range.
bool parseNumber(std::string_view text, const NumberSetting& setting, std::int32_t& value) {
  if (text.empty() || text.size() > 5) return false;
  std::int32_t parsed = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    parsed = parsed * 10 + (c - '0');
  }
  if (!inRange(setting, parsed)) return false;
  value = parsed;
  return true;
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  Settings& settings = line.settings;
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
    const NumberSetting* number = numberSetting(name);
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
    if (name == "--place" || name == "--outline" || name == "--single-byte" || name == "--pair") {
      if (value)
        line.problem = std::string(name) + " takes no value";
      else
        (name == "--place"     ? settings.place
         : name == "--outline" ? settings.outline
         : name == "--pair"    ? settings.pair
                               : settings.singleByte) = true;
      continue;
    }
    if (number) {
      std::int32_t parsed = 0;
      if (value && parseNumber(*value, *number, parsed))
        settings.*(number->field) = parsed;
      else
        line.problem = numberMessage(*number, value);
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
      settings.only = OnlySetting{std::string(*value), std::nullopt};
    } else if (name == "--name") {
      if (isFontName(*value))
        settings.name = std::string(*value);
      else
        line.problem = nameMessage(*value);
    } else if (name == "--codes") {
      if (*value == "sjis" || *value == "unicode")
        settings.codes = *value == "sjis" ? DeviceCoding::ShiftJis : DeviceCoding::Unicode;
      else
        line.problem = "--codes " + std::string(*value) + ": the codes are sjis or unicode";
    } else if (*value == "jis") {
      settings.charset = Charset::JisX0208;
    } else if (*value == "unicode") {
      settings.charset = Charset::Unicode;
    } else if (*value == "single") {
      settings.charset = Charset::SingleByte;
    } else {
      line.problem = "--charset " + std::string(*value) + ": the character set is jis, unicode or single";
    }
  }
  // Each value was checked as it came; what is left are the settings that do not go together.
  if (line.problem.empty())
    if (const std::optional<std::string> problem = settingsProblem(settings)) line.problem = *problem;
  if (args.size() - at < 2) return line;
  if (line.problem.empty() && settings.only && settings.only->path == "-" && args[at] == "-")
    line.problem = "--only - reads the text from standard input, so the font cannot come from there too";
  line.inputPath = args[at];
  line.outputPath = args[at + 1];
  // Two files go to a folder; standard output holds one.
  if (line.problem.empty() && settings.pair && line.outputPath == "-")
    line.problem = "--pair writes two files into the folder <out>; - would be standard output";
  const auto after = args.begin() + static_cast<std::ptrdiff_t>(at + 2);
  if (std::any_of(after, args.end(), [](std::string_view a) { return a.size() > 2 && a.substr(0, 2) == "--"; }))
    for (auto a = after; a != args.end(); ++a) {
      if (a != after) line.ignoredOptions += ' ';
      line.ignoredOptions += *a;
    }
  if (line.problem.empty()) line.action = CommandLine::Action::Convert;
  return line;
}
