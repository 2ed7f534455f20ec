// kestrow's command line: options, values, paths and what is wrong with them.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The program name is put in front as argv[0]. The pointers point into args, which lives until
// parse returns, so argv stays valid for the whole call.
CommandLine parse(std::vector<std::string> args) {
  args.insert(args.begin(), "kestrow");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  return parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLine, ReadsOptionsAndPaths) {
  using Action = CommandLine::Action;
  struct Case {
    std::vector<std::string> args;
    Action action;
    std::string problem;
  };
  // The cases show several rules. A value may follow its option as a separate word or after "=". A
  // third path is ignored, and one path alone gives Usage with no problem text. After "--", words
  // such as "--in.bdf" and "-" are read as paths. A name of a single space is accepted. Nine
  // characters or a tab are refused. --version followed by an unknown option still gives Version.
  // With --pair, "-" is refused as the output.
  const Case cases[] = {
      {{"in.bdf", "out.fnt"}, Action::Convert, ""},
      {{"in.bdf", "out.fnt", "extra"}, Action::Convert, ""},
      {{"in.bdf"}, Action::Usage, ""},
      {{"--", "--in.bdf", "-"}, Action::Convert, ""},
      {{"--name", "EIGHTCHR", "in.bdf", "out.fnt"}, Action::Convert, ""},
      {{"--name= ", "in.bdf", "out.fnt"}, Action::Convert, ""},
      {{"--name", "NINECHARS", "in.bdf", "out.fnt"}, Action::Usage,
       "--name NINECHARS: a name is 1 to 8 characters from space to ~"},
      {{"--name=tab\there", "in.bdf", "out.fnt"}, Action::Usage,
       "--name tab\there: a name is 1 to 8 characters from space to ~"},
      {{"--charset=unicode", "in.bdf", "out.fnt"}, Action::Convert, ""},
      {{"--charset", "utf8", "in.bdf", "out.fnt"}, Action::Usage, "--charset utf8: the character set is jis, unicode or single"},
      {{"--charset"}, Action::Usage, "--charset needs jis, unicode or single"},
      {{"--only=", "in.bdf", "out.fnt"}, Action::Usage, "--only needs a file"},
      {{"--only", "t.txt", "--charset", "single", "in.bdf", "out.fnt"}, Action::Usage,
       "--only keeps double-byte characters: it does not go with --charset single"},
      {{"--frob", "in.bdf", "out.fnt"}, Action::Usage, "unknown option --frob"},
      {{"--codes", "unicode", "in.bdf", "out.fnt"}, Action::Convert, ""},
      {{"--codes=utf8", "in.bdf", "out.fnt"}, Action::Usage, "--codes utf8: the codes are sjis or unicode"},
      {{"--codes"}, Action::Usage, "--codes needs sjis or unicode"},
      {{"--help"}, Action::Help, ""},
      {{"--version=1"}, Action::Usage, "--version takes no value"},
      {{"--version", "--frob"}, Action::Version, ""},
      {{"--pair", "in.ttf", "-"}, Action::Usage, "--pair writes two files into the folder <out>; - would be standard output"},
      {{"--pair", "in.ttf", "out"}, Action::Convert, ""},
  };
  // The case's arguments, joined by spaces, are attached to each failed expectation so the failing
  // case can be seen.
  for (const Case& c : cases) {
    const CommandLine line = parse(c.args);
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    EXPECT_EQ(line.action, c.action) << joined;
    EXPECT_EQ(line.problem, c.problem) << joined;
  }
  // Here "-" comes after "--", so it is taken as the input path. No --codes is given, so codes is
  // ShiftJis, as the next lines check.
  const CommandLine full = parse({"--charset=single", "--name", "EIGHTCHR", "--", "-", "out.fnt"});
  EXPECT_EQ(full.settings.charset, Charset::SingleByte);
  EXPECT_EQ(full.settings.name, "EIGHTCHR");
  EXPECT_EQ(full.inputPath, "-");
  EXPECT_EQ(full.outputPath, "out.fnt");
  EXPECT_EQ(full.settings.codes, DeviceCoding::ShiftJis);
  // --codes accepts both the "unicode" and the "sjis" spelling in the "=" form.
  EXPECT_EQ(parse({"--codes=unicode", "in.bdf", "out.fnt"}).settings.codes, DeviceCoding::Unicode);
  EXPECT_EQ(parse({"--codes=sjis", "in.bdf", "out.fnt"}).settings.codes, DeviceCoding::ShiftJis);
}

}  // namespace
