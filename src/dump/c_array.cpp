// Writing a FONTX2 file as C source.
#include "dump/c_array.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::string_view C_KEYWORDS[] = {
    "auto",     "break",   "case",     "char",   "const",    "continue", "default",  "do",
    "double",   "else",    "enum",     "extern", "float",    "for",      "goto",     "if",
    "inline",   "int",     "long",     "register", "restrict", "return", "short",    "signed",
    "sizeof",   "static",  "struct",   "switch", "typedef",  "union",    "unsigned", "void",
    "volatile", "while",   "_Bool",    "_Complex", "_Imaginary", "bool", "true",     "false"};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

bool isCIdentifier(std::string_view name) {
  if (name.empty() || !isLetter(name[0])) return false;
  if (!std::all_of(name.begin(), name.end(), [](char c) { return isLetter(c) || (c >= '0' && c <= '9'); })) return false;
  return std::find(std::begin(C_KEYWORDS), std::end(C_KEYWORDS), name) == std::end(C_KEYWORDS);
}

std::string cArrayHeader(const std::string& name, const FontxContents& font, const std::string& path) {
  const std::string guard = upper(name) + "_FONTX2_H";
  const std::string size = std::to_string(font.bytes.size());
  std::string kind = font.codeKind == FontxCodeKind::SingleByte
                         ? "code kind 0 (single-byte), 256 glyphs"
                         : "code kind 1 (double-byte), " + std::to_string(font.glyphCount) + " glyphs in " +
                               std::to_string(font.blocks.size()) + " blocks";
  std::string text = "/* " + path + " as a FONTX2 font: " + std::to_string(font.cell.width) + "x" +
                     std::to_string(font.cell.height) + " pixels, " + kind + ", " + size + " bytes.\n" +
                     "   Written by kestrow-dump --c-array. */\n";
  text += "#ifndef " + guard + "\n#define " + guard + "\n\n#include <stdint.h>\n\n";
  text += "#define " + upper(name) + "_SIZE " + size + "\n\n";
  text += "static const uint8_t " + name + "[" + size + "] = {\n";
  char hex[8];
  for (std::size_t i = 0; i < font.bytes.size(); ++i) {
    std::snprintf(hex, sizeof hex, "0x%02x,", font.bytes[i]);
    text += (i % 16 == 0 ? "    " : " ") + std::string(hex);
    if (i % 16 == 15 || i + 1 == font.bytes.size()) text += '\n';
  }
  text += "};\n\n#endif\n";
  return text;
}
