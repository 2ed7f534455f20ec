// kestrow-dump, start to end: arguments, reading and checking the file, then what was asked.
#include "dump/dump_run.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "base/file_io.h"
#include "base/hex.h"
#include "dump/c_array.h"
#include "dump/c_codes.h"
#include "dump/dump_command_line.h"
#include "dump/dump_options.h"
#include "dump/font_pair.h"
#include "dump/glyph_pictures.h"
#include "dump/text_preview.h"
#include "fontx/fontx_reader.h"

namespace {

// Between the usage lines and the options' lines, which the option table gives.
constexpr std::string_view EXAMPLES =
    "\n"
    "Examples:\n"
    "  kestrow-dump sample.fnt                   check a file: header, code blocks, notes\n"
    "  kestrow-dump --pair HALF.FNT FULL.FNT     check that two files make a pair\n"
    "  kestrow-dump --text '日本語 OK' HALF.FNT FULL.FNT\n"
    "                                            draw a text with the pair, as a device does\n"
    "\n"
    "Options:\n";

// The usage, examples and options: printed for --help and for wrong arguments alike.
std::string usage() { return dumpUsageLines() + std::string(EXAMPLES) + dumpOptionsHelp(); }

// Where most display libraries stop, and what an ESP32's SPIFFS holds comfortably.
constexpr int LARGEST_COMMON_CELL = 32;
constexpr std::size_t LARGE_FILE = std::size_t{1} << 20;

// Glyphs with ink in the bits of their rows' last byte that lie past the cell's width.
std::size_t glyphsWithInkedPadding(const FontxContents& font) {
  if (font.cell.width % 8 == 0) return 0;
  const auto padding = static_cast<std::uint8_t>(0xFF >> (font.cell.width % 8));
  const auto rowSize = static_cast<std::size_t>(rowBytes(font.cell));
  std::size_t count = 0;
  for (std::size_t g = 0; g < font.glyphCount; ++g) {
    const std::uint8_t* glyph = font.glyph(g);
    for (std::size_t row = 0; row < static_cast<std::size_t>(font.cell.height); ++row)
      if (glyph[row * rowSize + rowSize - 1] & padding) {
        ++count;
        break;
      }
  }
  return count;
}

std::string blockText(const BlockTable& blocks, std::size_t b) {
  return "block " + std::to_string(b + 1) + " (" + lowerHex4(blocks[b].start) + "-" + lowerHex4(blocks[b].end) + ")";
}

// The first block that shares a code with one before it, and that one.
std::string overlapNote(const BlockTable& blocks) {
  for (std::size_t later = 1; later < blocks.size(); ++later)
    for (std::size_t first = 0; first < later; ++first)
      if (blocks[first].start <= blocks[later].end && blocks[later].start <= blocks[first].end)
        return "note: " + blockText(blocks, first) + " and " + blockText(blocks, later) + " both hold " +
               lowerHex4(std::max(blocks[first].start, blocks[later].start)) +
               ": a device takes the glyph from the first block that holds a code, so the later block's glyph " +
               "is never shown\n";
  return "";
}

// The first block that starts below the one before it.
std::string orderNote(const BlockTable& blocks) {
  for (std::size_t b = 1; b < blocks.size(); ++b)
    if (blocks[b].start < blocks[b - 1].start)
      return "note: " + blockText(blocks, b) + " starts below " + blockText(blocks, b - 1) +
             ": the blocks are out of code order, and a library that searches them by halves misses codes\n";
  return "";
}

}  // namespace

std::string deviceNotes(const FontxContents& font) {
  std::string notes;
  if (font.cell.width > LARGEST_COMMON_CELL || font.cell.height > LARGEST_COMMON_CELL)
    notes += "note: the cell is " + std::to_string(font.cell.width) + "x" + std::to_string(font.cell.height) +
             ", above " + std::to_string(LARGEST_COMMON_CELL) + "x" + std::to_string(LARGEST_COMMON_CELL) +
             ", where most display libraries stop\n";
  if (font.bytes.size() > LARGE_FILE)
    notes += "note: the file is " + std::to_string(font.bytes.size()) +
             " bytes, above 1 MiB: large for an ESP32's SPIFFS\n";
  if (const std::size_t inked = glyphsWithInkedPadding(font); inked > 0)
    notes += "note: " + std::to_string(inked) + " glyphs have bits set past the cell's width, in the padding of " +
             "their rows\n";
  notes += overlapNote(font.blocks);
  notes += orderNote(font.blocks);
  return notes;
}

