// Reading the man pages, the bash completion and the page for the options they name.
#include "option_documents.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <set>
#include <sstream>

namespace {

// Splits on '\n' with getline, so a final newline adds no empty line while a blank line inside
// gives an empty string: "a\n\nb\n" is {"a", "", "b"}. Empty text gives no lines.
std::vector<std::string> linesOf(std::string_view text) {
  std::vector<std::string> lines;
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A macro line's arguments: words, or "quoted words" (a doubled quote inside is one quote).
std::vector<std::string> roffArguments(std::string_view rest) {
  // Only blanks and tabs separate arguments. A quote opens one that runs to the next lone quote or
  // to the end of the line, so `"a ""b"" c" d` gives {a "b" c, d}.
  std::vector<std::string> arguments;
  std::size_t at = 0;
  while (at < rest.size()) {
    if (rest[at] == ' ' || rest[at] == '\t') {
      ++at;
      continue;
    }
    std::string argument;
    if (rest[at] == '"') {
      for (++at; at < rest.size(); ++at) {
        if (rest[at] != '"') {
          argument += rest[at];
        } else if (at + 1 < rest.size() && rest[at + 1] == '"') {
          argument += '"';
          ++at;
        } else {
          ++at;
          break;
        }
      }
    } else {
      while (at < rest.size() && rest[at] != ' ' && rest[at] != '\t') argument += rest[at++];
    }
    // Pushed even when empty, so `" "` keeps its one space and `""` gives an empty argument, which
    // .BR then joins into the text.
    arguments.push_back(argument);
  }
  return arguments;
}

// \- is a minus, \& and \c print nothing, \fB and the other fonts change the font only, \(xx is
// a named character, \e a backslash.
std::string unescaped(std::string_view text) {
  // One pass: at each backslash the next character picks the escape, and the loop's own increment
  // steps past what the escape used. A backslash at the very end is kept as it is.
  std::string plain;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '\\' || at + 1 == text.size()) {
      plain += text[at];
      continue;
    }
    const char escape = text[++at];
    if (escape == '-' || escape == ' ') {
      plain += escape == '-' ? '-' : ' ';
    } else if (escape == 'e') {
      plain += '\\';
    } else if (escape == 'f') {
      ++at;  // the font's letter
    } else if (escape == '(') {
      // A named character prints as one '?' and its two letters are skipped, so "a\(cob" becomes
      // "a?b".
      plain += '?';
      at += 2;
    } else if (escape != '&' && escape != 'c') {
      plain += escape;
    }
  }
  return plain;
}

// The section's lines, from its .SH to the next.
std::vector<std::string> sectionLines(std::string_view page, std::string_view section) {
  // A line starting ".SH" switches the state. Its arguments, joined by single spaces, must equal
  // `section` exactly, so .SH OPTIONS and .SH "OPTIONS" both match but "Options" does not. The .SH
  // lines themselves are never returned, and a missing section gives no lines.
  std::vector<std::string> lines;
  bool inside = false;
  for (const std::string& line : linesOf(page)) {
    if (line.rfind(".SH", 0) == 0) {
      std::vector<std::string> title = roffArguments(std::string_view(line).substr(3));
      std::string joined;
      for (const std::string& word : title) joined += (joined.empty() ? "" : " ") + word;
      inside = joined == section;
      continue;
    }
    if (inside) lines.push_back(line);
  }
  return lines;
}

// A function's body: from its "name() {" line to the "}" that closes it, a quoted string that
// goes on to the next line joined into one.
std::vector<std::string> functionBody(std::string_view script, std::string_view function) {
  // The start line must be exactly "name() {", and only an unindented lone "}" ends the body.
  // Lines are glued with a space while the quotes counted so far are odd in number. A remainder
  // still open when the text ends is dropped.
  std::vector<std::string> body;
  bool inside = false;
  std::string pending;
  for (const std::string& line : linesOf(script)) {
    if (!inside) {
      inside = line == std::string(function) + "() {";
      continue;
    }
    if (line == "}") break;
    pending += pending.empty() ? line : " " + line;
    if (std::count(pending.begin(), pending.end(), '"') % 2 == 1) continue;
    body.push_back(pending);
    pending.clear();
  }
  return body;
}

