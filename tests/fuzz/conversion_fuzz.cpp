// libFuzzer target: the whole conversion on arbitrary bytes, checking every file it writes.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <algorithm>
#include <climits>
#include <optional>
#include <string_view>
#include <vector>

#include "job/exit_status.h"
#include "job/font_input.h"
#include "job/job.h"
#include "job/report_text.h"
#include "input/font_format.h"
#include "layout/layouts.h"
#include "fontx/fontx_format.h"
#include "fontx/fontx_reader.h"

namespace {

class DiscardMessages : public MessageSink {
 public:
  void print(std::string_view) override {}
};

// What a run is asked for: the settings, and the --only text as read.
struct ConversionRequest {
  Settings settings;
  std::optional<OnlyText> only;
};

[[noreturn]] void violated(const char* what) {
  std::fprintf(stderr, "invariant violated: %s\n", what);
  std::abort();
}

// One scratch folder for the whole fuzzing run, removed when the process exits. In memory where
// the system has it: every written file is flushed to its disk, which on a real disk would cost
// more than the conversion.
char scratchFolder[64];

std::string outputPath() {
  static const std::string path = [] {
    for (const char* base : {"/dev/shm", "/tmp"}) {
      std::snprintf(scratchFolder, sizeof scratchFolder, "%s/kestrow-fuzz-XXXXXX", base);
      if (mkdtemp(scratchFolder) != nullptr) break;
      scratchFolder[0] = '\0';
    }
    if (scratchFolder[0] == '\0') violated("no temporary folder");
    std::atexit([] {
      ::unlink((std::string(scratchFolder) + "/out.fnt").c_str());
      ::rmdir(scratchFolder);
    });
    return std::string(scratchFolder) + "/out.fnt";
  }();
  return path;
}

std::string readWhole(const std::string& path) {
  std::string bytes;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    char chunk[65536];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, got);
    std::fclose(file);
  }
  return bytes;
}

// Counted apart from the reader: the "ENCODING " lines after the first FONTBOUNDINGBOX line
// whose value (read as strtol reads it, saturated to 32 bits) is a cell of the JIS X 0208 grid.
// Every such line starts a glyph that ends up in the file, its ENDCHAR missing or not; no
// other glyph does.
std::size_t glyphLinesWithACode(std::string_view input) {
  bool cellRead = false;
  std::size_t count = 0;
  while (!input.empty()) {
    const std::size_t end = input.find('\n');
    const std::string line(input.substr(0, end));
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    if (!cellRead) {
      cellRead = line.rfind("FONTBOUNDINGBOX ", 0) == 0;
      continue;
    }
    if (line.rfind("ENCODING ", 0) != 0) continue;
    const long long value = std::clamp<long long>(std::strtoll(line.c_str() + 9, nullptr, 10), INT32_MIN, INT32_MAX);
    const auto inGrid = [](long long byte) { return byte >= 0x21 && byte <= 0x7E; };
    if (value >= 0 && value <= 0xFFFF && inGrid(value >> 8) && inGrid(value & 0xFF)) ++count;
  }
  return count;
}

// A Shift_JIS code of the JIS X 0208 grid: lead byte 81..9F or E0..EF, trail byte 40..7E or 80..FC.
bool isGridShiftJis(std::int32_t code) {
  const std::int32_t lead = code >> 8, trail = code & 0xFF;
  return ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEF)) &&
         ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC));
}

// The file as written must pass every check of the FONTX2 reader and have the cell as read.
FontxContents checkedFile(const std::string& bytes, const ConvertedFont& font) {
  FontxContents file;
  if (!parseFontx(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), file).isOk())
    violated("the file fails the reader's checks");
  const FontxCodeKind kind = font.charset == Charset::SingleByte ? FontxCodeKind::SingleByte : FontxCodeKind::DoubleByte;
  if (file.codeKind != kind) violated("code kind");
  if (file.cell.width != font.cell.width || file.cell.height != font.cell.height) violated("cell size cut");
  if (file.glyphSize != font.glyphs.glyphSize()) violated("glyph size");
  return file;
}

