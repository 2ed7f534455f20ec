// kestrow's option table: the parser and --help read it, and the man page, the bash completion and
// the page's form name the options, values and ranges it has, no more and no fewer.
#include "job/options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "app/command_line.h"
#include "option_documents.h"
#include "test_support.h"

namespace {

// The source tree's root, given by the build; the tests read the man page, the completion script
// and the page below it.
const std::string SOURCE = KESTROW_SOURCE_DIR;

// Puts the program's name first as argv[0]. The pointers stay valid because `args` lives until
// parseCommandLine returns.
CommandLine parse(std::vector<std::string> args) {
  args.insert(args.begin(), "kestrow");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  return parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// The options the page's form offers, each a field whose id is the option's name without "--".
const std::set<std::string> PAGE_OPTIONS = {"--charset", "--codes", "--size", "--baseline"};

// What the man page's OPTIONS says otherwise than the table: each option's tag is its name and
// what --help calls its value, in small letters ("--only file", "--charset jis|unicode|single").
std::vector<std::string> manPageDifferences(std::string_view page) {
  // Tags are keyed by their first word, the text up to the first blank, and each whole tag is kept
  // in small letters; a name given twice keeps its last tag. Unknown names are reported in the
  // page's order. Then, in the table's order, each row with no tag or a different one is reported.
  std::vector<std::string> differences;
  std::map<std::string, std::string> tags;
  for (const std::string& tag : manTags(page, "OPTIONS")) {
    const std::string name = tag.substr(0, tag.find(' '));
    tags[name] = lowercase(tag);
    if (!optionNamed(name)) differences.push_back("man page: " + tag + ": no such option");
  }
  for (const OptionRow& row : kestrowOptions()) {
    const std::string label = lowercase(optionLabel(row));
    const auto tag = tags.find(std::string(row.name));
    if (tag == tags.end())
      differences.push_back("man page: no " + label);
    else if (tag->second != label)
      differences.push_back("man page: " + tag->second + ", the table: " + label);
  }
  return differences;
}

// What the completion offers otherwise than the table: every option; after one that takes a
// word, its words; after one that takes another value, no option; that value skipped when the
// paths are counted.
std::vector<std::string> completionDifferences(std::string_view script) {
  // Each row is checked four ways. It must be offered. It must be in `skipped` exactly when it
  // takes a value. When it takes a value, it needs an arm, and that arm's words must equal the
  // row's words, so the arm of a row without words must offer none. After that, each offered,
  // skipped or completed name the table lacks is reported.
  std::vector<std::string> differences;
  const CompletionWords completion = completionWords(script, "_kestrow");
  const std::set<std::string> offered(completion.options.begin(), completion.options.end());
  const std::set<std::string> skipped(completion.skipped.begin(), completion.skipped.end());
  for (const OptionRow& row : kestrowOptions()) {
    const std::string name(row.name);
    if (!offered.count(name)) differences.push_back("completion: " + name + " not offered");
    const bool takesValue = row.value != OptionValue::None;
    // count is 0 or 1, so comparing it to the bool catches both a value not skipped and a skip for
    // an option that takes none.
    if (skipped.count(name) != static_cast<std::size_t>(takesValue))
      differences.push_back("completion: " + name + (takesValue ? "'s value not skipped" : " skips a value"));
    const auto after = completion.after.find(name);
    if (takesValue && after == completion.after.end())
      differences.push_back("completion: nothing said after " + name);
    else if (takesValue && after->second != tableWords(row.words))
      differences.push_back("completion: the words after " + name + " are not the table's");
  }
  for (const std::string& name : offered)
    if (!optionNamed(name)) differences.push_back("completion: " + name + " offered, no such option");
  for (const std::string& name : skipped)
    if (!optionNamed(name)) differences.push_back("completion: " + name + " skipped, no such option");
  for (const auto& [name, words] : completion.after) {
    // optionNamed gives null for a name the table lacks; both that and an option of
    // OptionValue::None are reported.
    const OptionRow* row = optionNamed(name);
    if (!row || row->value == OptionValue::None)
      differences.push_back("completion: " + name + " completes a value, no such option takes one");
  }
  return differences;
}

// What the page's form offers otherwise than the table: a select for each option of words, its
// choices the words (and "" for the font's own), a number field for each number.
std::vector<std::string> pageDifferences(std::string_view html) {
  // Field ids get "--" in front, and a field must name an option in PAGE_OPTIONS or it is reported
  // and passed over. Swapping the id "size" for "face" thus gives two differences: the field face,
  // and no field for --size.
  std::vector<std::string> differences;
  std::set<std::string> fields;
  for (const PageField& field : pageFields(html)) {
    const std::string name = "--" + field.id;
    fields.insert(name);
    const OptionRow* row = optionNamed(name);
    if (!row || !PAGE_OPTIONS.count(name)) {
      differences.push_back("page: the field " + field.id + " is no option the page offers");
      continue;
    }
    // A number field must belong to a Number row, and any other field to a Word row.
    if (field.number != (row->value == OptionValue::Number) ||
        (!field.number && row->value != OptionValue::Word)) {
      differences.push_back("page: the field " + field.id + " is not what " + name + " takes");
      continue;
    }
    std::vector<std::string> values;
    // Empty choice values are dropped before the comparison, so the select may offer "" besides
    // the table's words.
    std::copy_if(field.values.begin(), field.values.end(), std::back_inserter(values),
                 [](const std::string& value) { return !value.empty(); });
    if (!field.number && values != tableWords(row->words))
      differences.push_back("page: the choices of " + field.id + " are not the words of " + name);
    // Bounds are compared as text against std::to_string of the range, and only when the page
    // writes them; "01" would not match 1.
    if (field.number && ((!field.min.empty() && field.min != std::to_string(row->number->low)) ||
                         (!field.max.empty() && field.max != std::to_string(row->number->high))))
      differences.push_back("page: the bounds of " + field.id + " are not the range of " + name);
  }
  for (const std::string& name : PAGE_OPTIONS)
    if (!fields.count(name)) differences.push_back("page: no field for " + name);
  return differences;
}

// For each row, "--name=" must give a problem that starts with the name, and then the row's kind
// of value is tried at and past its edges. "in" and "out" follow the option as the two paths.
TEST(OptionTable, TheParserReadsEachOptionAsItsRowSays) {
  const Settings defaults;
  for (const OptionRow& row : kestrowOptions()) {
    const std::string name(row.name);
    EXPECT_EQ(optionName(row.option), row.name);
    EXPECT_EQ(parse({name + "=", "in", "out"}).problem.rfind(name, 0), 0u) << name << "= is a problem named";
    switch (row.value) {
      case OptionValue::None:
        EXPECT_EQ(parse({name + "=1", "in", "out"}).problem, name + " takes no value");
        // Help and Version are judged by the action they give, even with an unknown "--frob" after
        // them, and not by a flag.
        if (row.option == Option::Help || row.option == Option::Version) {
          EXPECT_EQ(parse({name, "--frob"}).action,
                    row.option == Option::Help ? CommandLine::Action::Help : CommandLine::Action::Version);
        } else {
          const CommandLine line = parse({name, "in", "out"});
          EXPECT_EQ(line.problem, "") << name;
          // row.flag points to a member of Settings, which must be false by default and true once
          // the option is given.
          EXPECT_FALSE(defaults.*row.flag) << name;
          EXPECT_TRUE(line.settings.*row.flag) << name;
        }
        break;
      case OptionValue::Number: {
        const NumberSetting& number = *row.number;
        EXPECT_EQ(number.option, row.option) << name;
        // Both ends of the range are accepted and stored, and one past each end must give exactly
        // numberMessage's text.
        for (const std::int32_t value : {number.low, number.high}) {
          const CommandLine line = parse({name, std::to_string(value), "in", "out"});
          EXPECT_EQ(line.problem, "") << name << " " << value;
          EXPECT_EQ(line.settings.*number.field, value) << name;
        }
        for (const std::int32_t value : {number.low - 1, number.high + 1})
          EXPECT_EQ(parse({name, std::to_string(value), "in", "out"}).problem,
                    numberMessage(number, std::to_string(value)));
        break;
      }
      case OptionValue::Word: {
        for (const ValueWord& word : row.words) {
          const CommandLine line = parse({name, std::string(word.word), "in", "out"});
          EXPECT_EQ(line.problem, "") << name << " " << word.word;
          // std::visit hands over the word's value. if constexpr compares it with settings.charset
          // when it is a Charset and with settings.codes otherwise.
          const bool set = std::visit(
              [&](auto value) {
                if constexpr (std::is_same_v<decltype(value), Charset>) return line.settings.charset == value;
                else return line.settings.codes == value;
              },
              word.value);
          EXPECT_TRUE(set) << name << " " << word.word;
        }
        // A word outside the row, "utf8", must give a problem starting "--name utf8: ", and the
        // option with nothing after it one starting "--name needs ".
        EXPECT_EQ(parse({name, "utf8", "in", "out"}).problem.rfind(name + " utf8: ", 0), 0u) << name;
        EXPECT_EQ(parse({name}).problem.rfind(name + " needs ", 0), 0u) << name;
        break;
      }
      case OptionValue::Text:
        EXPECT_EQ(parse({name, "TEXT", "in", "out"}).problem, "") << name;
        EXPECT_EQ(parse({name}).problem.rfind(name + " needs ", 0), 0u) << name;
        break;
    }
  }
  // A name no row has is reported as "unknown option" followed by the name as given.
  EXPECT_EQ(parse({"--Place", "in", "out"}).problem, "unknown option --Place");
}

// Each option of the table in --help, in its order: the label at column 2, the help from 25.
TEST(OptionTable, HelpListsEveryOptionInTwoColumns) {
  // The expected entries are built from the rows in table order, label and help. They must equal
  // what helpEntries reads from the binary's --help below the heading, with the help at column 25.
  std::vector<HelpEntry> table;
  for (const OptionRow& row : kestrowOptions()) table.push_back({optionLabel(row), std::string(row.help)});
  const ProcessResult help = runProcess({KESTROW_PATH, "--help"});
  EXPECT_EQ(helpEntries(help.out, "Options (before <in>):", 25), table);
  EXPECT_EQ(optionLabel(optionRow(Option::Charset)), "--charset jis|unicode|single");
  EXPECT_EQ(optionLabel(optionRow(Option::Face)), "--face N");
}

TEST(OptionTable, TheManPageDocumentsEveryOptionAsTheTableHasIt) {
  // Each of the three document tests expects an empty list, so a failure prints every difference
  // found.
  EXPECT_EQ(manPageDifferences(readFileBytes(SOURCE + "/man/kestrow.1")), std::vector<std::string>{});
}

TEST(OptionTable, TheBashCompletionOffersEveryOptionAndItsWords) {
  EXPECT_EQ(completionDifferences(readFileBytes(SOURCE + "/packaging/bash-completion/kestrow")),
            std::vector<std::string>{});
}

TEST(OptionTable, ThePageOffersTheWordsAndNumbersOfTheTable) {
  EXPECT_EQ(pageDifferences(readFileBytes(SOURCE + "/web/index.html")), std::vector<std::string>{});
}

// The checks above, on documents changed as a hurried edit would change them: each change is
// found, and said.
TEST(OptionTable, AnOptionOrAWordMissingFromADocumentOrAddedToItIsFound) {
  // Each case replaces `from` with `to` in one document and expects exactly the listed
  // differences, in order. The reading code must therefore tell these edits apart, not just pass
  // the real documents.
  const std::string man = readFileBytes(SOURCE + "/man/kestrow.1");
  const std::string completion = readFileBytes(SOURCE + "/packaging/bash-completion/kestrow");
  const std::string page = readFileBytes(SOURCE + "/web/index.html");
  const struct {
    const std::string& document;
    std::vector<std::string> (*differences)(std::string_view);
    std::string from, to;
    std::vector<std::string> found;
  } cases[] = {
      {man, manPageDifferences, ".TP\n.B \\-\\-pair\n", "", {"man page: no --pair"}},
      {man, manPageDifferences, ".BR \\-\\-charset \" \" jis | unicode | single", ".BR \\-\\-charset \" \" jis | unicode",
       {"man page: --charset jis|unicode, the table: --charset jis|unicode|single"}},
      {man, manPageDifferences, ".TP\n.B \\-\\-outline\n", ".TP\n.B \\-\\-outline\n.TP\n.BI \\-\\-dpi \" n\"\nDots.\n",
       {"man page: --dpi n: no such option"}},
      {completion, completionDifferences, "--single-byte\n      --pair", "--single-byte\n     ",
       {"completion: --pair not offered"}},
      {completion, completionDifferences, "\"jis unicode single\"", "\"jis unicode\"",
       {"completion: the words after --charset are not the table's"}},
      {completion, completionDifferences, "--baseline | --face)", "--baseline | --face | --dpi)",
       {"completion: --dpi completes a value, no such option takes one"}},
      {completion, completionDifferences, " --baseline --face \"", " --baseline \"",
       {"completion: --face's value not skipped"}},
      {page, pageDifferences, "<option value=\"single\">", "<option value=\"utf8\">",
       {"page: the choices of charset are not the words of --charset"}},
      {page, pageDifferences, "<input type=\"number\" id=\"baseline\"", "<input type=\"text\" id=\"baseline\"",
       {"page: no field for --baseline"}},
      {page, pageDifferences, "<input type=\"number\" id=\"size\"", "<input type=\"number\" id=\"face\"",
       {"page: the field face is no option the page offers", "page: no field for --size"}},
      {page, pageDifferences, "id=\"size\" value=\"16\"", "id=\"size\" min=\"1\" max=\"256\" value=\"16\"",
       {"page: the bounds of size are not the range of --size"}},
  };
  for (const auto& c : cases) {
    // Asserted first, so that a case whose `from` no longer occurs in the document fails plainly.
    ASSERT_NE(c.document.find(c.from), std::string::npos) << c.from;
    EXPECT_EQ(c.differences(replaced(c.document, c.from, c.to)), c.found) << c.from;
  }
}

// The man page and the completion read as man and bash read them, however a line is spelled.
TEST(OptionTable, DocumentsAreReadAsManAndBashReadThem) {
  // Each respelling here changes only how a line is written, not what man or bash shows, so it
  // must give no differences. For example, the text line `\fB\-\-pair\fR` renders as "--pair" just
  // as `.B \-\-pair` does.
  const std::string man = readFileBytes(SOURCE + "/man/kestrow.1");
  const std::string completion = readFileBytes(SOURCE + "/packaging/bash-completion/kestrow");
  const struct {
    const std::string& document;
    std::vector<std::string> (*differences)(std::string_view);
    std::string from, to;
  } cases[] = {
      {man, manPageDifferences, ".B \\-\\-pair\n", ".B \"\\-\\-pair\"\n"},
      {man, manPageDifferences, ".B \\-\\-pair\n", "\\fB\\-\\-pair\\fR\n"},
      {man, manPageDifferences, ".BR \\-\\-charset \" \" jis | unicode | single", ".B \\-\\-charset jis|unicode|single"},
      {man, manPageDifferences, ".BI \\-\\-only \" file\"", ".BI \\-\\-only \" \" file"},
      {completion, completionDifferences, "--single-byte\n      --pair", "--single-byte --pair"},
      {completion, completionDifferences, "    --charset)", "    --charset )"},
  };
  for (const auto& c : cases) {
    ASSERT_NE(c.document.find(c.from), std::string::npos) << c.from;
    EXPECT_EQ(c.differences(replaced(c.document, c.from, c.to)), std::vector<std::string>{}) << c.to;
  }
}

}  // namespace
