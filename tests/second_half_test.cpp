// A large BDF file read in two parts at once, against the same font read whole from memory, where
// no second reader starts: the outcome, every field of the font, every code and bitmap and the
// events must be the same, whether the second part's glyphs were taken or dropped. Each case is
// a small edit of a generated font of more than 8 MiB: a full JIS X 0208 grid of 64 x 64 glyphs
// with random rows, its faults placed in the second half, in the first, or where the halves meet.
#include "job/second_half.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "job/exit_status.h"
#include "job/font_input.h"
#include "bdf/bdf_reader.h"
#include "bdf/line_source.h"
#include "input/font_format.h"
#include "test_support.h"

namespace {

const std::string KESTROW = KESTROW_PATH;

// The font as parts to edit: the header up to the first glyph, each glyph's lines, the end.
struct LargeFont {
  std::string header;
  std::vector<std::string> glyphs;
  std::string end = "ENDFONT\n";

  std::size_t size() const {
    std::size_t size = header.size() + end.size();
    for (const std::string& glyph : glyphs) size += glyph.size();
    return size;
  }
  std::string text() const {
    std::string text;
    text.reserve(size());
    text += header;
    for (const std::string& glyph : glyphs) text += glyph;
    return text + end;
  }
  // Where glyph `index` begins in the file.
  std::size_t offsetOf(std::size_t index) const {
    std::size_t at = header.size();
    for (std::size_t i = 0; i < index; ++i) at += glyphs[i].size();
    return at;
  }
  // The first glyph that begins past `offset`, by default the middle of the file: the glyph whose
  // STARTCHAR line begins the second half.
  std::size_t seam(std::optional<std::size_t> offset = std::nullopt) const {
    const std::size_t middle = offset.value_or(size() / 2);
    std::size_t at = header.size();
    for (std::size_t i = 0; i < glyphs.size(); at += glyphs[i++].size())
      if (at > middle) return i;
    return glyphs.size();
  }
  // Comment lines before the end make the file `bytes` long.
  void padTo(std::size_t bytes) {
    if (bytes < size() + 8) {
      ADD_FAILURE() << "cannot pad " << size() << " bytes to " << bytes;
      return;
    }
    std::string pad;
    for (std::size_t left = bytes - size(); left > 0;) {
      const std::size_t line = left < 200 ? left : 100;  // the last line takes what is left, 8 or more
      pad += "COMMENT" + std::string(line - 8, 'x') + "\n";
      left -= line;
    }
    end = pad + end;
  }
};

const LargeFont& cleanFont() {
  static const LargeFont font = [] {
    LargeFont made;
    made.header =
        "STARTFONT 2.1\nFONT -test-grid-medium-r-normal--64-640-75-75-C-640-jisx0208.1983-0\nSIZE 64 75 75\n"
        "FONTBOUNDINGBOX 64 64 0 -8\nSTARTPROPERTIES 2\nCHARSET_REGISTRY \"JISX0208.1983\"\n"
        "CHARSET_ENCODING \"0\"\nENDPROPERTIES\nCHARS 8836\n";
    std::mt19937 bits(20261213);
    static const char HEX[] = "0123456789ABCDEF";
    for (int row = 0x21; row <= 0x7E; ++row) {
      for (int cell = 0x21; cell <= 0x7E; ++cell) {
        const std::string value = std::to_string(row << 8 | cell);
        std::string glyph = "STARTCHAR j" + value + "\nENCODING " + value +
                            "\nSWIDTH 1000 0\nDWIDTH 64 0\nBBX 64 64 0 -8\nBITMAP\n";
        for (int y = 0; y < 64; ++y) {
          for (int k = 0; k < 8; ++k) {
            const unsigned byte = bits() & 0xFF;
            glyph += HEX[byte >> 4];
            glyph += HEX[byte & 15];
          }
          glyph += '\n';
        }
        made.glyphs.push_back(glyph + "ENDCHAR\n");
      }
    }
    return made;
  }();
  return font;
}

// The glyph's ENCODING line given another value.
void setEncoding(std::string& glyph, const std::string& value) {
  const std::size_t start = glyph.find("ENCODING ") + 9;
  glyph.replace(start, glyph.find('\n', start) - start, value);
}
std::string encodingOf(const std::string& glyph) {
  const std::size_t start = glyph.find("ENCODING ") + 9;
  return glyph.substr(start, glyph.find('\n', start) - start);
}
// Edits that keep each glyph's length keep the seam where it is.
void boxOfItsOwn(std::string& glyph) { glyph = replaced(glyph, "BBX 64 64 0 -8", "BBX 64 60 0 -8"); }
void withoutEndchar(std::string& glyph) { glyph = replaced(glyph, "ENDCHAR\n", "COMMENT\n"); }
// Left out: a value of the same length (the values past the middle have five digits) that is no
// JIS X 0208 cell.
void leftOutWithoutEndchar(std::string& glyph) {
  setEncoding(glyph, "10000");
  withoutEndchar(glyph);
}
void reversed(LargeFont& font, std::size_t from, std::size_t to) {
  std::reverse(font.glyphs.begin() + static_cast<long>(from), font.glyphs.begin() + static_cast<long>(to));
}

// Far inside each half.
constexpr std::size_t FIRST_HALF = 1500;
constexpr std::size_t SECOND_HALF = 7000;

struct Case {
  const char* name;
  std::function<void(LargeFont&)> edit;
  // Whether the second half's glyphs are taken; none: either way, as long as the font is the same.
  std::optional<bool> joins;
  // What the font read whole gives, so that the edit is known to do what it says: a part of the
  // refusal ("" when the font is written), and the glyphs told of as not drawn in the cell.
  std::string refusal;
  std::size_t boxErrors = 0;
  bool large = true;  // a file of 8 MiB or more, for which a second reader starts
  // The file holds a line before the font, one glyph long, and the descriptor is past it when
  // the reading begins (as standard input is after a shell has read a line of it).
  bool afterALine = false;
  // The header (the lines before the first STARTCHAR) gives the cell and begins no glyph, so a
  // second reader given it starts where the first's reader stands, and the STARTCHAR line past
  // the middle ends within the bytes looked at there: else none starts.
  bool startsASecond = true;
};

class RecordedEvents : public ConversionEvents {
 public:
  void cellTaken(const FontBox& cell) override {
    cells.push_back(std::to_string(cell.width) + "x" + std::to_string(cell.height) + " " + std::to_string(cell.xOffset) +
                    " " + std::to_string(cell.yOffset));
  }
  void glyphKept(std::int32_t code) override { kept.push_back(code); }
  void glyphBoxDiffers(std::int32_t code) override { boxDiffers.push_back(code); }
  void inputRead(std::uint64_t bytes, std::uint64_t) override { reads.push_back(bytes); }