// In input order: the blocks as read, a glyph for each ENCODING line with a code, every glyph
// at its place in input order, every code on the grid.
void checkInputOrderFile(const FontxContents& file, const ConvertedFont& font, std::string_view input) {
  if (file.blocks != blocksInInputOrder(font.glyphs.codes())) violated("block table");
  if (file.glyphCount != font.glyphs.size()) violated("blocks cover a different number of codes than glyphs");
  if (file.glyphCount != glyphLinesWithACode(input)) violated("a glyph with a code is missing, or one without is in");
  if (font.inputOrderBlockCount != file.blocks.size()) violated("block count while reading");
  for (const CodeBlock& block : file.blocks)
    for (std::int32_t code = block.start; code <= block.end; ++code)
      if (!isGridShiftJis(code)) violated("a code outside the grid");
  for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
    const std::span<const std::uint8_t> glyph = font.glyphs.bitmap(i);
    if (!std::equal(glyph.begin(), glyph.end(), file.glyph(i)))
      violated("glyph bytes out of input order");
  }
}

// By code: at most 255 blocks, ascending and apart, each kept glyph under its code, each code
// once, every other code of the blocks a blank filler, and with --only no code outside the text's.
void checkByCodeFile(const FontxContents& file, const ConvertedFont& font, const ConversionRequest& request) {
  if (file.blocks.size() > FONTX_MAX_BLOCKS) violated("more blocks than a file holds");
  for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
    const std::span<const std::uint8_t> glyph = font.glyphs.bitmap(i);
    const std::uint8_t* written = glyphBitmap(file, font.glyphs.code(i));
    if (written == nullptr || !std::equal(glyph.begin(), glyph.end(), written)) violated("a glyph is not under its code");
  }
  std::vector<bool> kept(std::size_t{1} << 16, false);
  const auto keep = [&](std::int32_t code) {
    if (kept[static_cast<std::size_t>(code)]) violated("a code kept twice");
    kept[static_cast<std::size_t>(code)] = true;
    if (request.only && !request.only->codes[static_cast<std::size_t>(code)]) violated("a code not in the text");
  };
  for (std::int32_t code : font.glyphs.codes()) keep(code);
  // A glyph under a second code point stands there too, the same bitmap.
  for (const CodeAlias& alias : font.aliases) {
    keep(alias.code);
    const std::span<const std::uint8_t> glyph = font.glyphs.bitmap(alias.glyph);
    const std::uint8_t* written = glyphBitmap(file, alias.code);
    if (written == nullptr || !std::equal(glyph.begin(), glyph.end(), written)) violated("a glyph is not under its alias");
  }
  std::size_t at = 0;
  for (std::size_t b = 0; b < file.blocks.size(); ++b) {
    if (b > 0 && file.blocks[b].start <= file.blocks[b - 1].end + 1) violated("blocks not ascending and apart");
    for (std::int32_t code = file.blocks[b].start; code <= file.blocks[b].end; ++code, ++at) {
      if (kept[static_cast<std::size_t>(code)]) continue;
      const std::uint8_t* glyph = file.glyph(at);
      if (std::any_of(glyph, glyph + file.glyphSize, [](std::uint8_t byte) { return byte != 0; }))
        violated("a filler that is not blank");
    }
  }
  if (file.glyphCount < font.glyphs.size()) violated("glyphs missing");
}

// Single-byte: 256 glyphs, each kept one at its code, each code once, the rest blank.
void checkSingleByteFile(const FontxContents& file, const ConvertedFont& font) {
  if (file.glyphCount != 256) violated("a single-byte file of other than 256 glyphs");
  std::vector<bool> kept(256, false);
  for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
    const std::int32_t code = font.glyphs.code(i);
    if (code < 0 || code > 255 || kept[static_cast<std::size_t>(code)]) violated("a single-byte code out of range or twice");
    kept[static_cast<std::size_t>(code)] = true;
    const std::span<const std::uint8_t> glyph = font.glyphs.bitmap(i);
    if (!std::equal(glyph.begin(), glyph.end(), glyphBitmap(file, code))) violated("a glyph is not at its code");
  }
  for (std::int32_t code = 0; code < 256; ++code) {
    const std::uint8_t* glyph = glyphBitmap(file, code);
    if (!kept[static_cast<std::size_t>(code)] && std::any_of(glyph, glyph + file.glyphSize, [](std::uint8_t b) { return b != 0; }))
      violated("a code without a glyph that is not blank");
  }
}

