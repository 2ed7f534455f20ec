// kestrow-dump's command line: each invocation to its action and fields.
#include "dump/dump_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Action = DumpCommandLine::Action;

// Builds the argv that main would receive: the program name at index 0, then each argument. So
// {"f.fnt"} reaches parseDumpCommandLine as argc 2. No null pointer is pushed after the last
// argument.
DumpCommandLine parse(std::vector<std::string> args) {
  args.insert(args.begin(), "kestrow-dump");
  // The pointers are taken only after the insert, because inserting into args can move its strings
  // and leave earlier c_str() pointers dangling. args is a by-value parameter, so the pointers
  // stay valid for the whole call.
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  return parseDumpCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(DumpCommandLine, EachInvocationGivesItsActionAndFields) {
  // In a refused case every expected field is empty. So a Usage result must also leave the paths,
  // codes and strings empty, not half-filled from the arguments read before the fault.
  struct Case {
    std::vector<std::string> args;
    Action action;
    std::vector<std::string> paths;
    std::vector<std::int32_t> codes;
    std::string pngPath, text, name;
  };
  // A code is hex, with or without 0x, in either case ("82a0", "0x41", "FFFF"). "12345" is refused
  // because it is five hex digits, above FFFF; so are "0x" with no digits, "-1" and "xyz". --help
  // and --version take nothing after them, --pair takes exactly two fonts, and --text takes one or
  // two.
  const Case cases[] = {
      {{"f.fnt"}, Action::Describe, {"f.fnt"}, {}, "", "", ""},
      {{"f.fnt", "82a0", "0x41", "FFFF"}, Action::Describe, {"f.fnt"}, {0x82a0, 0x41, 0xffff}, "", "", ""},
      {{"-"}, Action::Describe, {"-"}, {}, "", "", ""},
      {{"--png", "s.png", "f.fnt"}, Action::ContactSheet, {"f.fnt"}, {}, "s.png", "", ""},
      {{"--pair", "h.fnt", "f.fnt"}, Action::Pair, {"h.fnt", "f.fnt"}, {}, "", "", ""},
      {{"--text", "abc", "f.fnt"}, Action::Text, {"f.fnt"}, {}, "", "abc", ""},
      {{"--text", "abc", "h.fnt", "f.fnt"}, Action::Text, {"h.fnt", "f.fnt"}, {}, "", "abc", ""},
      {{"--text", "a", "--png", "t.png", "f.fnt"}, Action::Text, {"f.fnt"}, {}, "t.png", "a", ""},
      {{"--c-array", "font", "f.fnt"}, Action::CArray, {"f.fnt"}, {}, "", "", "font"},
      {{"--help"}, Action::Help, {}, {}, "", "", ""},
      {{"-h"}, Action::Help, {}, {}, "", "", ""},
      {{"--version"}, Action::Version, {}, {}, "", "", ""},
      // Refused: each a usage error.
      {{}, Action::Usage, {}, {}, "", "", ""},
      {{"--help", "f.fnt"}, Action::Usage, {}, {}, "", "", ""},
      {{"--version", "f.fnt"}, Action::Usage, {}, {}, "", "", ""},
      {{"f.fnt", "82a0", "xyz"}, Action::Usage, {}, {}, "", "", ""},
      {{"f.fnt", "12345"}, Action::Usage, {}, {}, "", "", ""},
      {{"f.fnt", "0x"}, Action::Usage, {}, {}, "", "", ""},
      {{"f.fnt", "-1"}, Action::Usage, {}, {}, "", "", ""},
      {{"--frobnicate", "f.fnt"}, Action::Usage, {}, {}, "", "", ""},
      {{"--png", "f.fnt"}, Action::Usage, {}, {}, "", "", ""},
      {{"--png", "-o", "f.fnt"}, Action::Usage, {}, {}, "", "", ""},
      {{"--pair", "h.fnt"}, Action::Usage, {}, {}, "", "", ""},
      {{"--pair", "h.fnt", "f.fnt", "x.fnt"}, Action::Usage, {}, {}, "", "", ""},
      {{"--text", "x"}, Action::Usage, {}, {}, "", "", ""},
      {{"--text", "x", "a.fnt", "b.fnt", "c.fnt"}, Action::Usage, {}, {}, "", "", ""},
      {{"--text", "x", "--png", "t.png"}, Action::Usage, {}, {}, "", "", ""},
      {{"--c-array", "font"}, Action::Usage, {}, {}, "", "", ""},
  };
  // The label joins the arguments with spaces so that a failure names its invocation. The empty
  // case gives an empty label.
  for (const Case& c : cases) {
    std::string label;
    for (const std::string& a : c.args) label += a + " ";
    const DumpCommandLine line = parse(c.args);
    EXPECT_EQ(line.action, c.action) << label;
    EXPECT_EQ(line.paths, c.paths) << label;
    EXPECT_EQ(line.codes, c.codes) << label;
    EXPECT_EQ(line.pngPath, c.pngPath) << label;
    EXPECT_EQ(line.text, c.text) << label;
    EXPECT_EQ(line.name, c.name) << label;
  }
}

// --codes comes before the action; the default is Shift_JIS.
TEST(DumpCommandLine, CodesAndCCodes) {
  // These cases check only the action, coding and paths; the name and text path of --c-codes are
  // checked after the loop. A refused line still reports the coding it read: "--codes unicode"
  // with no file is Usage with Unicode. "UNICODE" is refused because the value is matched by case,
  // and leaves the Shift_JIS default.
  struct Case {
    std::vector<std::string> args;
    Action action;
    DeviceCoding coding;
    std::vector<std::string> paths;
  };
  const Case cases[] = {
      {{"f.fnt"}, Action::Describe, DeviceCoding::ShiftJis, {"f.fnt"}},
      {{"--codes", "unicode", "f.fnt"}, Action::Describe, DeviceCoding::Unicode, {"f.fnt"}},
      {{"--codes", "sjis", "--pair", "h", "f"}, Action::Pair, DeviceCoding::ShiftJis, {"h", "f"}},
      {{"--codes", "unicode", "--text", "a", "h", "f"}, Action::Text, DeviceCoding::Unicode, {"h", "f"}},
      {{"--codes", "unicode", "--png", "s.png", "f"}, Action::ContactSheet, DeviceCoding::Unicode, {"f"}},
      {{"--c-codes", "t", "x.txt", "f"}, Action::CCodes, DeviceCoding::ShiftJis, {"f"}},
      {{"--codes", "unicode", "--c-codes", "t", "-", "f", "h"}, Action::CCodes, DeviceCoding::Unicode, {"f", "h"}},
      // Refused: each a usage error.
      {{"--codes"}, Action::Usage, DeviceCoding::ShiftJis, {}},
      {{"--codes", "UNICODE", "f.fnt"}, Action::Usage, DeviceCoding::ShiftJis, {}},
      {{"--codes", "unicode"}, Action::Usage, DeviceCoding::Unicode, {}},
      {{"f.fnt", "--codes", "unicode"}, Action::Usage, DeviceCoding::ShiftJis, {}},
      {{"--codes", "unicode", "--help"}, Action::Usage, DeviceCoding::Unicode, {}},
      {{"--codes", "unicode", "--version"}, Action::Usage, DeviceCoding::Unicode, {}},
      {{"--c-codes", "t", "x.txt"}, Action::Usage, DeviceCoding::ShiftJis, {}},
      {{"--c-codes", "t", "x.txt", "a", "b", "c"}, Action::Usage, DeviceCoding::ShiftJis, {}},
      {{"--c-codes", "2t", "x.txt", "a"}, Action::Usage, DeviceCoding::ShiftJis, {}},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const std::string& a : c.args) label += a + " ";
    const DumpCommandLine line = parse(c.args);
    EXPECT_EQ(line.action, c.action) << label;
    EXPECT_EQ(line.coding, c.coding) << label;
    EXPECT_EQ(line.paths, c.paths) << label;
  }
  // --c-codes takes a name, then a text path ("-" is accepted, as a case above shows), then one or
  // two fonts. The name "2t", which begins with a digit, is refused above.
  const DumpCommandLine codes = parse({"--c-codes", "t", "x.txt", "f"});
  EXPECT_EQ(codes.name, "t");
  EXPECT_EQ(codes.textPath, "x.txt");
}

