// Writing a FONTX2 file as C source.
#include "dump/c_array.h"

#include <algorithm>
#include <cstdio>

namespace {

// Keywords of C (C11 and C23) and C++ (C++20, with the alternative spellings of operators), but
// those that begin with _, which are reserved anyway.
constexpr std::string_view KEYWORDS[] = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch",
    "char", "char8_t", "char16_t", "char32_t", "class", "co_await", "co_return", "co_yield", "compl", "concept",
    "const", "const_cast", "consteval", "constexpr", "constinit", "continue", "decltype", "default", "delete",
    "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float", "for",
    "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq",
    "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register", "reinterpret_cast",
    "requires", "restrict", "return", "short", "signed", "sizeof", "static", "static_assert", "static_cast",
    "struct", "switch", "template", "this", "thread_local", "throw", "true", "try", "typedef", "typeid",
    "typename", "typeof", "typeof_unqual", "union", "unsigned", "using", "virtual", "void", "volatile",
    "wchar_t", "while", "xor", "xor_eq"};

// Macros that GCC and Clang predefine in their GNU modes without an underscore (the last ones
// on other machines), and the program's own function.
constexpr std::string_view TAKEN[] = {"unix", "linux", "i386", "sun", "sparc", "mips", "vax", "m68k", "main"};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool beginsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

template <std::size_t N>
bool isOneOf(std::string_view name, const std::string_view (&list)[N]) {
  return std::find(std::begin(list), std::end(list), name) != std::end(list);
}

// What <stdint.h> defines, and what C reserves for it to define later: typedefs int..._t and
// uint..._t; macros INT... and UINT... ending in _MAX, _MIN, _C or _WIDTH; the limits of
// ptrdiff_t, sig_atomic_t, size_t, wchar_t and wint_t.
bool isStdintName(std::string_view name) {
  if ((beginsWith(name, "int") || beginsWith(name, "uint")) && endsWith(name, "_t")) return true;
  if (beginsWith(name, "INT") || beginsWith(name, "UINT"))
    for (std::string_view end : {"_MAX", "_MIN", "_C", "_WIDTH"})
      if (endsWith(name, end)) return true;
  for (std::string_view type : {"PTRDIFF_", "SIG_ATOMIC_", "SIZE_", "WCHAR_", "WINT_"})
    if (beginsWith(name, type))
      for (std::string_view end : {"MAX", "MIN", "WIDTH"})
        if (name.substr(type.size()) == end) return true;
  return false;
}

std::string lowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

std::string upper(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}

}  // namespace

// The path in the opening comment, so that it cannot end the comment early or draw a warning:
// "*/" and "/*" are broken with a backslash, "??" too (a trigraph in C99), and control
// characters are written as \xNN.
std::string commentSafe(std::string_view path) {
  std::string text;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    const char next = i + 1 < path.size() ? path[i + 1] : '\0';
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(c));
      text += escaped;
      continue;
    }
    text += c;
    if ((c == '*' && next == '/') || (c == '/' && next == '*') || (c == '?' && next == '?')) text += '\\';
  }
  return text;
}

std::string cNameProblem(std::string_view option, std::string_view name, std::string_view joined,
                         std::string_view firstMacro) {
  const std::string start = std::string(option) + " " + std::string(name) + ": ";
  if (name.empty() || !isLetter(name[0]) ||
      !std::all_of(name.begin(), name.end(), [](char c) { return isLetter(c) || isDigit(c); }))
    return start + "a name is a letter, then letters, digits and _";
  if (name[0] == '_' || name.find("__") != std::string_view::npos)
    return start + "a name that begins with _ or holds __ is reserved for the compiler";
  if (name.back() == '_')
    return start + "the header would define " + std::string(joined) + ", and a name that holds __ is reserved for " +
           "the compiler";
  if (isOneOf(name, KEYWORDS)) return start + "it is a keyword of C or C++";
  if (isOneOf(name, TAKEN)) return start + "the compiler or the program already uses it";
  if (isStdintName(name)) return start + "<stdint.h>, which the header includes, defines or reserves it";
  if (upper(name) == name)
    for (std::string_view macro : {"_SIZE", "_FONTX2_H", "_NO_CODE", "_CODES_H"})
      if (endsWith(name, macro)) return start + "the header of another name would define it as a macro";
  // The macros are the name in capitals: two spellings of one name would define the same ones,
  // and a program could not include both headers.
  const std::string lower = lowerCase(name);
  if (lower != name)
    return start + "write the name in small letters (" + lower + "): its macros are the name in capitals (" +
           std::string(firstMacro) + "), the same for every spelling of it";
  return "";
}

std::string cArrayNameProblem(std::string_view name) {
  return cNameProblem("--c-array", name, upper(name) + "_SIZE", upper(name) + "_SIZE");
}

std::string upperCase(std::string_view text) { return upper(text); }

void printCArrayHeader(const std::string& name, const FontxContents& font, const std::string& path, MessageSink& out) {
  const std::string guard = upper(name) + "_FONTX2_H";
  const std::string size = std::to_string(font.bytes.size());
  std::string kind = font.codeKind == FontxCodeKind::SingleByte
                         ? "code kind 0 (single-byte), 256 glyphs"
                         : "code kind 1 (double-byte), " + std::to_string(font.glyphCount) + " glyphs in " +
                               std::to_string(font.blocks.size()) + " blocks";
  std::string text = "/* " + commentSafe(path) + " as a FONTX2 font: " + std::to_string(font.cell.width) + "x" +
                     std::to_string(font.cell.height) + " pixels, " + kind + ", " + size + " bytes.\n" +
                     "   Written by kestrow-dump --c-array. */\n";
  text += "#ifndef " + guard + "\n#define " + guard + "\n\n#include <stdint.h>\n\n";
  text += "#define " + upper(name) + "_SIZE " + size + "\n\n";
  text += "static const uint8_t " + name + "[" + size + "] = {\n";
  // "0x%02x," a byte, 16 to a line: written digit by digit, as a font runs to megabytes, and
  // printed a piece at a time, as its text is some six times as large.
  constexpr char DIGITS[] = "0123456789abcdef";
  constexpr std::size_t PIECE = 1 << 20;
  text.reserve(text.size() + std::min(font.bytes.size() * 6 + (font.bytes.size() / 16 + 1) * 4, PIECE + 128) + 16);
  for (std::size_t i = 0; i < font.bytes.size(); ++i) {
    text += i % 16 == 0 ? "    0x" : " 0x";
    text += DIGITS[font.bytes[i] >> 4];
    text += DIGITS[font.bytes[i] & 0xF];
    text += ',';
    if (i % 16 == 15 || i + 1 == font.bytes.size()) {
      text += '\n';
      if (text.size() >= PIECE) {
        out.print(text);
        text.clear();
      }
    }
  }
  text += "};\n\n#endif\n";
  out.print(text);
}
