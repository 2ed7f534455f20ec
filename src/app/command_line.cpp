// Parsing kestrow's options and paths.
#include "app/command_line.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "codes/value_words.h"
#include "job/options.h"

namespace {

// Splits "--name=value" into name and value; a plain "--name" has no value yet.
void splitOption(std::string_view argument, std::string_view& name, std::optional<std::string_view>& value) {
  const std::size_t equals = argument.find('=');
  name = argument.substr(0, equals);
  if (equals != std::string_view::npos) value = argument.substr(equals + 1);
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

// "--codes needs sjis or unicode", "--only needs a file".
std::string needsMessage(const OptionRow& row) {
  return std::string(row.name) + " needs " +
         (row.value == OptionValue::Word ? wordList(row.words, ", ", " or ") : std::string(row.what));
}

// "--codes utf8: the codes are sjis or unicode".
std::string wordMessage(const OptionRow& row, std::string_view given) {
  return std::string(row.name) + " " + std::string(given) + ": " + std::string(row.what) + " " +
         wordList(row.words, ", ", " or ");
}

// Sets what the option and its value say; the problem with them, or empty. --help and --version
// come here only with a value, which they do not take.
std::string readOption(const OptionRow& row, std::optional<std::string_view> value, Settings& settings) {
  switch (row.value) {
    case OptionValue::None:
      if (value) return std::string(row.name) + " takes no value";
      settings.*row.flag = true;
      return "";
    case OptionValue::Number: {
      std::int32_t parsed = 0;
      if (!value || !parseNumber(*value, *row.number, parsed)) return numberMessage(*row.number, value);
      settings.*(row.number->field) = parsed;
      return "";
    }
    case OptionValue::Word:
    case OptionValue::Text:
      break;
  }
  if (!value || value->empty()) return needsMessage(row);
  switch (row.option) {
    case Option::Codes:
      if (const std::optional<DeviceCoding> codes = valueNamed<DeviceCoding>(*value)) {
        settings.codes = *codes;
        return "";
      }
      return wordMessage(row, *value);
    case Option::Charset:
      if (const std::optional<Charset> charset = valueNamed<Charset>(*value)) {
        settings.charset = *charset;
        return "";
      }
      return wordMessage(row, *value);
    case Option::Only:
      settings.only = OnlySetting{std::string(*value), std::nullopt};
      return "";
    case Option::Name:
      if (!isFontName(*value)) return nameMessage(*value);
      settings.name = std::string(*value);
      return "";
    default:  // a row of words or text that the parser does not read
      return "unknown option " + std::string(row.name);
  }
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
    const OptionRow* row = optionNamed(name);
    if (row && row->value != OptionValue::None && !value && at + 1 < args.size()) value = args[++at];
    // After a wrong option, the rest is read only for the paths: where the messages go.
    if (!line.problem.empty()) continue;
    if (!row) {
      line.problem = "unknown option " + std::string(name);
      continue;
    }
    if ((row->option == Option::Help || row->option == Option::Version) && !value) {
      line.action = row->option == Option::Help ? CommandLine::Action::Help : CommandLine::Action::Version;
      return line;
    }
    line.problem = readOption(*row, value, settings);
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