  // Whether the reading passed over more than a block of reads at once: the second half's glyphs
  // were taken and their lines not read again.
  bool passedOver() const {
    for (std::size_t i = 1; i < reads.size(); ++i)
      if (reads[i] - reads[i - 1] > (std::uint64_t{1} << 20)) return true;
    return false;
  }

  std::vector<std::uint64_t> reads;
  std::vector<std::string> cells;
  std::vector<std::int32_t> kept;
  std::vector<std::int32_t> boxDiffers;
};

struct Reading {
  InputOutcome outcome;
  RecordedEvents events;
};

Reading readFromFile(const std::string& path, std::size_t offset) {
  Reading reading;
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0 || ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
    reading.outcome.message = "cannot open " + path;
    return reading;
  }
  reading.outcome = readInputFont(fd, "large.bdf", Settings{}, nullptr, reading.events);
  ::close(fd);
  return reading;
}

Reading readFromMemory(const std::string& text) {
  Reading reading;
  reading.outcome = readInputFont(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                                  "large.bdf", Settings{}, nullptr, reading.events);
  return reading;
}

// The second half used as the converter uses it, to tell whether it started and was joined.
struct Split {
  bool started = false;
  bool joined = false;
};
Split splitDirectly(const std::string& path, std::size_t offset) {
  Split split;
  const int fd = ::open(path.c_str(), O_RDONLY);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0 || ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0) return split;
  char first[FORMAT_MAGIC_SIZE];
  const ssize_t got = ::read(fd, first, sizeof first);
  const ConversionOptions options = conversionOptionsOf(Settings{}, nullptr, FontKind::BdfBitmap);
  ConversionEvents silent;
  Conversion conversion(options, silent);
  LineSource lines(fd, path, std::string_view(first, got > 0 ? static_cast<std::size_t>(got) : 0));
  {
    SecondHalf half(fd, path, static_cast<std::uint64_t>(info.st_size), conversion);
    half.joinAt(lines);
    readBdfFont(lines, conversion);
    split = {half.started(), half.joined()};
  }
  ::close(fd);
  return split;
}

