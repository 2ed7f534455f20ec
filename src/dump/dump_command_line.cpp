// Parsing kestrow-dump's arguments.
#include "dump/dump_command_line.h"

#include <string_view>
#include <utility>

#include "dump/c_array.h"
#include "dump/c_codes.h"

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

// --text TEXT [--png OUT.png] FILE [FILE2]
void parseText(const std::vector<std::string>& args, DumpCommandLine& line) {
  const bool png = args.size() > 3 && args[2] == "--png";
  const std::size_t at = png ? 4 : 2;
  if (args.size() < at + 1 || args.size() > at + 2) return;
  if (png) line.pngPath = args[3];
  line.text = args[1];
  line.paths.assign(args.begin() + static_cast<long>(at), args.end());
  line.action = Action::Text;
}

// FILE [CODE...] or --png OUT.png FILE; no other argument may look like an option.
void parseDescribe(const std::vector<std::string>& args, DumpCommandLine& line) {
  const bool png = !args.empty() && args[0] == "--png";
  if (png ? args.size() != 3 : args.empty()) return;
  for (const std::string& a : args)
    if (a.size() > 1 && a[0] == '-' && a != "--png") return;
  if (png) {
    line.pngPath = args[1];
    line.paths = {args[2]};
    line.action = Action::ContactSheet;
    return;
  }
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

}  // namespace

DumpCommandLine parseDumpCommandLine(int argc, const char* const* argv) {
  DumpCommandLine line;
  std::vector<std::string> args(argv + 1, argv + argc);
  // How the files are coded, which they do not record: before the action and its files.
  const bool codesGiven = !args.empty() && args[0] == "--codes";
  if (codesGiven) {
    const std::string value = args.size() > 1 ? args[1] : "";
    if (value != "sjis" && value != "unicode") {
      // The message goes where the action would send it, so a header's output stays empty.
      line.cArrayAsked = args.size() > 2 && (args[2] == "--c-codes" || args[2] == "--c-array");
      line.problem = "--codes" + (value.empty() ? "" : " " + value) +
                     ": the codes are sjis (Shift_JIS, the default) or unicode (code points)";
      return line;
    }
    line.coding = value == "unicode" ? DeviceCoding::Unicode : DeviceCoding::ShiftJis;
    args.erase(args.begin(), args.begin() + 2);
  }
  const std::string first = args.empty() ? "" : args[0];
  // --codes anywhere else (again, after the action, after a file) is named, not left to the
  // usage; the text of --text may be any word, that one too.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--codes" || (first == "--text" && i == 1)) continue;
    line.cArrayAsked = first == "--c-codes" || first == "--c-array";
    line.problem = "--codes goes first, once: before the action and its files";
    return line;
  }
  if (codesGiven && (first == "--help" || first == "-h" || first == "--version" || first == "--c-array")) {
    line.cArrayAsked = first == "--c-array";
    line.problem = "--codes goes with a check, --pair, --text, --png and --c-codes, not with " + first;
  } else if (args.size() == 1 && (first == "--help" || first == "-h")) {
    line.action = Action::Help;
  } else if (args.size() == 1 && first == "--version") {
    line.action = Action::Version;
  } else if (first == "--pair") {
    if (args.size() != 3) return line;
    line.paths = {args[1], args[2]};
    line.action = Action::Pair;
  } else if (first == "--c-array") {
    line.cArrayAsked = true;
    if (args.size() != 3) return line;
    line.problem = cArrayNameProblem(args[1]);
    if (!line.problem.empty()) return line;
    line.name = args[1];
    line.paths = {args[2]};
    line.action = Action::CArray;
  } else if (first == "--c-codes") {
    line.cArrayAsked = true;
    if (args.size() != 4 && args.size() != 5) return line;
    line.problem = cCodesNameProblem(args[1]);
    if (!line.problem.empty()) return line;
    line.name = args[1];
    line.textPath = args[2];
    line.paths.assign(args.begin() + 3, args.end());
    line.action = Action::CCodes;
  } else if (first == "--text") {
    parseText(args, line);
  } else {
    parseDescribe(args, line);
  }
  return line;
}