namespace {

std::string describe(const FontxContents& font, const std::string& path, DeviceCoding coding) {
  std::string text = "file: " + path + "\nmagic: FONTX2\nfont name: " + font.fontName + "\n";
  text += "cell: " + std::to_string(font.cell.width) + "x" + std::to_string(font.cell.height) +
          " pixels, " + std::to_string(rowBytes(font.cell)) + " bytes a row\n";
  if (font.codeKind == FontxCodeKind::SingleByte) {
    text += "code kind: 0 (single-byte, codes 00 to ff)\n";
  } else {
    text += "code kind: 1 (double-byte, with a block table)\nblocks: " + std::to_string(font.blocks.size()) + "\n";
    for (std::size_t b = 0; b < font.blocks.size(); ++b) {
      const CodeBlock& block = font.blocks[b];
      text += "  " + std::to_string(b + 1) + ": " + lowerHex4(block.start) + "-" + lowerHex4(block.end) + " (" +
              std::to_string(block.end - block.start + 1) + " codes)\n";
    }
  }
  text += "glyphs: " + std::to_string(font.glyphCount) + " of " + std::to_string(font.glyphSize) + " bytes\n";
  // The file does not record its coding: only what the command line says.
  if (coding == DeviceCoding::Unicode) text += "codes: Unicode code points, as --codes unicode says\n";
  return text + deviceNotes(font);
}

// Reads and checks a file, printing what is wrong with it; false then.
bool readChecked(const std::string& path, FontxContents& font, MessageSink& out) {
  if (const Status read = readFontxFile(path, font); !read.isOk()) {
    out.print(read.message() + "\n");
    return false;
  }
  return true;
}

// A display library loads a single-byte and a double-byte file of the same height together.
int checkPair(const std::string& halfPath, const std::string& fullPath, MessageSink& out) {
  NamedFont half{halfPath, {}}, full{fullPath, {}};
  const bool halfRead = readChecked(halfPath, half.font, out);
  if (!readChecked(fullPath, full.font, out) || !halfRead) return DUMP_CHECK_FAILED;
  for (const auto& [role, file] : {std::pair{"half-width: ", &half}, std::pair{"full-width: ", &full}})
    out.print(role + file->path + ": " + codeKindName(file->font.codeKind) + ", " +
              std::to_string(file->font.cell.width) + "x" + std::to_string(file->font.cell.height) + " pixels, " +
              std::to_string(file->font.glyphCount) + " glyphs\n");
  if (const std::string problems = pairProblems(half, full); !problems.empty()) {
    out.print(problems);
    return DUMP_CHECK_FAILED;
  }
  out.print("a pair: single-byte and double-byte, both " + std::to_string(full.font.cell.height) + " pixels high\n");
  return DUMP_OK;
}

// Reads one file or a pair given in either order and checks that the pair is one: the
// single-byte file to `half` and the double-byte file to `full` (one of them null for one file).
// `files` holds what they point to. False, after saying why, when a file or the pair is at fault.
bool readFiles(const std::vector<std::string>& paths, std::vector<NamedFont>& files, const FontxContents*& half,
               const FontxContents*& full, MessageSink& out) {
  files.assign(paths.size(), NamedFont{});
  for (std::size_t i = 0; i < paths.size(); ++i) {
    files[i].path = paths[i];
    if (!readChecked(paths[i], files[i].font, out)) return false;
  }
  half = full = nullptr;
  if (files.size() == 1) {
    (files[0].font.codeKind == FontxCodeKind::SingleByte ? half : full) = &files[0].font;
    return true;
  }
  const SortedPair pair = sortPair(files[0], files[1]);
  std::string problems = pair.problem;
  if (problems.empty()) problems = pairProblems(*pair.half, *pair.full);
  if (!problems.empty()) {
    out.print(problems);
    return false;
  }
  half = &pair.half->font;
  full = &pair.full->font;
  return true;
}

// Draws the text with one file or a pair, as text on `out` or into the PNG at `pngPath`.
int drawText(const std::string& text, const std::vector<std::string>& paths, const std::string& pngPath,
             DeviceCoding coding, MessageSink& out) {
  std::vector<NamedFont> files;
  const FontxContents* half = nullptr;
  const FontxContents* full = nullptr;
  if (!readFiles(paths, files, half, full, out)) return DUMP_CHECK_FAILED;
  TextPreview preview;
  if (const Status drawn = previewText(text, half, full, preview, coding); !drawn.isOk()) {
    out.print(drawn.message() + "\n");
    return DUMP_CHECK_FAILED;
  }
  if (pngPath.empty()) {
    out.print(pictureAsText(preview.picture));
  } else if (preview.picture.width == 0) {
    out.print("cannot write " + pngPath + ": the text has nothing to draw\n");
    return DUMP_CHECK_FAILED;
  } else if (const Status written = writePng(preview.picture, pngPath); !written.isOk()) {
    out.print(written.message() + "\n");
    return DUMP_CHECK_FAILED;
  } else {
    out.print("text preview: " + pngPath + "\n");
  }
  if (preview.missing == 0) return DUMP_OK;
  out.print("no glyph for " + std::to_string(preview.missing) + " characters, the first " +
            codePointName(preview.missingCharacters.front()) + ": drawn as empty boxes\n");
  return DUMP_CHECK_FAILED;
}

// The header for firmware that draws the text at `textPath` with the files; the characters the
// files lack are named in it and counted on `out`, and the header is written all the same.
int printCCodes(const DumpCommandLine& line, MessageSink& data, MessageSink& out) {
  std::vector<NamedFont> files;
  const FontxContents* half = nullptr;
  const FontxContents* full = nullptr;
  if (!readFiles(line.paths, files, half, full, out)) return DUMP_CHECK_FAILED;
  TextCodes codes;
  if (const Status read = readTextCodes(line.textPath, line.coding, half, full, codes); !read.isOk()) {
    out.print(read.message() + "\n");
    return DUMP_CHECK_FAILED;
  }
  printCCodesHeader(line.name, codes, line.coding, data);
  if (!codes.missing.empty())
    out.print("no glyph for " + std::to_string(codes.missing.size()) + " characters of " + codes.path + ", the first " +
              codePointName(codes.missing.front()) + "\n");
  return DUMP_OK;
}

int printCArray(const std::string& name, const std::string& path, MessageSink& data, MessageSink& out) {
  FontxContents font;
  if (!readChecked(path, font, out)) return DUMP_CHECK_FAILED;
  printCArrayHeader(name, font, path, data);
  return DUMP_OK;
}

// A PNG written over the font it draws would destroy the font.
std::string pngOverAFont(const DumpCommandLine& line) {
  if (line.pngPath.empty()) return "";
  for (const std::string& path : line.paths)
    if (sameFile(line.pngPath, path)) return "--png " + line.pngPath + ": that is the font being drawn";
  return "";
}

}  // namespace