template <typename T>
std::string opt(const std::optional<T>& value) {
  if (!value) return "none";
  std::ostringstream text;
  text << *value;
  return text.str();
}

// Every field of the outcome and its font but the glyphs themselves, one a line.
std::string describe(const InputOutcome& outcome) {
  const ConvertedFont& font = outcome.font;
  std::ostringstream text;
  const auto box = [](const FontBox& b) {
    return std::to_string(b.width) + " " + std::to_string(b.height) + " " + std::to_string(b.xOffset) + " " +
           std::to_string(b.yOffset);
  };
  text << "kind " << static_cast<int>(outcome.kind) << "\nmessage " << outcome.message << "\nafter reading "
       << outcome.afterReading << "\nmisused option "
       << (outcome.misusedOption ? static_cast<int>(*outcome.misusedOption) : -1) << "\noutline " << outcome.outline
       << "\nstrikes " << outcome.strikes.size() << "\nbytes after gzip " << outcome.bytesAfterGzip << "\nhas cell "
       << font.hasCell << "\ncell " << box(font.cell) << "\ncharset " << static_cast<int>(font.charset)
       << "\nlayout by code " << font.layoutByCode << "\ncoding " << static_cast<int>(font.coding) << "\nglyphs "
       << font.glyphs.size() << "\nstoring " << font.glyphs.storing() << "\nglyph size " << font.glyphs.glyphSize()
       << "\naliases " << font.aliases.size() << "\nunfinished glyph " << opt(font.unfinishedGlyphCode)
       << "\ninput order blocks " << font.inputOrderBlockCount << "\ncut short " << font.cutShort
       << "\ndeclared glyphs " << opt(font.declaredGlyphCount) << "\nglyphs in input " << font.glyphsInInput
       << "\nskipped no code " << font.skippedNoCode << " first " << font.firstSkippedValue
       << "\nabove sixteen bits " << font.aboveSixteenBits << " first " << font.firstAboveSixteenBits
       << "\nupper half left out " << font.upperHalfLeftOut << " first " << font.firstUpperHalfValue
       << "\nskipped repeated " << font.skippedRepeated << " first " << font.firstRepeatedValue << "\nclipped "
       << font.clippedGlyphs << " first " << font.firstClippedValue << "\nfrom outline " << font.fromOutline
       << "\nstrike size " << opt(font.strikeSize) << "\ndrawn from outlines " << font.drawnFromOutlines
       << "\nnot in strike " << font.leftOutNotInStrike << " first " << font.firstNotInStrike << "\nnot selected "
       << font.notSelected << "\ncode set for single byte " << font.codeSetForSingleByte
       << "\nunconverted registry " << opt(font.unconvertedRegistry);
  const FontLayout layout = layoutOf(font);
  text << "\nblocks " << blockCountOf(font, layout) << "\nfits " << checkFontFits(font, layout).message();
  return text.str();
}

// Where two sequences first differ, or "" when they are the same.
template <typename T>
std::string firstDifference(const std::vector<T>& split, const std::vector<T>& whole) {
  if (split == whole) return "";
  std::size_t i = 0;
  while (i < split.size() && i < whole.size() && split[i] == whole[i]) ++i;
  std::ostringstream text;
  text << "sizes " << split.size() << " and " << whole.size() << ", first difference at " << i;
  return text.str();
}

std::vector<std::int32_t> codesOf(const GlyphList& glyphs) { return {glyphs.codes().begin(), glyphs.codes().end()}; }

