// Reading what the documents say of a program's options, for the tests that hold them to the
// option tables: a man page's tags and synopsis, a bash completion's word lists, the page's form.
#pragma once
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "codes/value_words.h"

// What man shows of one line of roff: a font macro's arguments joined as the macro joins them
// (".BR \-\-a " " b|c" is "--a b|c", ".B \-\-a b" is "--a b"), and the escapes undone.
std::string roffText(std::string_view line);

// The tags of the .TP and .TQ paragraphs in the man page's section `section` ("OPTIONS"), as man
// shows them.
std::vector<std::string> manTags(std::string_view page, std::string_view section);

// The forms of the man page's SYNOPSIS, as man shows them: the lines between two .br joined.
std::vector<std::string> manSynopsis(std::string_view page);

// What a bash completion function offers.
struct CompletionWords {
  // For a word that begins with -: the options, "--" left out.
  std::vector<std::string> options;
  // Each option a case arm of the previous word names, with the words the arm offers (compgen -W);
  // none when it offers files or nothing.
  std::map<std::string, std::vector<std::string>> after;
  // The options of a quoted list outside compgen (" --a --b "): those whose value is skipped when
  // the paths are counted.
  std::vector<std::string> skipped;
};

// What the shell function `function` of the completion script offers.
CompletionWords completionWords(std::string_view script, std::string_view function);

// A field of the page's form: a <select> and the values of its choices, or a number field.
struct PageField {
  std::string id;
  bool number = false;
  std::vector<std::string> values;  // a select's, in the page's order
  std::string min, max;             // a number field's bounds, when the page writes them
};

// The selects and the number fields of the page, in its order.
std::vector<PageField> pageFields(std::string_view html);

// An option's lines in a program's --help: its label and its help, "\n" between the lines.
struct HelpEntry {
  std::string label;
  std::string help;
  bool operator==(const HelpEntry&) const = default;
};

// The entries of the --help text's block that follows the line `heading` ("Options:") up to a
// blank line, each label at column 2 and its help from column `column`. A line that fits neither
// becomes an entry of its own whose label is the whole line, so that a comparison shows it.
std::vector<HelpEntry> helpEntries(std::string_view help, std::string_view heading, std::size_t column);

// The text in small letters: the man pages write a value's name (file) as --help does in capitals.
std::string lowercase(std::string text);

// The words of `text` separated by white space.
std::vector<std::string> wordsOf(std::string_view text);

// The words of an option table's row, as the documents spell them.
inline std::vector<std::string> tableWords(std::span<const ValueWord> words) {
  std::vector<std::string> spelled;
  for (const ValueWord& word : words) spelled.emplace_back(word.word);
  return spelled;
}
