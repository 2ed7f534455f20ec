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
    const bool takesValue = name == "--charset" || name == "--only" || name == "--name";
    if (takesValue && !value && at + 1 < args.size()) value = args[++at];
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
    if (!takesValue) {
      line.problem = "unknown option " + std::string(name);
    } else if (!value || value->empty()) {
      line.problem = std::string(name) + (name == "--only"   ? " needs a file"
                                          : name == "--name" ? " needs a name"
                                                             : " needs jis, unicode or single");
    } else if (name == "--only") {
      line.onlyPath = std::string(*value);
    } else if (name == "--name") {
      if (isFontName(*value))
        line.name = std::string(*value);
      else
        line.problem = "--name " + std::string(*value) + ": a name is 1 to 8 characters from space to ~";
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
  if (args.size() - at < 2) return line;
  if (line.problem.empty() && line.onlyPath == "-" && args[at] == "-")
    line.problem = "--only - reads the text from standard input, so the font cannot come from there too";
  line.inputPath = args[at];
  line.outputPath = args[at + 1];
  if (line.problem.empty()) line.action = CommandLine::Action::Convert;
  return line;
}