// The attributes of an HTML tag: name="value".
std::map<std::string, std::string> attributesOf(const std::string& tag) {
  // Only lowercase or dashed names with double-quoted values are read; a single-quoted or bare
  // value is not, and a name given twice keeps its last value.
  std::map<std::string, std::string> attributes;
  static const std::regex ATTRIBUTE(R"re(([a-z-]+)="([^"]*)")re");
  for (auto it = std::sregex_iterator(tag.begin(), tag.end(), ATTRIBUTE); it != std::sregex_iterator(); ++it)
    attributes[(*it)[1]] = (*it)[2];
  return attributes;
}

}  // namespace

std::string lowercase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::vector<std::string> wordsOf(std::string_view text) {
  std::vector<std::string> words;
  std::istringstream in{std::string(text)};
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// A line not starting with '.' is text and only has its escapes undone. Otherwise the macro is
// what stands between the dot and the first blank, and roffArguments splits the rest. For example,
// `.BR \-\-charset " " jis | unicode | single` gives --charset, a space, jis, |, unicode, |,
// single, which are joined with nothing into "--charset jis|unicode|single".
std::string roffText(std::string_view line) {
  if (line.empty() || line[0] != '.') return unescaped(line);
  const std::size_t space = line.find_first_of(" \t");
  const std::string macro(line.substr(1, space == std::string_view::npos ? std::string_view::npos : space - 1));
  const std::vector<std::string> arguments =
      roffArguments(space == std::string_view::npos ? std::string_view() : line.substr(space));
  // .BR, .IR and the like alternate two fonts and join their arguments; .B and .I print theirs
  // apart, as words.
  static const std::set<std::string> ALTERNATING = {"BR", "RB", "BI", "IB", "IR", "RI"};
  // Every macro outside the set, .B, .TP and .SH among them, joins its arguments with one space,
  // so `.B \-\-charset jis|unicode|single` gives the same text as the .BR line.
  const std::string separator = ALTERNATING.count(macro) ? "" : " ";
  std::string text;
  for (std::size_t i = 0; i < arguments.size(); ++i) text += (i == 0 ? "" : separator) + arguments[i];
  return unescaped(text);
}

// A tag is the line right after a line that is exactly ".TP" or ".TQ", as roffText renders it; a
// .TP with an argument, such as ".TP 8", is not taken as one.
std::vector<std::string> manTags(std::string_view page, std::string_view section) {
  std::vector<std::string> tags;
  bool tagNext = false;
  for (const std::string& line : sectionLines(page, section)) {
    if (tagNext) tags.push_back(roffText(line));
    tagNext = line == ".TP" || line == ".TQ";
  }
  return tags;
}

// Starts with one empty form, so a synopsis without .br gives one form and a page without a
// SYNOPSIS gives {""}. Each .br opens a new form, and a trailing one leaves an empty last form.
// Lines whose text is empty add nothing; the rest are joined by one space.
std::vector<std::string> manSynopsis(std::string_view page) {
  std::vector<std::string> forms(1);
  for (const std::string& line : sectionLines(page, "SYNOPSIS")) {
    if (line == ".br") {
      forms.emplace_back();
      continue;
    }
    const std::string text = roffText(line);
    if (!text.empty()) forms.back() += (forms.back().empty() ? "" : " ") + text;
  }
  return forms;
}

// A line that is only a case arm of -- options makes those options the current arm. A compgen -W
// line gives its words to that arm; outside any arm, it is the option list when its first word
// starts with '-'. On other lines, quoted lists made only of option names go to `skipped`, and
// ";;" ends the arm.
CompletionWords completionWords(std::string_view script, std::string_view function) {
  CompletionWords words;
  // The whole line must match, with blanks allowed around "|" and before ")". So "--charset)" and
  // "  --charset )" match, but an arm with its commands on the same line does not.
  static const std::regex ARM(R"re(^\s*(--[a-z-]+(\s*\|\s*--[a-z-]+)*)\s*\)\s*$)re");
  static const std::regex OFFERED(R"re(compgen -W "([^"]*)")re");
  static const std::regex QUOTED(R"re("([^"]*)")re");
  std::vector<std::string> arm;
  for (const std::string& line : functionBody(script, function)) {
    std::smatch match;
    if (std::regex_match(line, match, ARM)) {
      arm.clear();
      for (const std::string& option : wordsOf(std::regex_replace(match[1].str(), std::regex(R"(\|)"), " "))) {
        arm.push_back(option);
        // operator[] adds an empty list, so an arm that offers files or nothing still counts as
        // naming the option.
        words.after[option];
      }
      continue;
    }
    if (std::regex_search(line, match, OFFERED)) {
      const std::vector<std::string> offered = wordsOf(match[1].str());
      if (!arm.empty()) {
        for (const std::string& option : arm) words.after[option] = offered;
      } else if (!offered.empty() && offered.front().rfind("-", 0) == 0) {
        for (const std::string& option : offered)
          if (option != "--") words.options.push_back(option);
      }
    } else {
      // Each word must begin with "--" and be longer than it, so `" --baseline --face "` is taken
      // while `"$cur"` or a lone "--" is not.
      for (auto it = std::sregex_iterator(line.begin(), line.end(), QUOTED); it != std::sregex_iterator(); ++it) {
        const std::vector<std::string> listed = wordsOf((*it)[1].str());
        if (listed.empty() || !std::all_of(listed.begin(), listed.end(), [](const std::string& w) {
              return w.size() > 2 && w.rfind("--", 0) == 0;
            }))
          continue;
        words.skipped.insert(words.skipped.end(), listed.begin(), listed.end());
      }
    }
    // Checked after the line is used, so a compgen on the same line as ";;" still belongs to the
    // arm.
    if (line.find(";;") != std::string::npos) arm.clear();
  }
  return words;
}

std::vector<PageField> pageFields(std::string_view html) {
  std::vector<PageField> fields;
  const std::string page(html);
  static const std::regex FIELD(R"re(<(select|input)\b([^>]*)>)re");
  static const std::regex CHOICE(R"re(<option\b([^>]*)>)re");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), FIELD); it != std::sregex_iterator(); ++it) {
    const std::map<std::string, std::string> attributes = attributesOf((*it)[2]);
    const auto id = attributes.find("id");
    if (id == attributes.end()) continue;
    PageField field;
    field.id = id->second;
    if ((*it)[1] == "input") {
      const auto type = attributes.find("type");
      if (type == attributes.end() || type->second != "number") continue;
      field.number = true;
      if (attributes.count("min")) field.min = attributes.at("min");
      if (attributes.count("max")) field.max = attributes.at("max");
    } else {
      // This is the offset just past the select tag's '>'. Its choices are the <option> tags up to
      // the next "</select>", or to the page's end when none follows, since npos minus `from`
      // makes substr take the rest.
      const std::size_t from = static_cast<std::size_t>(it->position() + it->length());
      const std::string choices = page.substr(from, page.find("</select>", from) - from);
      for (auto c = std::sregex_iterator(choices.begin(), choices.end(), CHOICE); c != std::sregex_iterator(); ++c) {
        const std::map<std::string, std::string> choice = attributesOf((*c)[1]);
        if (choice.count("value")) field.values.push_back(choice.at("value"));
      }
    }
    fields.push_back(field);
  }
  return fields;
}

// Finds the first line equal to `heading`, then reads up to a blank line or the end; a heading not
// found gives no entries. With column 25, "  --face N" padded to column 25 and then "Face index"
// gives {"--face N", "Face index"}. A next line of 25 spaces and text is added to that help after
// a "\n".
std::vector<HelpEntry> helpEntries(std::string_view help, std::string_view heading, std::size_t column) {
  std::vector<HelpEntry> entries;
  const std::vector<std::string> lines = linesOf(help);
  auto line = std::find(lines.begin(), lines.end(), heading);
  if (line == lines.end()) return entries;
  const std::string indent(column, ' ');
  for (++line; line != lines.end() && !line->empty(); ++line) {
    if (line->rfind(indent, 0) == 0 && line->size() > column && (*line)[column] != ' ' && !entries.empty()) {
      HelpEntry& entry = entries.back();
      if (!entry.help.empty()) entry.help += '\n';
      entry.help.append(*line, column);
      continue;
    }
    // "  LABEL" and spaces up to the column, then the help; or "  LABEL" alone.
    const bool padded = line->size() > column && (*line)[column - 1] == ' ' && (*line)[column] != ' ';
    std::string label = line->substr(std::min<std::size_t>(2, line->size()), padded ? column - 2 : std::string::npos);
    // find_last_not_of gives npos on an all-blank label, and npos + 1 wraps to 0, which erases the
    // whole label and leaves it empty.
    label.erase(label.find_last_not_of(' ') + 1);
    // Three kinds of line are kept whole as the label with empty help, so a comparison shows them:
    // a line not starting with two blanks, an indented line at index 2 that is no continuation,
    // and a line with an empty label.
    if (line->rfind("  ", 0) != 0 || (*line)[2] == ' ' || label.empty()) {
      entries.push_back({*line, ""});
      continue;
    }
    entries.push_back({label, padded ? line->substr(column) : ""});
  }
  return entries;
}
