// Parsing kestrow's options and paths.
#include "app/command_line.h"

#include <string_view>

namespace {

// Splits "--name=value" into name and value; a plain "--name" has no value yet.
void splitOption(std::string_view argument, std::string_view& name, std::optional<std::string_view>& value) {
  const std::size_t equals = argument.find('=');
  name = argument.substr(0, equals);
  if (equals != std::string_view::npos) value = argument.substr(equals + 1);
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
    if (name == "--help" || name == "--version") {
      if (value) {
        line.problem = std::string(name) + " takes no value";
        return line;
      }
      line.action = name == "--help" ? CommandLine::Action::Help : CommandLine::Action::Version;
      return line;
    }
    if (name != "--charset" && name != "--only") {
      line.problem = "unknown option " + std::string(name);
      return line;
    }
    if (!value && at + 1 < args.size()) value = args[++at];
    if (!value || value->empty()) {
      line.problem = std::string(name) + (name == "--only" ? " needs a file" : " needs jis or unicode");
      return line;
    }
    if (name == "--only") {
      line.onlyPath = std::string(*value);
    } else if (*value == "jis") {
      line.charset = Charset::JisX0208;
    } else if (*value == "unicode") {
      line.charset = Charset::Unicode;
    } else {
      line.problem = "--charset " + std::string(*value) + ": the character set is jis or unicode";
      return line;
    }
  }
  if (args.size() - at < 2) return line;
  line.inputPath = args[at];
  line.outputPath = args[at + 1];
  line.action = CommandLine::Action::Convert;
  return line;
}