std::string bitmapDifferences(const GlyphList& split, const GlyphList& whole) {
  if (!split.storing() || !whole.storing() || split.size() != whole.size()) return "";  // describe() tells them apart
  std::size_t differ = 0, first = 0;
  for (std::size_t i = 0; i < split.size(); ++i) {
    const std::span<const std::uint8_t> a = split.bitmap(i), b = whole.bitmap(i);
    if (!std::equal(a.begin(), a.end(), b.begin(), b.end()) && differ++ == 0) first = i;
  }
  return differ == 0 ? "" : std::to_string(differ) + " bitmaps differ, the first glyph " + std::to_string(first);
}

void checkCase(const Case& c) {
  SCOPED_TRACE(c.name);
  LargeFont font = cleanFont();
  if (c.edit) c.edit(font);
  const std::string text = font.text();
  ASSERT_EQ(text.size() >= (std::size_t{8} << 20), c.large);
  std::string before;
  if (c.afterALine) {
    const std::size_t length = font.glyphs[font.seam()].size();
    before = "COMMENT " + std::string(length - 9, 'x') + "\n";
  }
  TempDir dir;
  const std::string path = dir.file("large.bdf");
  writeFileBytes(path, before + text);

  const Reading whole = readFromMemory(text);
  const Reading split = readFromFile(path, before.size());
  const ConvertedFont& wholeFont = whole.outcome.font;
  // The edit did what the case says.
  const std::string fits = checkFontFits(wholeFont, layoutOf(wholeFont)).message();
  EXPECT_TRUE(c.refusal.empty() ? fits.empty() : fits.find(c.refusal) != std::string::npos) << fits;
  EXPECT_EQ(whole.events.boxDiffers.size(), c.boxErrors);

  EXPECT_EQ(describe(split.outcome), describe(whole.outcome));
  EXPECT_EQ(firstDifference(codesOf(split.outcome.font.glyphs), codesOf(wholeFont.glyphs)), "") << "codes";
  EXPECT_EQ(bitmapDifferences(split.outcome.font.glyphs, wholeFont.glyphs), "");
  EXPECT_EQ(split.events.cells, whole.events.cells);
  EXPECT_EQ(firstDifference(split.events.kept, whole.events.kept), "") << "glyphs kept, as told";
  EXPECT_EQ(split.events.boxDiffers, whole.events.boxDiffers) << "glyphs told of as not drawn in the cell";

  // Both ways of reading were taken where the case says; a single core starts no second reader.
  const bool twoCores = std::thread::hardware_concurrency() >= 2;
  const Split direct = splitDirectly(path, before.size());
  EXPECT_EQ(direct.started, c.large && c.startsASecond && twoCores);
  if (c.joins) {
    EXPECT_EQ(direct.joined, *c.joins && twoCores);
    EXPECT_EQ(split.events.passedOver(), *c.joins && twoCores) << "the converter's reading";
  }
}