// An input may begin with a line "OPTIONS c text": c picks the character set (j: jis,
// u: unicode, s: single, anything else: as the font says; in upper case the file is coded by code
// point), and text, when there is any, the characters for --only. The line stays in the input,
// where the reader passes over it.
void bdfOptionsOf(std::string_view input, ConversionRequest& request) {
  constexpr std::string_view OPTIONS = "OPTIONS ";
  if (input.substr(0, OPTIONS.size()) != OPTIONS || input.size() <= OPTIONS.size()) return;
  Settings& settings = request.settings;
  const char picked = input[OPTIONS.size()];
  if (picked >= 'A' && picked <= 'Z') settings.codes = DeviceCoding::Unicode;
  const char charset = picked >= 'A' && picked <= 'Z' ? static_cast<char>(picked - 'A' + 'a') : picked;
  if (charset == 'j') settings.charset = Charset::JisX0208;
  if (charset == 'u') settings.charset = Charset::Unicode;
  if (charset == 's') settings.charset = Charset::SingleByte;
  const std::string_view rest = input.substr(OPTIONS.size() + 1);
  const std::string_view text = rest.substr(0, rest.find('\n'));
  if (text.size() > 1) {
    request.only.emplace();
    // Text that is not UTF-8 is refused before any font is read: the fuzzing goes on without it.
    if (!onlyTextOf(text.substr(1), "only.txt", *request.only, settings.codes).isOk())
      request.only.reset();
    else
      settings.only = OnlySetting{"only.txt", std::string(text.substr(1))};
  }
}

// A font in a binary format picks its options by the fifth byte: the low bit picks --place for a
// bitmap font, or --single-byte for an outline one, drawn at 8 pixels. A gzip file's fifth byte
// begins its time stamp, which nothing reads: its next bit gives it the outline options (so that a
// gzipped outline font is drawn, and a gzipped bitmap font meets options it does not take), the
// one after that --codes unicode.
void binaryOptionsOf(std::span<const std::uint8_t> bytes, ConversionRequest& request) {
  Settings& settings = request.settings;
  const std::uint8_t flags = bytes.size() > 4 ? bytes[4] : 0;
  const FontFormat format = formatOf(bytes);
  const bool gzip = format == FontFormat::Gzip;
  if (format == FontFormat::Outline || (gzip && (flags & 2) != 0)) {
    settings.size = 8;
    settings.singleByte = (flags & 1) != 0;
  } else {
    settings.place = (flags & 1) != 0;
  }
  if (gzip && (flags & 4) != 0) settings.codes = DeviceCoding::Unicode;
}

// What a run left at the output path: after success a file that passes every check (in input
// order, against the BDF text when there is one), after a refusal or a misuse nothing.
void checkOutcome(int status, const ConvertedFont& font, const ConversionRequest& request,
                  std::optional<std::string_view> bdfText, bool misused) {
  struct stat info {};
  const bool written = ::stat(outputPath().c_str(), &info) == 0;
  if (status == EXIT_WRITTEN) {
    if (!written) violated("success without a file");
    const FontxContents file = checkedFile(readWhole(outputPath()), font);
    if (font.charset == Charset::SingleByte)
      checkSingleByteFile(file, font);
    else if (font.layoutByCode)
      checkByCodeFile(file, font, request);
    else if (bdfText)
      checkInputOrderFile(file, font, *bdfText);
    else if (file.blocks != blocksInInputOrder(font.glyphs.codes()))
      violated("block table");
  } else if (status == EXIT_INPUT_OR_FONT_REFUSED || (status == EXIT_USAGE && (misused || font.codeSetForSingleByte))) {
    if (written) violated("a refused font left a file");
  } else {
    violated("unexpected status");
  }
}

}  // namespace

// Every input goes the way the command line's does: format detection, the option checks, gzip,
// the BDF reader or FreeType, then the closing step. Options that do not go with the font's kind
// are refused as they would be there: a usage error, no file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = outputPath();
  ::unlink(path.c_str());
  DiscardMessages out;
  const std::span<const std::uint8_t> bytes(data, size);
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const bool bdf = formatOf(bytes) == FontFormat::Bdf;
  ConversionRequest request;
  if (bdf)
    bdfOptionsOf(input, request);
  else
    binaryOptionsOf(bytes, request);
  const OnlyText* only = request.only ? &*request.only : nullptr;
  PrintedEvents events(out);
  InputOutcome outcome = readInputFont(bytes, "fuzz.font", request.settings, only ? &only->codes : nullptr, events);
  int status = EXIT_USAGE;
  if (outcome.kind == InputOutcome::Kind::Failed) {
    status = EXIT_INPUT_OR_FONT_REFUSED;
  } else if (outcome.kind == InputOutcome::Kind::Read) {
    ConversionReport report;
    finishConversion(outcome.font, request.settings, only, "fuzz.font", path, report);
    printReport(report, out);
    status = report.status;
  }
  checkOutcome(status, outcome.font, request, bdf ? std::optional<std::string_view>(input) : std::nullopt,
               outcome.kind == InputOutcome::Kind::Misused);
  return 0;
}