// A --codes value that is neither is named; the message goes where the action named after it
// would send it (standard error for a header, whose output is data), even when the rest is short.
TEST(DumpCommandLine, ABadCodesValueIsNamedWhereTheActionSendsIt) {
  // header is the expected cArrayAsked: whether the action word after --codes is --c-array or
  // --c-codes. The problem text is the same in all four cases.
  const struct {
    std::vector<std::string> args;
    bool header;
  } cases[] = {
      {{"--codes", "jis", "--c-array"}, true},
      {{"--codes", "jis", "--c-codes", "t", "x.txt", "f"}, true},
      {{"--codes", "jis", "f"}, false},
      {{"--codes", "jis"}, false},
  };
  for (const auto& c : cases) {
    const DumpCommandLine line = parse(c.args);
    EXPECT_EQ(line.action, Action::Usage) << c.args.size();
    EXPECT_EQ(line.problem, "--codes jis: the codes are sjis (Shift_JIS, the default) or unicode (code points)")
        << c.args.size();
    // The first case lacks --c-array's name and file, yet cArrayAsked is still expected to be
    // true. The action word alone decides where the message goes, even when the rest of the line
    // is short.
    EXPECT_EQ(line.cArrayAsked, c.header) << c.args.size();
  }
}

// --codes anywhere but first, or twice, is named; --text's text may be the word itself.
TEST(DumpCommandLine, CodesElsewhereIsNamed) {
  // The last entry, --codes at the end with no value, is reported as misplaced rather than as
  // missing its value.
  const std::vector<std::vector<std::string>> misplaced = {
      {"--text", "T", "--codes", "unicode", "f"},
      {"f", "--codes", "unicode"},
      {"--codes", "unicode", "--codes", "sjis", "f"},
      {"--pair", "h", "f", "--codes", "unicode"},
      {"--c-codes", "t", "x.txt", "f", "--codes", "unicode"},
      {"--c-array", "font", "f", "--codes", "unicode"},
      {"f", "--codes"},  // last, with no value
  };
  for (const std::vector<std::string>& args : misplaced) {
    const DumpCommandLine line = parse(args);
    EXPECT_EQ(line.action, Action::Usage) << args[0];
    EXPECT_EQ(line.problem, "--codes goes first, once: before the action and its files") << args[0];
    // cArrayAsked follows the first argument. It is true when the action is --c-codes or
    // --c-array, even though the fault is a later --codes.
    EXPECT_EQ(line.cArrayAsked, args[0] == "--c-codes" || args[0] == "--c-array") << args[0];
  }
  // After --text the next argument is taken as the text whatever it is, so "--codes" here is text
  // and not the option, and "f" is the font path.
  const DumpCommandLine text = parse({"--codes", "unicode", "--text", "--codes", "f"});
  EXPECT_EQ(text.action, Action::Text);
  EXPECT_EQ(text.text, "--codes");
}

}  // namespace