// The second half's glyphs are taken only where they follow the first's as they are; elsewhere
// they are dropped and the first reads on. Either way the font is the same.
TEST(SecondHalf, AFileReadInTwoPartsGivesWhatItGivesReadWhole) {
  const Case cases[] = {
      {"clean", nullptr, true, ""},
      {"CR LF line ends",
       [](LargeFont& f) {
         f.header = replaced(f.header, "\n", "\r\n");
         for (std::string& glyph : f.glyphs) glyph = replaced(glyph, "\n", "\r\n");
         f.end = "ENDFONT\r\n";
       },
       true, ""},
      {"a glyph of the second half in a box of its own", [](LargeFont& f) { boxOfItsOwn(f.glyphs[SECOND_HALF]); },
       false, "", 1},
      {"a glyph of the first half in a box of its own", [](LargeFont& f) { boxOfItsOwn(f.glyphs[FIRST_HALF]); }, true,
       "", 1},
      {"the second half's first glyph in a box of its own", [](LargeFont& f) { boxOfItsOwn(f.glyphs[f.seam()]); },
       false, "", 1},
      // The first half's reader reads the second half's STARTCHAR line itself, which ends the
      // glyph before it as it does in the font read whole.
      {"the first half's last glyph without ENDCHAR", [](LargeFont& f) { withoutEndchar(f.glyphs[f.seam() - 1]); },
       true, "", 1},
      {"a glyph of the second half without ENDCHAR", [](LargeFont& f) { withoutEndchar(f.glyphs[SECOND_HALF]); },
       false, "", 1},
      {"a glyph of the second half whose value has no Shift_JIS code",
       [](LargeFont& f) { setEncoding(f.glyphs[SECOND_HALF], "8224"); }, false, ""},
      // The first half's reader is passing over the lines of a glyph left out when it reaches the
      // second half: it reads the lines after the last glyph as the font read whole does.
      {"a glyph left out without ENDCHAR before the second half, the only CHARS line at the end",
       [](LargeFont& f) {
         f.header = replaced(f.header, "CHARS 8836\n", "");
         f.end = "CHARS 5\nENDFONT\n";
         leftOutWithoutEndchar(f.glyphs[f.seam() - 1]);
       },
       true, ""},
      {"a glyph of the first half whose value has no Shift_JIS code",
       [](LargeFont& f) { setEncoding(f.glyphs[FIRST_HALF], "8224"); }, true, ""},
      {"a glyph of the second half with the code of the one before",
       [](LargeFont& f) { setEncoding(f.glyphs[SECOND_HALF], encodingOf(f.glyphs[SECOND_HALF - 1])); }, true, ""},
      {"no ENDFONT", [](LargeFont& f) { f.end.clear(); }, false, "the input ends before its ENDFONT line"},
      {"the last glyph unfinished",
       [](LargeFont& f) {
         f.glyphs.back() = replaced(f.glyphs.back(), "ENDCHAR\n", "");
         f.end.clear();
       },
       false, "the code blocks hold"},
      {"glyphs after an ENDFONT in the first half",
       [](LargeFont& f) {
         f.glyphs[FIRST_HALF].insert(0, "ENDFONT\n");
         f.end.clear();
       },
       false, ""},
      // The first reader passes over the lines the second half read: lines that are not glyphs
      // but that the font read whole keeps (an ENDFONT, the first CHARS line) keep it from
      // taking the glyphs after them.
      {"glyphs after an ENDFONT in the second half, and another at the end",
       [](LargeFont& f) { f.glyphs[SECOND_HALF].insert(0, "ENDFONT\n"); }, false, ""},
      {"glyphs after the only ENDFONT, in the second half",
       [](LargeFont& f) {
         f.glyphs[SECOND_HALF].insert(0, "ENDFONT\n");
         f.end.clear();
       },
       false, ""},
      {"the only CHARS line in the second half",
       [](LargeFont& f) {
         f.header = replaced(f.header, "CHARS 8836\n", "");
         f.glyphs[SECOND_HALF].insert(0, "CHARS 8836\n");
       },
       false, ""},
      // A descriptor handed over part way through the file (standard input a shell has read a
      // line of) is read in one part: the second half's offsets would be the file's, the first
      // reader's from where it began.
      {"the descriptor past a line before the font", nullptr, std::nullopt, "", 0, true, true},
      {"a Unicode font, laid out by code",
       [](LargeFont& f) {
         f.header = replaced(replaced(f.header, "JISX0208.1983", "ISO10646"), "\"0\"", "\"1\"");
       },
       false, ""},
      {"more than 255 blocks in the second half", [](LargeFont& f) { reversed(f, SECOND_HALF, SECOND_HALF + 300); },
       false, "code blocks, but"},
      // Taken, or dropped once the second half counts its blocks against as many of the first's
      // as the first has read by then.
      {"more than 255 blocks, fewer in each half",
       [](LargeFont& f) {
         reversed(f, FIRST_HALF, FIRST_HALF + 150);
         reversed(f, SECOND_HALF, SECOND_HALF + 150);
       },
       std::nullopt, "code blocks, but"},
      {"a file under 8 MiB", [](LargeFont& f) { f.glyphs.resize(5000); }, false, "", 0, false},
      {"a file of 8 MiB exactly",
       [](LargeFont& f) {
         f.glyphs.resize(7000);
         f.padTo(std::size_t{8} << 20);
       },
       true, ""},
      // "STARTCHAR" at the very middle of the file, inside a line: no glyph begins there, and the
      // second half begins after the next STARTCHAR line.
      {"STARTCHAR inside a line at the middle, in a glyph left out without ENDCHAR, the only CHARS line at the end",
       [](LargeFont& f) {
         f.header = replaced(f.header, "CHARS 8836\n", "");
         f.end = "CHARS 5\nENDFONT\n";
         const std::size_t seam = f.seam();
         leftOutWithoutEndchar(f.glyphs[seam - 1]);
         f.glyphs[seam - 1] += "COMMENT STARTCHAR\n";
         f.padTo(2 * (f.offsetOf(seam) - std::string("STARTCHAR\n").size()));
       },
       true, ""},
      // A STARTCHAR line past the middle longer than the bytes looked at there: the second half
      // cannot begin after that line, so none starts.
      {"the STARTCHAR line past the middle longer than 64 KiB",
       [](LargeFont& f) {
         f.header = replaced(f.header, "CHARS 8836\n", "");
         f.end = "CHARS 5\nENDFONT\n";
         const std::size_t longer = 65'600;
         const std::size_t seam = f.seam((f.size() + longer) / 2);
         std::string& startChar = f.glyphs[seam];
         startChar.insert(startChar.find('\n'), std::string(longer, 'x'));
         std::string& before = f.glyphs[seam - 1];
         leftOutWithoutEndchar(before);
         // The middle at the start of a row, which a second half could begin with.
         const std::size_t middle = f.size() / 2 - f.offsetOf(seam - 1);
         f.padTo(2 * (f.offsetOf(seam - 1) + before.find('\n', middle + 4) + 1));
       },
       std::nullopt, "", 0, true, false, false},
      // An ENCODING line begins a glyph without a STARTCHAR before it: the first glyph is then
      // among the lines before the first STARTCHAR, which a second reader would read again.
      {"the first glyph without its STARTCHAR line",
       [](LargeFont& f) { f.glyphs[0] = replaced(f.glyphs[0], "STARTCHAR j8481\n", ""); }, false, "", 0, true, false,
       false},
      // The cell line after the first glyph: the glyphs before it are no glyphs to the font read
      // whole, and a reader of the second half alone would take its cell from a copy further on.
      {"the cell line after the first glyph, and a copy in the second half",
       [](LargeFont& f) {
         f.header = replaced(f.header, "FONTBOUNDINGBOX 64 64 0 -8\n", "");
         f.glyphs[0] += "FONTBOUNDINGBOX 64 64 0 -8\n";
         f.glyphs[f.seam() + 10].insert(0, "FONTBOUNDINGBOX 64 64 0 -8\n");
       },
       false, "", 0, true, false, false},
      // A line the font keeps for its end between the second half's STARTCHAR and its ENCODING.
      {"the only ENDFONT right after the second half's first STARTCHAR",
       [](LargeFont& f) {
         std::string& glyph = f.glyphs[f.seam()];
         glyph.insert(glyph.find('\n') + 1, "ENDFONT\n");
         f.end.clear();
       },
       false, ""},
      {"the only CHARS line right after the second half's first STARTCHAR",
       [](LargeFont& f) {
         f.header = replaced(f.header, "CHARS 8836\n", "");
         std::string& glyph = f.glyphs[f.seam()];
         glyph.insert(glyph.find('\n') + 1, "CHARS 5\n");
       },
       false, ""},
  };
  for (const Case& c : cases) checkCase(c);
}

