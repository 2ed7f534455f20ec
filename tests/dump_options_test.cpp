// kestrow-dump's option table: the parser and --help read it, and the man page's SYNOPSIS and the
// bash completion name its options and --codes' words, no more and no fewer.
#include "dump/dump_options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dump/dump_command_line.h"
#include "option_documents.h"
#include "test_support.h"

namespace {

using Action = DumpCommandLine::Action;

const std::string SOURCE = KESTROW_SOURCE_DIR;

DumpCommandLine parse(std::vector<std::string> args) {
  args.insert(args.begin(), "kestrow-dump");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  return parseDumpCommandLine(static_cast<int>(argv.size()), argv.data());
}

// The option's name and `count` arguments that each action takes: a name, files, a text.
std::vector<std::string> invocation(const DumpOptionRow& row, std::size_t count) {
  std::vector<std::string> args;
  if (!row.name.empty()) args.emplace_back(row.name);
  for (std::size_t i = 0; i < count; ++i) args.push_back(i == 0 ? "name" : "f" + std::to_string(i) + ".fnt");
  return args;
}

// What the man page's SYNOPSIS says otherwise than the table: a form for each option, beginning
// with what --help shows of it, in small letters ("kestrow-dump --png out.png file").
std::vector<std::string> synopsisDifferences(std::string_view page) {
  std::vector<std::string> differences;
  std::map<std::string, std::string> forms;  // by the option's name, "" for the check
  for (const std::string& form : manSynopsis(page)) {
    const std::vector<std::string> words = wordsOf(form);
    const std::string name = words.size() > 1 && words[1].rfind("-", 0) == 0 ? words[1] : "";
    forms[name] = lowercase(form);
    if (words.empty() || words[0] != "kestrow-dump")
      differences.push_back("man page: " + form + ": not kestrow-dump");
    else if (!name.empty() && !dumpOptionNamed(name))
      differences.push_back("man page: " + form + ": no such option");
  }
  for (const DumpOptionRow& row : dumpOptions()) {
    const std::string label = lowercase("kestrow-dump " + dumpOptionLabel(row));
    const auto form = forms.find(std::string(row.name));
    if (form == forms.end())
      differences.push_back("man page: no " + label);
    else if (form->second != label && form->second.rfind(label + " ", 0) != 0)
      differences.push_back("man page: " + form->second + ", the table: " + label);
  }
  return differences;
}

// What the completion offers otherwise than the table: every option, and --codes' words.
std::vector<std::string> completionDifferences(std::string_view script) {
  std::vector<std::string> differences;
  const CompletionWords completion = completionWords(script, "_kestrow_dump");
  const std::set<std::string> offered(completion.options.begin(), completion.options.end());
  for (const DumpOptionRow& row : dumpOptions()) {
    const std::string name(row.name);
    if (!name.empty() && !offered.count(name)) differences.push_back("completion: " + name + " not offered");
    if (row.words.empty()) continue;
    const auto after = completion.after.find(name);
    if (after == completion.after.end() || after->second != tableWords(row.words))
      differences.push_back("completion: the words after " + name + " are not the table's");
  }
  for (const std::string& name : offered)
    if (!dumpOptionNamed(name)) differences.push_back("completion: " + name + " offered, no such option");
  for (const auto& [name, words] : completion.after) {
    const DumpOptionRow* row = dumpOptionNamed(name);
    if (!row || row->most == 0)
      differences.push_back("completion: " + name + " completes an argument, no such option takes one");
  }
  return differences;
}

// Each row's action, given its fewest arguments, and a usage error with one fewer or one more
// than it takes; --codes before it where the row says it goes, a problem named where not.
TEST(DumpOptionTable, TheParserReadsEachOptionAsItsRowSays) {
  const std::map<DumpOption, Action> ACTIONS = {
      {DumpOption::Check, Action::Describe}, {DumpOption::Png, Action::ContactSheet}, {DumpOption::Pair, Action::Pair},
      {DumpOption::Text, Action::Text},      {DumpOption::CArray, Action::CArray},    {DumpOption::CCodes, Action::CCodes},
      {DumpOption::Help, Action::Help},      {DumpOption::Version, Action::Version},
  };
  for (const DumpOptionRow& row : dumpOptions()) {
    const std::string name(row.name);
    EXPECT_EQ(&dumpOptionRow(row.option), &row) << name;
    if (row.option == DumpOption::Codes) {
      for (const ValueWord& word : row.words)
        EXPECT_EQ(parse({name, std::string(word.word), "f.fnt"}).coding, std::get<DeviceCoding>(word.value)) << word.word;
      EXPECT_EQ(parse({name, "jis", "f.fnt"}).action, Action::Usage);
      continue;
    }
    const DumpCommandLine line = parse(invocation(row, row.fewest));
    EXPECT_EQ(line.action, ACTIONS.at(row.option)) << name;
    EXPECT_EQ(line.problem, "") << name;
    EXPECT_EQ(line.cArrayAsked, row.printsData) << name;
    if (row.fewest > 0) {
      EXPECT_EQ(parse(invocation(row, row.fewest - 1)).action, Action::Usage) << name;
    }
    if (row.most != SIZE_MAX) {
      EXPECT_EQ(parse(invocation(row, row.most + 1)).action, Action::Usage) << name;
    }
    std::vector<std::string> coded = invocation(row, row.fewest);
    coded.insert(coded.begin(), {"--codes", "unicode"});
    const DumpCommandLine codes = parse(coded);
    EXPECT_EQ(codes.action, row.takesCodes ? line.action : Action::Usage) << name;
    EXPECT_EQ(codes.problem, row.takesCodes ? "" : "--codes goes with a check, --pair, --text, --png and --c-codes, not with " + name);
    coded[1] = "jis";
    EXPECT_EQ(parse(coded).cArrayAsked, row.printsData) << name;
  }
  EXPECT_EQ(parse({"-h"}).action, Action::Help);
  EXPECT_EQ(dumpOptionNamed("-h"), &dumpOptionRow(DumpOption::Help));
  EXPECT_EQ(dumpOptionNamed(""), nullptr);
}

// The usage lines, then each option of the table in --help, in its order: the label at column 2,
// the help from 23.
TEST(DumpOptionTable, HelpListsEveryOptionInTwoColumns) {
  const ProcessResult help = runProcess({KESTROW_DUMP_PATH, "--help"});
  std::string usage;
  std::vector<HelpEntry> table;
  for (const DumpOptionRow& row : dumpOptions()) {
    table.push_back({dumpOptionLabel(row), std::string(row.help)});
    if (row.usageLine)
      usage += (usage.empty() ? "usage: " : "       ") + std::string("kestrow-dump ") + dumpOptionLabel(row) +
               (row.usageEnd.empty() ? "" : " " + std::string(row.usageEnd)) + "\n";
  }
  EXPECT_EQ(help.out.substr(0, help.out.find("\nExamples:\n")), usage);
  EXPECT_EQ(helpEntries(help.out, "Options:", 23), table);
  EXPECT_EQ(dumpOptionLabel(dumpOptionRow(DumpOption::Codes)), "--codes sjis|unicode");
  EXPECT_EQ(dumpOptionLabel(dumpOptionRow(DumpOption::Check)), "FILE [CODE...]");
}

// One usage line for each form that works on files, --codes' the last; --help and --version
// have none.
TEST(DumpOptionTable, UsageLinesAreTheFormsThatWorkOnFiles) {
  EXPECT_EQ(dumpUsageLines(),
            "usage: kestrow-dump FILE [CODE...]\n"
            "       kestrow-dump --png OUT.png FILE\n"
            "       kestrow-dump --pair HALF FULL\n"
            "       kestrow-dump --text TEXT [--png OUT.png] FILE [FILE2]\n"
            "       kestrow-dump --c-array NAME FILE\n"
            "       kestrow-dump --c-codes NAME TEXT FILE [FILE2]\n"
            "       kestrow-dump --codes sjis|unicode ...\n");
}

TEST(DumpOptionTable, TheManPageShowsEveryOptionAsTheTableHasIt) {
  EXPECT_EQ(synopsisDifferences(readFileBytes(SOURCE + "/man/kestrow-dump.1")), std::vector<std::string>{});
}

TEST(DumpOptionTable, TheBashCompletionOffersEveryOptionAndTheWordsOfCodes) {
  EXPECT_EQ(completionDifferences(readFileBytes(SOURCE + "/packaging/bash-completion/kestrow")),
            std::vector<std::string>{});
}

// The checks above, on documents changed as a hurried edit would change them: each change is
// found, and said.
TEST(DumpOptionTable, AnOptionOrAWordMissingFromADocumentOrAddedToItIsFound) {
  const std::string man = readFileBytes(SOURCE + "/man/kestrow-dump.1");
  const std::string completion = readFileBytes(SOURCE + "/packaging/bash-completion/kestrow");
  const struct {
    const std::string& document;
    std::vector<std::string> (*differences)(std::string_view);
    std::string from, to;
    std::vector<std::string> found;
  } cases[] = {
      {man, synopsisDifferences, ".br\n.B kestrow\\-dump \\-\\-version\n", "\n", {"man page: no kestrow-dump --version"}},
      {man, synopsisDifferences, ".BR sjis | unicode", ".BR sjis | utf8",
       {"man page: kestrow-dump --codes sjis|utf8 arguments of another form..., the table: kestrow-dump --codes "
        "sjis|unicode"}},
      {man, synopsisDifferences, ".B kestrow\\-dump \\-\\-help", ".B kestrow\\-dump \\-\\-list\n.br\n.B kestrow\\-dump \\-\\-help",
       {"man page: kestrow-dump --list: no such option"}},
      {completion, completionDifferences, "--c-codes --codes --help", "--c-codes --help", {"completion: --codes not offered"}},
      {completion, completionDifferences, "--help --version\" -- \"$word\")\n  else", "--help --version --list\" -- \"$word\")\n  else",
       {"completion: --list offered, no such option"}},
      {completion, completionDifferences, "    --codes)\n      mapfile -t COMPREPLY < <(compgen -W \"sjis unicode\" -- \"$word\")\n      return ;;\n  esac\n  # --c-codes",
       "    --codes)\n      mapfile -t COMPREPLY < <(compgen -W \"sjis\" -- \"$word\")\n      return ;;\n  esac\n  # --c-codes",
       {"completion: the words after --codes are not the table's"}},
      {completion, completionDifferences, "    --text | --c-array | --c-codes)", "    --text | --c-array | --c-codes | --version)",
       {"completion: --version completes an argument, no such option takes one"}},
  };
  for (const auto& c : cases) {
    ASSERT_NE(c.document.find(c.from), std::string::npos) << c.from;
    EXPECT_EQ(c.differences(replaced(c.document, c.from, c.to)), c.found) << c.from;
  }
}

}  // namespace