bool writesDataToStandardOutput(const DumpCommandLine& line) {
  if (line.action == DumpCommandLine::Action::CArray || line.action == DumpCommandLine::Action::CCodes ||
      line.cArrayAsked)
    return true;
  if (line.pngPath.empty()) return false;
  return line.pngPath == "/dev/stdout" || namesOpenFile(line.pngPath, STDOUT_FILENO);
}

int runDump(DumpCommandLine line, MessageSink& data, MessageSink& out) {
  if (std::string problem = pngOverAFont(line); !problem.empty()) {
    line.action = DumpCommandLine::Action::Usage;
    line.problem = std::move(problem);
  }
  switch (line.action) {
    case DumpCommandLine::Action::Help:
      out.print(usage());
      return DUMP_OK;
    case DumpCommandLine::Action::Version:
      out.print("kestrow-dump " KESTROW_VERSION "\n");
      return DUMP_OK;
    case DumpCommandLine::Action::Usage:
      if (!line.problem.empty()) out.print("kestrow-dump: " + line.problem + "\n");
      out.print(usage());
      return DUMP_USAGE;
    case DumpCommandLine::Action::Pair:
      return checkPair(line.paths[0], line.paths[1], out);
    case DumpCommandLine::Action::CArray:
      return printCArray(line.name, line.paths[0], data, out);
    case DumpCommandLine::Action::Text:
      return drawText(line.text, line.paths, line.pngPath, line.coding, out);
    case DumpCommandLine::Action::CCodes:
      return printCCodes(line, data, out);
    case DumpCommandLine::Action::ContactSheet:
    case DumpCommandLine::Action::Describe:
      break;
  }
  const std::string& path = line.paths[0];
  FontxContents font;
  if (!readChecked(path, font, out)) return DUMP_CHECK_FAILED;
  out.print(describe(font, path, line.coding));
  if (line.action == DumpCommandLine::Action::ContactSheet) {
    if (const Status sheet = writeContactSheet(font, line.pngPath); !sheet.isOk()) {
      out.print(sheet.message() + "\n");
      return DUMP_CHECK_FAILED;
    }
    out.print("contact sheet: " + line.pngPath + "\n");
    return DUMP_OK;
  }
  int status = DUMP_OK;
  for (std::int32_t code : line.codes) {
    const std::uint8_t* bitmap = glyphBitmap(font, code);
    std::string text(1, '\n');
    text += lowerHex(code);
    if (bitmap == nullptr) {
      out.print(text + ": not in the font\n");
      status = DUMP_CHECK_FAILED;
      continue;
    }
    out.print(text + ":\n" + drawGlyph(bitmap, font.cell));
  }
  return status;
}