// The glyph in JIS X 0208 cell 2i of the grid (every other cell, so that each is a code block of its
// own), without rows: blank.
std::string blankGlyph(int i) {
  const std::string value = std::to_string((0x21 + 2 * i / 94) << 8 | (0x21 + 2 * i % 94));
  return "STARTCHAR c" + value + "\nENCODING " + value + "\nBBX 16 16 0 0\nBITMAP\nENDCHAR\n";
}

// As the converter reads a file in two halves, but with the second half started only once the
// first half's reader is past `offset`.
struct LateSplit {
  bool started = false;
  bool joined = false;
  std::size_t secondKept = 0;
  InputOutcome outcome;
};
LateSplit splitLate(const std::string& path, std::uint64_t offset) {
  LateSplit split;
  const int fd = ::open(path.c_str(), O_RDONLY);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) return split;
  ConversionEvents silent;
  Conversion conversion(conversionOptionsOf(Settings{}, nullptr, FontKind::BdfBitmap), silent);
  LineSource lines(fd, path);
  std::optional<SecondHalf> half;
  lines.pauseAt(offset, [&](bool) {
    half.emplace(fd, path, static_cast<std::uint64_t>(info.st_size), conversion);
    half->joinAt(lines);
    return offset;
  });
  readBdfFont(lines, conversion);
  if (half) {
    split.started = half->started();
    split.joined = half->joined();
    split.secondKept = half->glyphsKept();
  }
  half.reset();
  split.outcome.font = conversion.takeFont();
  ::close(fd);
  return split;
}

