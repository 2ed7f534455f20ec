// Parsing kestrow-dump's arguments.
#include "dump/dump_command_line.h"

#include <optional>
#include <string_view>
#include <utility>

#include "dump/c_array.h"
#include "dump/c_codes.h"
#include "dump/dump_options.h"

namespace {

using Action = DumpCommandLine::Action;

// A code in hex, with or without 0x; false when it is not one.
bool parseCode(std::string_view text, std::int32_t& code) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
  if (text.empty() || text.size() > 4) return false;
  code = 0;
  for (char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return false;
    code = code * 16 + digit;
  }
  return true;
}

// An argument that is no file or code: "-" alone is standard input.
bool looksLikeOption(std::string_view argument) { return argument.size() > 1 && argument[0] == '-'; }

// --text TEXT [--png OUT.png] FILE [FILE2]
void parseText(const std::vector<std::string>& args, DumpCommandLine& line) {
  const bool png = args.size() > 3 && args[2] == dumpOptionRow(DumpOption::Png).name;
  const std::size_t at = png ? 4 : 2;
  if (args.size() < at + 1 || args.size() > at + 2) return;
  if (png) line.pngPath = args[3];
  line.text = args[1];
  line.paths.assign(args.begin() + static_cast<long>(at), args.end());
  line.action = Action::Text;
}

// --png OUT.png FILE; neither may look like an option but --png itself.
void parsePng(const std::vector<std::string>& args, DumpCommandLine& line) {
  for (std::size_t i = 1; i < args.size(); ++i)
    if (looksLikeOption(args[i]) && args[i] != args[0]) return;
  line.pngPath = args[1];
  line.paths = {args[2]};
  line.action = Action::ContactSheet;
}

// FILE [CODE...]
void parseCheck(const std::vector<std::string>& args, DumpCommandLine& line) {
  std::vector<std::int32_t> codes;
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::int32_t code = 0;
    if (!parseCode(args[i], code)) return;
    codes.push_back(code);
  }
  line.codes = std::move(codes);
  line.paths = {args[0]};
  line.action = Action::Describe;
}

// The option that the first argument names; the check when it names none, as a file does.
const DumpOptionRow* firstOption(const std::vector<std::string>& args) {
  if (args.empty() || !looksLikeOption(args[0])) return &dumpOptionRow(DumpOption::Check);
  return dumpOptionNamed(args[0]);
}

}  // namespace

DumpCommandLine parseDumpCommandLine(int argc, const char* const* argv) {
  DumpCommandLine line;
  std::vector<std::string> args(argv + 1, argv + argc);
  const std::string_view codesName = dumpOptionRow(DumpOption::Codes).name;
  // How the files are coded, which they do not record: before the action and its files.
  const bool codesGiven = !args.empty() && args[0] == codesName;
  if (codesGiven) {
    const std::string value = args.size() > 1 ? args[1] : "";
    const std::optional<DeviceCoding> coding = valueNamed<DeviceCoding>(value);
    if (!coding) {
      // The message goes where the action would send it, so a header's output stays empty.
      const DumpOptionRow* next = args.size() > 2 ? dumpOptionNamed(args[2]) : nullptr;
      line.cArrayAsked = next && next->printsData;
      line.problem = "--codes" + (value.empty() ? "" : " " + value) +
                     ": the codes are sjis (Shift_JIS, the default) or unicode (code points)";
      return line;
    }
    line.coding = *coding;
    args.erase(args.begin(), args.begin() + 2);
  }
  const DumpOptionRow* first = firstOption(args);
  line.cArrayAsked = first && first->printsData;
  // --codes anywhere else (again, after the action, after a file) is named, not left to the
  // usage; the text of --text may be any word, that one too.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != codesName || (first && first->option == DumpOption::Text && i == 1)) continue;
    line.problem = "--codes goes first, once: before the action and its files";
    return line;
  }
  if (!first) return line;
  if (codesGiven && !first->takesCodes) {
    line.problem = "--codes goes with a check, --pair, --text, --png and --c-codes, not with " + args[0];
    return line;
  }
  // The check's file is no option's argument: it counts among them all the same.
  const std::size_t count = first->option == DumpOption::Check ? args.size() : args.size() - 1;
  if (count < first->fewest || count > first->most) return line;
  switch (first->option) {
    case DumpOption::Check:
      parseCheck(args, line);
      break;
    case DumpOption::Png:
      parsePng(args, line);
      break;
    case DumpOption::Pair:
      line.paths = {args[1], args[2]};
      line.action = Action::Pair;
      break;
    case DumpOption::Text:
      parseText(args, line);
      break;
    case DumpOption::CArray:
      line.problem = cArrayNameProblem(args[1]);
      if (!line.problem.empty()) return line;
      line.name = args[1];
      line.paths = {args[2]};
      line.action = Action::CArray;
      break;
    case DumpOption::CCodes:
      line.problem = cCodesNameProblem(args[1]);
      if (!line.problem.empty()) return line;
      line.name = args[1];
      line.textPath = args[2];
      line.paths.assign(args.begin() + 3, args.end());
      line.action = Action::CCodes;
      break;
    case DumpOption::Codes:  // given twice: named above
      break;
    case DumpOption::Help:
      line.action = Action::Help;
      break;
    case DumpOption::Version:
      line.action = Action::Version;
      break;
  }
  return line;
}