// The second half stops as soon as its glyphs cannot be taken, because with the first half's they
// would take more code blocks than a file holds (the font is certain to be refused), and keeps
// none once the first half alone takes more. Each glyph here is a block of its own; the second
// half starts once the first half's reader has read all of its glyphs (comment lines fill the rest
// of the first half, up to just before the middle, and the end), so it counts against their final
// number of blocks.
TEST(SecondHalf, StopsOnceTheHalvesTakeMoreBlocksThanAFileHolds) {
  struct Halves {
    const char* name;
    int firstGlyphs;
    int secondGlyphs;
    std::size_t secondKept;
    bool joined;
    std::string refusal;  // of the font read whole
  };
  const Halves cases[] = {
      {"the first half alone takes more", 256, 100, 0, false, "356 code blocks"},
      {"together they take more", 200, 100, 57, false, "300 code blocks"},
      // 255 blocks if the second half's first glyph had the code after the first half's last.
      {"together one more than a file holds", 200, 56, 56, true, "256 code blocks"},
      {"together as many as a file holds", 200, 55, 55, true, ""},
  };
  for (const Halves& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = "STARTFONT 2.1\nFONTBOUNDINGBOX 16 16 0 0\n";
    for (int i = 0; i < c.firstGlyphs; ++i) text += blankGlyph(i);
    const std::size_t firstGlyphsEnd = text.size();
    const std::string comment = "COMMENT " + std::string(91, 'x') + "\n";
    for (int i = 0; i < 50'000; ++i) text += comment;
    const std::size_t secondGlyphsStart = text.size();
    for (int i = 0; i < c.secondGlyphs; ++i) text += blankGlyph(c.firstGlyphs + i);
    while (text.size() < 2 * secondGlyphsStart - 1000) text += comment;
    text += "ENDFONT\n";
    TempDir dir;
    writeFileBytes(dir.file("large.bdf"), text);

    const LateSplit split = splitLate(dir.file("large.bdf"), firstGlyphsEnd);
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one processor: no second half";
    ASSERT_TRUE(split.started);
    EXPECT_EQ(split.secondKept, c.secondKept);
    EXPECT_EQ(split.joined, c.joined);
    const Reading whole = readFromMemory(text);
    EXPECT_EQ(describe(split.outcome), describe(whole.outcome));
    const ConvertedFont& font = whole.outcome.font;
    const std::string fits = checkFontFits(font, layoutOf(font)).message();
    EXPECT_TRUE(c.refusal.empty() ? fits.empty() : fits.find(c.refusal) != std::string::npos) << fits;
  }
}

// The command line: a large font named by its path, read in two parts, and the same sent through
// a pipe, read in one, give the same file, the same output and the same exit status.
TEST(SecondHalf, TheCommandLineGivesTheSameFromAPathAndFromAPipe) {
  struct Font {
    const char* name;
    std::function<void(LargeFont&)> edit;
    int status;
  };
  const Font fonts[] = {
      {"clean", nullptr, EXIT_WRITTEN},
      {"a glyph of the second half in a box of its own", [](LargeFont& f) { boxOfItsOwn(f.glyphs[SECOND_HALF]); },
       EXIT_WRITTEN},
      {"no ENDFONT", [](LargeFont& f) { f.end.clear(); }, EXIT_INPUT_OR_FONT_REFUSED},
  };
  for (const Font& font : fonts) {
    SCOPED_TRACE(font.name);
    LargeFont edited = cleanFont();
    if (font.edit) font.edit(edited);
    TempDir dir;
    writeFileBytes(dir.file("in.bdf"), edited.text());
    const ProcessResult fromPath = runProcess({KESTROW, "in.bdf", "path.fnt"}, {dir.path()});
    const ProcessResult fromPipe =
        runProcess({"/bin/sh", "-c", "cat in.bdf | '" + KESTROW + "' /dev/stdin pipe.fnt"}, {dir.path()});
    EXPECT_EQ(fromPath.status, font.status) << fromPath.out.substr(fromPath.out.size() - std::min<std::size_t>(fromPath.out.size(), 300));
    EXPECT_EQ(fromPipe.status, fromPath.status);
    EXPECT_TRUE(replaced(fromPath.out, "in.bdf", "F") == replaced(fromPipe.out, "/dev/stdin", "F"))
        << "the output differs";
    EXPECT_EQ(fromPipe.err, fromPath.err);
    EXPECT_TRUE(readFileBytes(dir.file("path.fnt")) == readFileBytes(dir.file("pipe.fnt"))) << "the files differ";
    EXPECT_EQ(haveFile(dir.file("path.fnt")), font.status == EXIT_WRITTEN);
  }
}

// Under a limit on the memory the process maps that leaves room for the font read in one part but
// not for two parts at once (ulimit -v, on the address space: 26,000 KiB held the second thread's
// stack and glyph storage but not the first's; -d, on data), a file named by its path is read in
// one part and converts as it does through a pipe.
TEST(SecondHalf, UnderAMemoryLimitAFileConvertsAsThroughAPipe) {
#ifdef KESTROW_SANITIZED
  GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
#endif
  TempDir dir;
  writeFileBytes(dir.file("in.bdf"), cleanFont().text());
  for (const std::string limit : {"ulimit -v 26000", "ulimit -v 42000", "ulimit -d 24000"}) {
    SCOPED_TRACE(limit);
    const ProcessResult fromPipe =
        runProcess({"/bin/sh", "-c", limit + " && cat in.bdf | '" + KESTROW + "' /dev/stdin pipe.fnt"}, {dir.path()});
    const ProcessResult fromPath =
        runProcess({"/bin/sh", "-c", limit + " && exec '" + KESTROW + "' in.bdf path.fnt"}, {dir.path()});
    ASSERT_EQ(fromPipe.status, EXIT_WRITTEN);
    EXPECT_EQ(fromPath.status, EXIT_WRITTEN)
        << fromPath.out.substr(fromPath.out.size() - std::min<std::size_t>(fromPath.out.size(), 100));
    EXPECT_TRUE(readFileBytes(dir.file("path.fnt")) == readFileBytes(dir.file("pipe.fnt"))) << "the files differ";
  }
}

// A limit on the address space that leaves room for two parts at once does not keep the second
// from starting.
TEST(SecondHalf, AMemoryLimitWithRoomForTwoPartsLeavesTwoParts) {
#ifdef KESTROW_SANITIZED
  GTEST_SKIP() << "the sanitizers map more address space than the limit";
#endif
  TempDir dir;
  writeFileBytes(dir.file("large.bdf"), cleanFont().text());
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
  const rlim_t generous = rlim_t{64} << 30;
  if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < generous) GTEST_SKIP() << "the hard limit is lower";
  rlimit lowered = saved;
  lowered.rlim_cur = generous;
  ASSERT_EQ(setrlimit(RLIMIT_AS, &lowered), 0);
  const Split split = splitDirectly(dir.file("large.bdf"), 0);
  ASSERT_EQ(setrlimit(RLIMIT_AS, &saved), 0);
  EXPECT_EQ(split.started, std::thread::hardware_concurrency() >= 2);
  EXPECT_TRUE(split.joined || std::thread::hardware_concurrency() < 2);
}

}  // namespace
