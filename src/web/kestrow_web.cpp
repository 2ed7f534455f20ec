// kestrow in the browser: the converter's run and kestrow-dump's pieces behind the few functions
// that the Web Worker (web/kestrow-worker.js) calls, on files in emscripten's file system. Each
// answers with a JSON object, which stays valid until the next call.
#include <emscripten.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/run.h"
#include "base/file_io.h"
#include "codes/device_codes.h"
#include "core/predrawn_glyphs.h"
#include "core/settings.h"
#include "dump/dump_command_line.h"
#include "dump/dump_run.h"
#include "dump/text_preview.h"
#include "fontx/fontx_reader.h"
#include "fontx/short_names.h"
#include "freetype/outline_drawer.h"
#include "input/font_format.h"
#include "input/gzip.h"

// Built without C++ exceptions, which would slow every call: an allocation that fails leaves
// WebAssembly with this error, which the worker reports as kestrow does ("out of memory") before it
// starts a fresh module.
EM_JS(void, throwOutOfMemory, (), { throw new Error('out of memory'); });

// Hands the worker a piece of a C header: the bytes are copied into a Blob there at once, so the
// header never becomes a JavaScript string nor a second copy inside WebAssembly.
EM_JS(void, postHeaderPart, (const char* data, std::size_t size), {
  Module['onHeaderPart'](HEAPU8.subarray(data, data + size));
});

// Hands the page the fraction of the input read so far.
EM_JS(void, postProgress, (double fraction), {
  if (Module['onProgress']) Module['onProgress'](fraction);
});

// FreeType's count of the results it could not keep: its longs have 32 bits here, where the
// command line's FreeType has 64, and web/freetype-wasm.patch counts each result beyond 32 bits
// (the page's FreeType is built with clang's signed-overflow and shift checks, whose handlers the
// patch adds, and its own arithmetic that wraps on purpose counts too). A conversion that added to
// it may have drawn glyphs the command line draws otherwise: the page offers no file of it.
#ifdef KESTROW_FREETYPE
extern "C" unsigned long kestrow_freetype_overflows;
#else
unsigned long kestrow_freetype_overflows = 0;  // no FreeType: no outline font is drawn
#endif

namespace {

std::string jsonString(std::string_view text) {
  std::string json = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': json += "\\\""; break;
      case '\\': json += "\\\\"; break;
      case '\n': json += "\\n"; break;
      case '\r': json += "\\r"; break;
      case '\t': json += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          json += escaped;
        } else {
          json += c;
        }
    }
  }
  return json + "\"";
}

std::string jsonNumbers(const std::vector<std::int32_t>& numbers) {
  std::string json = "[";
  for (std::size_t i = 0; i < numbers.size(); ++i) json += (i > 0 ? "," : "") + std::to_string(numbers[i]);
  return json + "]";
}

// A character as a JSON string: its UTF-8 bytes.
std::string jsonCharacter(char32_t c) {
  std::string utf8;
  if (c < 0x80) {
    utf8 += static_cast<char>(c);
  } else if (c < 0x800) {
    utf8 += static_cast<char>(0xC0 | (c >> 6));
    utf8 += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    utf8 += static_cast<char>(0xE0 | (c >> 12));
    utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    utf8 += static_cast<char>(0xF0 | (c >> 18));
    utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (c & 0x3F));
  }
  return jsonString(utf8);
}

// What a message calls one of the page's own folders (the worker's: where it mounts the font, and
// writes the files and reads them back), which the user never sees.
constexpr std::string_view PAGE_FOLDER_WORDS = "(the page's memory)";

// A path in the page's folders and the name the user knows it by.
struct PageName {
  std::string path;
  std::string name;
};

// `text` with each path of `names` replaced by its name, the longest first (a file's path before
// its folder's). The paths are the worker's own: no name the user gives holds a slash.
std::string pageWords(std::string text, std::vector<PageName> names) {
  std::sort(names.begin(), names.end(),
            [](const PageName& a, const PageName& b) { return a.path.size() > b.path.size(); });
  for (const PageName& name : names) {
    for (std::size_t at = text.find(name.path); at != std::string::npos; at = text.find(name.path, at + name.name.size()))
      text.replace(at, name.path.size(), name.name);
  }
  return text;
}

// The names of files that the worker placed in its folders by their own names (`paths`; a name
// alone is in the folder the page reads in): each by that name.
std::vector<PageName> placedFileNames(std::initializer_list<std::string_view> paths) {
  std::vector<PageName> names;
  for (const std::string_view path : paths) {
    const std::size_t slash = path.rfind('/');
    if (slash != std::string_view::npos) names.push_back({std::string(path), std::string(path.substr(slash + 1))});
  }
  return names;
}

// Gathers everything printed into one string.
class StringSink : public MessageSink {
 public:
  void print(std::string_view text) override { text_ += text; }
  std::string text_;
};

// Hands everything printed to the worker as it comes (see postHeaderPart).
class HeaderSink : public MessageSink {
 public:
  void print(std::string_view text) override { postHeaderPart(text.data(), text.size()); }
};

// The converter's messages as the page shows them: the command line's, with each run of per-glyph
// progress entries replaced by one line, "converted N glyphs" and a newline (N counts the glyphs
// kept so far), and nothing else changed: the newline the converter prints after the run stays,
// so the blank lines are the command line's. An `error :` line among the glyphs does not end the
// run: it is kept where it comes, without the newline before it (which on a terminal ends the
// glyph's code line), and the run's one line follows; otherwise a font with many such lines would
// get a count before each. The page is told how much of the input has been read at most every
// PROGRESS_INTERVAL, so that a glyph costs no call out of WebAssembly.
class WebEvents : public ConversionEvents {
 public:
  void cellTaken(const FontBox& cell) override {
    endProgress();
    text_ += std::to_string(cell.width) + "x" + std::to_string(cell.height) + "\n";
  }
  void glyphKept(std::int32_t) override {
    ++glyphs_;
    inProgress_ = true;
  }
  void glyphBoxDiffers(std::int32_t code) override {
    text_ += std::string(inProgress_ ? "" : "\n") + "error : " + std::to_string(code) + "\n";
  }
  void inputRead(std::uint64_t bytes, std::uint64_t total) override {
    const double now = emscripten_get_now();
    if (total == 0 || now - lastPost_ < PROGRESS_INTERVAL) return;
    lastPost_ = now;
    postProgress(static_cast<double>(bytes) / static_cast<double>(total));
  }

  // The whole text, the report's lines after the reading's.
  std::string text(const ConversionReport& report) {
    endProgress();
    StringSink closing;
    printReport(report, closing);
    return text_ + closing.text_;
  }

  std::int64_t glyphs() const { return glyphs_; }

 private:
  static constexpr double PROGRESS_INTERVAL = 100;  // milliseconds

  void endProgress() {
    if (!inProgress_) return;
    inProgress_ = false;
    text_ += "converted " + std::to_string(glyphs_) + " glyphs\n";
  }

  std::string text_;
  std::int64_t glyphs_ = 0;
  bool inProgress_ = false;
  double lastPost_ = emscripten_get_now();
};

// The answer of the last call; the worker reads it before the next.
std::string reply;
std::vector<std::uint8_t> previewPixels;

// An outline font's glyphs drawn ahead, in shares, by this worker and its helper (see
// kestrow_draw_share): the next conversion takes them and lets them go. The bytes of this
// worker's share, as the helper hands them over.
PredrawnGlyphs predrawn;
std::vector<std::uint8_t> shareBytes;

// The coding as the command lines name it: "unicode", or Shift_JIS for anything else ("sjis").
DeviceCoding codingNamed(std::string_view codes) {
  return codes == "unicode" ? DeviceCoding::Unicode : DeviceCoding::ShiftJis;
}

// The character set as the command line names it ("jis", "unicode", "single"); none for anything
// else: the font's own.
std::optional<Charset> charsetNamed(std::string_view charset) {
  if (charset == "jis") return Charset::JisX0208;
  if (charset == "unicode") return Charset::Unicode;
  if (charset == "single") return Charset::SingleByte;
  return std::nullopt;
}

std::string jsonRange(const NumberSetting& setting) {
  return "{\"low\":" + std::to_string(setting.low) + ",\"high\":" + std::to_string(setting.high) + "}";
}

// What the page's messages call the text a font is cut to: "kept 3 of 7 glyphs for the
// characters of the text".
constexpr std::string_view TEXT_NAME = "the text";

// What the page asks for, as the command line's settings would give it.
struct PageRequest {
  std::int32_t size;      // outside its range: the page's fields hold no valid size or baseline
  std::int32_t baseline;  // below 0: the rule's
  std::optional<OnlySetting> only;
  std::optional<Charset> charset;
  DeviceCoding coding;
  std::string fontName;  // the chosen file's name, as the messages and the 8.3 names use it
  std::string outputFolder;
};

// One run of the converter, with its messages as the page shows them.
struct PageRun {
  ConversionReport report;
  std::string messages;
};

struct PageResult {
  bool fieldsInvalid = false;  // an outline font, and the size or baseline field holds no valid value
  std::vector<std::int32_t> strikes;  // with fieldsInvalid: the font's bitmap strikes, if it was read
  std::vector<PageRun> runs;  // the one whose file is double-byte (or a bitmap font's) first
  // FreeType counted a result beyond its 32 bits (kestrow_freetype_overflows) while drawing the font.
  bool beyond32Bits = false;
};

bool fieldsValid(const PageRequest& request) {
  return inRange(SIZE_SETTING, request.size) && (request.baseline < 0 || inRange(BASELINE_SETTING, request.baseline));
}

// The format the first bytes of the file announce; BDF when it cannot be read (the run says why).
FontFormat formatOfFile(const std::string& path) {
  std::uint8_t bytes[FORMAT_MAGIC_SIZE];
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FontFormat::Bdf;
  const ReadResult read = readFully(fd, bytes, sizeof bytes);
  ::close(fd);
  return formatOf(std::span<const std::uint8_t>(bytes, read.error == 0 ? read.size : 0));
}

// The settings the command line would be given: an outline font's size and baseline, a bitmap
// font's character set; the text to cut to when `cut`.
Settings settingsFor(const PageRequest& request, bool outline, bool cut) {
  Settings settings;
  settings.codes = request.coding;
  if (cut) settings.only = request.only;
  if (outline) {
    settings.size = request.size;
    if (request.baseline >= 0) settings.baseline = request.baseline;
  } else {
    settings.charset = request.charset;
  }
  return settings;
}

PageRun runFor(const Settings& settings, const std::string& input, const std::string& output) {
  WebEvents events;
  PageRun run;
  run.report = runConversion(settings, input, output, events, predrawn.empty() ? nullptr : &predrawn);
  run.messages = events.text(run.report);
  return run;
}

// Whether --only cuts the font: it keeps double-byte characters, so a font read as single-byte is
// converted whole.
bool cutsToText(const PageRequest& request) {
  return request.only && (!request.charset || onlyGoesWith(*request.charset));
}

// Where the page's conversion writes the font's file (the double-byte one, or a bitmap font's only
// one) and an outline font's single-byte file.
std::string fullPathOf(const PageRequest& request) { return request.outputFolder + "/full"; }
std::string halfPathOf(const PageRequest& request) { return request.outputFolder + "/half"; }

// The page's conversion: a bitmap font's one file, or an outline font's pair. --only keeps
// double-byte characters: a font of single-byte glyphs is converted whole, as an outline font's
// single-byte file is.
PageResult convertForPage(const PageRequest& request) {
  // "-" alone would be standard input; "./-" names the file, as on the command line in its folder.
  const std::string input = request.fontName == STANDARD_STREAM ? "./-" : request.fontName;
  const std::string fullPath = fullPathOf(request);
  PageResult result;
  bool outline = formatOfFile(input) == FontFormat::Outline;
  if (outline && !fieldsValid(request)) {
    result.fieldsInvalid = true;
    return result;
  }
  const bool cut = cutsToText(request);
  PageRun full = runFor(settingsFor(request, outline, cut), input, fullPath);
  if (full.report.outline && !outline) {  // an outline font inside gzip data
    if (!fieldsValid(request)) {
      result.fieldsInvalid = true;
      result.strikes = full.report.strikes;
      return result;
    }
    outline = true;
    full = runFor(settingsFor(request, true, cut), input, fullPath);
  }
  if (cut && full.report.problem && full.report.problem->option == Option::Only) {
    PageRun whole = runFor(settingsFor(request, false, false), input, fullPath);
    if (!whole.report.problem && whole.report.singleByteCodes) full = std::move(whole);
  }
  // A font whose map has none of a double-byte file's characters (a Latin font) still has its
  // single-byte file to give; the refusal stays among the messages.
  const bool noDoubleByteCharacters = full.report.outline && full.report.read && full.report.glyphsInInput == 0;
  const bool pair = full.report.outline && (!full.report.problem || noDoubleByteCharacters);
  result.runs.push_back(std::move(full));
  if (pair) {
    // The baseline the rule chose for the double-byte file is the one it chooses for the
    // single-byte file: given, it spares measuring every glyph again. --only keeps double-byte
    // characters, so the single-byte file is made whole.
    Settings half = settingsFor(request, true, false);
    half.baseline = result.runs.front().report.baseline;
    half.singleByte = true;
    result.runs.push_back(runFor(half, input, halfPathOf(request)));
  }
  return result;
}

// A written file as the page lists it, with the 8.3 names of the file and its C header, or
// kestrow-dump's words when it cannot be read back.
std::string fileJson(const PageRun& run, const std::string& fontName, std::int32_t& height, bool& singleByte,
                     std::string& error) {
  const std::string& path = run.report.files.front().path;
  FontxContents font;
  if (const Status read = readFontxFile(path, font); !read.isOk()) {
    error = read.message();
    return "";
  }
  height = font.cell.height;
  singleByte = font.codeKind == FontxCodeKind::SingleByte;
  const std::string stem =
      shortNameStem(fontName, font.cell.height, singleByte ? ShortNameKind::SingleByte : ShortNameKind::DoubleByte);
  const std::string noteLines = deviceNotes(font);
  std::string notes;
  for (std::size_t at = 0; at < noteLines.size();) {
    const std::size_t end = noteLines.find('\n', at);
    notes += (notes.empty() ? "" : ",") + jsonString(std::string_view(noteLines).substr(at, end - at));
    at = end + 1;
  }
  std::string json = "{\"kind\":\"" + std::string(singleByte ? "half" : "full") + "\",\"path\":" + jsonString(path) +
                     ",\"name\":" + jsonString(stem + ".FNT") + ",\"header\":{\"name\":" + jsonString(stem + ".H") +
                     "},\"cell\":{\"width\":" + std::to_string(font.cell.width) +
                     ",\"height\":" + std::to_string(font.cell.height) + "},\"glyphs\":" +
                     std::to_string(font.glyphCount) + ",\"blocks\":" + std::to_string(singleByte ? 0 : font.blocks.size()) +
                     ",\"notes\":[" + notes + "]";
  // A single-byte file has 256 slots: the codes that hold a glyph, as kestrow counts them.
  if (singleByte && run.report.singleByteCodes) json += ",\"codes\":" + std::to_string(*run.report.singleByteCodes);
  return json + "}";
}

// Which of the page's fields go with a font of `kind`, as the converter's rules say.
std::string optionsJson(FontKind kind) {
  const auto goes = [kind](Option option) { return optionGoesWith(option, kind) ? "true" : "false"; };
  return std::string("{\"charset\":") + goes(Option::Charset) + ",\"size\":" + goes(Option::Size) +
         ",\"baseline\":" + goes(Option::Baseline) + "}";
}

// The names the user knows the paths of a conversion by: each file written by the 8.3 name the
// page gives it, from its run's cell (before a cell was read, by what it is), and their folder as
// the page's (the font is named by its own name already: it is read in its folder).
std::vector<PageName> conversionNames(const PageResult& result, const PageRequest& request) {
  const auto fileName = [&](std::size_t run, ShortNameKind kind, std::string_view words) {
    if (run < result.runs.size() && result.runs[run].report.hasCell)
      return shortNameStem(request.fontName, result.runs[run].report.cell.height, kind) + ".FNT";
    return std::string(words);
  };
  const bool singleByte = !result.runs.empty() && result.runs.front().report.singleByteCodes;
  return {{fullPathOf(request), fileName(0, singleByte ? ShortNameKind::SingleByte : ShortNameKind::DoubleByte, "the file")},
          {halfPathOf(request), fileName(1, ShortNameKind::SingleByte, "the single-byte file")},
          {request.outputFolder, std::string(PAGE_FOLDER_WORDS)}};
}

// Why the page offers no file of a font that FreeType drew with results beyond its 32 bits.
std::string beyond32BitsWords(const PageRequest& request) {
  return "cannot convert " + request.fontName +
         " in the page: drawing it took numbers beyond the 32 bits of the page's FreeType (the command "
         "line's has 64), so its files could differ from kestrow's; convert it with kestrow\n";
}

std::string pageResultJson(const PageResult& result, const PageRequest& request) {
  if (result.fieldsInvalid) {
    return "{\"ok\":false,\"status\":null,\"outline\":true,\"strikes\":" + jsonNumbers(result.strikes) +
           ",\"options\":" + optionsJson(FontKind::Outline) +
           ",\"baseline\":null,\"files\":[],\"messages\":\"\",\"fields\":\"invalid\"}";
  }
  const std::vector<PageName> names = conversionNames(result, request);
  std::string messages;
  for (const PageRun& run : result.runs) messages += run.messages;
  // The double-byte run's report, or the single-byte one's when only that made a file.
  const auto made = std::find_if(result.runs.begin(), result.runs.end(), [](const PageRun& run) { return !run.report.problem; });
  const ConversionReport& full = (made != result.runs.end() ? *made : result.runs.front()).report;
  bool ok = !full.problem;
  // Drawn with results beyond 32 bits: the converter's own messages may differ from the command
  // line's as its files may (a refusal too), and only the page's words are shown.
  if (result.beyond32Bits) {
    ok = false;
    messages = beyond32BitsWords(request);
  }
  // The files, the double-byte one first, with what kestrow-dump reads back from them.
  std::string doubleByte, singleByte;
  std::int32_t firstHeight = 0;
  for (const PageRun& run : result.runs) {
    if (!ok || run.report.problem) continue;
    std::int32_t height = 0;
    bool single = false;
    std::string error;
    const std::string file = fileJson(run, request.fontName, height, single, error);
    if (!error.empty()) {
      ok = false;
      messages += error + "\n";
      break;
    }
    (single ? singleByte : doubleByte) = file;
    if (firstHeight == 0 || !single) firstHeight = height;
  }
  const bool outline = full.outline;
  std::string json = "{\"ok\":" + std::string(ok ? "true" : "false") +
                     ",\"status\":" + (ok || (full.problem && !result.beyond32Bits) ? std::to_string(full.status) : "null") +
                     ",\"outline\":" + (outline ? "true" : "false") + ",\"strikes\":" + jsonNumbers(full.strikes) +
                     ",\"baseline\":" + (ok && outline && full.baseline ? std::to_string(*full.baseline) : "null") +
                     ",\"codes\":" + (request.coding == DeviceCoding::Unicode ? "\"unicode\"" : "\"sjis\"") +
                     ",\"messages\":" + jsonString(pageWords(messages, names));
  const FontKind kind = outline                ? FontKind::Outline
                        : full.singleByteCodes ? FontKind::SingleByteBitmap
                                               : FontKind::BdfBitmap;
  // A font refused before its kind was known (no font at all, often) leaves every field open.
  if (outline || !full.problem) json += ",\"options\":" + optionsJson(kind);
  if (!ok) return json + ",\"files\":[]}";
  // Whether the text cuts the files: --only goes with every font but a single-byte bitmap font,
  // which is converted whole.
  json += ",\"textCuts\":" + std::string(optionGoesWith(Option::Only, kind) ? "true" : "false");
  const std::string files = doubleByte.empty() || singleByte.empty() ? doubleByte + singleByte
                                                                     : doubleByte + "," + singleByte;
  // The text's header is named as the files are, with T: IPAG16T.H beside IPAG16Z.FNT.
  const std::string textHeader = shortNameStem(request.fontName, firstHeight, ShortNameKind::TextHeader) + ".H";
  return json + ",\"files\":[" + files + "],\"textHeader\":{\"name\":" + jsonString(textHeader) + "}}";
}

// The page's request to share the drawing of the font `fontName` in `folder` with the fields
// `size`, `baseline` (below 0: the rule's), `only` (the text is not needed: sharing never depends
// on it) and `codes`.
PageRequest shareRequest(const char* fontName, int size, int baseline, int only, const char* codes) {
  PageRequest request{size, baseline, std::nullopt, std::nullopt, codingNamed(codes), fontName, ""};
  if (only != 0) request.only = OnlySetting{std::string(TEXT_NAME), std::string()};
  return request;
}

// Whether the page's conversion of the font draws its glyphs in shares first: an outline font
// (not inside gzip data) with valid fields, whose conversion draws most of its glyphs (cut to a
// text with a baseline given, it draws only the text's).
bool drawnInShares(const std::string& path, const PageRequest& request) {
  return fieldsValid(request) && !(request.only && request.baseline >= 0) && formatOfFile(path) == FontFormat::Outline;
}

}  // namespace

extern "C" {

// The ranges of the page's number fields, as the command line checks --size and --baseline:
// {size:{low,high}, baseline:{low,high}}.
EMSCRIPTEN_KEEPALIVE const char* kestrow_limits() {
  reply = "{\"size\":" + jsonRange(SIZE_SETTING) + ",\"baseline\":" + jsonRange(BASELINE_SETTING) + "}";
  return reply.c_str();
}

// Converts the font `fontName` in the folder `folder` as the page asks, into files in the folder
// `outputFolder`; the messages name the font by `fontName`. `size` and `baseline` are the page's
// fields: a size outside its range means the fields hold no valid value (an outline font is then
// not converted; a bitmap font, which uses neither, is); a baseline below 0 leaves it to the rule.
// `text` (`textSize` bytes of UTF-8) is what `only` cuts a double-byte font to; `charset` ("jis",
// "unicode", "single" or empty) is how a bitmap font's codes are read, `codes` ("unicode" or
// "sjis") how the files are coded. An outline font gives two files, the single-byte one drawn with
// the baseline the double-byte one was. Answers the page's result:
//   {ok, status, outline, strikes, options ({charset, size, baseline}: which fields go with the
//   font's kind), baseline, codes, messages, files, textHeader, textCuts (whether
//   --only cuts such a font: not a single-byte bitmap font)} or, for an outline
//   font without valid fields, {ok:false, outline:true, strikes, fields:"invalid", ...};
// each file {kind ("full" double-byte, "half" single-byte), path, name, header:{name}, cell,
// glyphs, blocks, notes, codes (a single-byte file's codes that hold a glyph)}.
EMSCRIPTEN_KEEPALIVE const char* kestrow_convert_font(int size, int baseline, int only, const char* text, int textSize,
                                                      const char* folder, const char* fontName, const char* charset,
                                                      const char* codes, const char* outputFolder) {
  // Emscripten starts with a umask of 0777, which would leave the files written with no
  // permission bits at all: the usual one of a shell.
  ::umask(022);
  std::set_new_handler(throwOutOfMemory);
  PageRequest request{size,
                      baseline,
                      std::nullopt,
                      charsetNamed(charset),
                      codingNamed(codes),
                      fontName,
                      outputFolder};
  if (only != 0) request.only = OnlySetting{std::string(TEXT_NAME), std::string(text, static_cast<std::size_t>(textSize))};
  if (::chdir(folder) != 0) {
    predrawn = PredrawnGlyphs();
    reply = "{\"error\":" + jsonString("no folder for " + request.fontName) + "}";
    return reply.c_str();
  }
  const unsigned long overflows = kestrow_freetype_overflows;
  PageResult result = convertForPage(request);
  result.beyond32Bits = kestrow_freetype_overflows != overflows;
  reply = pageResultJson(result, request);
  ::chdir("/");
  predrawn = PredrawnGlyphs();  // drawn for this conversion only
  return reply.c_str();
}

// Whether the font `fontName` in `folder` is drawn in shares ahead of its conversion with the
// page's fields (see kestrow_draw_share; the font's first bytes are enough). Answers {share}.
EMSCRIPTEN_KEEPALIVE const char* kestrow_shares_font(const char* folder, const char* fontName, int size, int baseline,
                                                     int only, const char* codes) {
  const bool share =
      drawnInShares(std::string(folder) + "/" + fontName, shareRequest(fontName, size, baseline, only, codes));
  reply = std::string("{\"share\":") + (share ? "true" : "false") + "}";
  return reply.c_str();
}

// Draws share `part` of `parts` of the glyphs that the page's conversion of the outline font
// `fontName` in `folder` with its fields (`size`, `baseline`, `only`, `codes`) draws, as it draws
// them, and keeps them for that conversion. Answers {share, glyphs}: whether the font is drawn in
// shares (kestrow_shares_font), and how many glyphs were kept (none when FreeType cannot open the
// font: the conversion says why).
EMSCRIPTEN_KEEPALIVE const char* kestrow_draw_share(const char* folder, const char* fontName, int size, int baseline,
                                                    int only, const char* codes, int part, int parts) {
  std::set_new_handler(throwOutOfMemory);
  predrawn = PredrawnGlyphs();
  shareBytes.clear();
  const std::string path = std::string(folder) + "/" + fontName;
  const PageRequest request = shareRequest(fontName, size, baseline, only, codes);
  const bool share = drawnInShares(path, request) && part >= 0 && part < parts;
  if (share) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    FileBytes bytes;
    const unsigned long overflows = kestrow_freetype_overflows;
    if (fd >= 0 && ::fstat(fd, &info) == 0 &&
        readBounded(fd, bytes, GZIP_MAX_OUTPUT, static_cast<std::size_t>(info.st_size)).error == 0)
      drawOutlineShare(bytes, settingsFor(request, true, cutsToText(request)), static_cast<std::uint32_t>(part),
                       static_cast<std::uint32_t>(parts), predrawn);
    if (fd >= 0) ::close(fd);
    // Glyphs drawn with results beyond 32 bits are left to the conversion, which draws them again
    // and counts them (a helper's count stays in its own module).
    if (kestrow_freetype_overflows != overflows) predrawn = PredrawnGlyphs();
  }
  reply = std::string("{\"share\":") + (share ? "true" : "false") + ",\"glyphs\":" + std::to_string(predrawn.size()) + "}";
  return reply.c_str();
}

// The glyphs kestrow_draw_share kept, as bytes for kestrow_take_share in another worker: their
// address; kestrow_share_size() gives their size. They stay until the next call.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* kestrow_share_bytes() {
  shareBytes = predrawn.encode();
  predrawn = PredrawnGlyphs();
  return shareBytes.data();
}
EMSCRIPTEN_KEEPALIVE std::size_t kestrow_share_size() { return shareBytes.size(); }

// Adds another worker's share (`size` bytes at `bytes`, from kestrow_share_bytes) to the glyphs
// the next conversion takes. Answers {} or {error}.
EMSCRIPTEN_KEEPALIVE const char* kestrow_take_share(const std::uint8_t* bytes, int size) {
  std::set_new_handler(throwOutOfMemory);
  const Status taken = predrawn.take(std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(size)));
  reply = taken.isOk() ? "{}" : "{\"error\":" + jsonString(taken.message()) + "}";
  return reply.c_str();
}

// `kestrow-dump --c-array NAME PATH`, NAME the array named after the file's name up to its dot
// (SHNMK16Z.FNT: shnmk16z): its text goes to the worker's onHeaderPart as UTF-8 bytes, piece by
// piece; answers {} or {error} (kestrow-dump's words).
EMSCRIPTEN_KEEPALIVE const char* kestrow_header(const char* path) {
  std::set_new_handler(throwOutOfMemory);
  const std::string_view fileName = std::string_view(path).substr(std::string_view(path).rfind('/') + 1);
  const std::string arrayName = cArrayNameOfStem(fileName.substr(0, fileName.find('.')));
  const char* headerArgs[] = {"kestrow-dump", "--c-array", arrayName.c_str(), path};
  HeaderSink header;
  StringSink headerMessages;
  if (runDump(parseDumpCommandLine(4, headerArgs), header, headerMessages) == DUMP_OK)
    reply = "{}";
  else
    reply = "{\"error\":" + jsonString(pageWords(headerMessages.text_, placedFileNames({path}))) + "}";
  return reply.c_str();
}

// `kestrow-dump --codes CODES --c-codes NAME TEXTPATH FULLPATH [HALFPATH]` (either file path may
// be empty, not both): the header for firmware that draws the text with the files goes to the
// worker's onHeaderPart as `kestrow_header` sends its own; answers {messages} (kestrow-dump's
// `no glyph for` line when the files lack some of the text's characters, else empty) or {error}.
EMSCRIPTEN_KEEPALIVE const char* kestrow_codes_header(const char* textPath, const char* halfPath,
                                                      const char* fullPath, const char* name, const char* codes) {
  std::set_new_handler(throwOutOfMemory);
  std::vector<const char*> args = {"kestrow-dump", "--codes", codes, "--c-codes", name, textPath};
  for (const char* path : {fullPath, halfPath})
    if (*path != '\0') args.push_back(path);
  HeaderSink header;
  StringSink messages;
  const std::vector<PageName> names = placedFileNames({textPath, halfPath, fullPath});
  if (runDump(parseDumpCommandLine(static_cast<int>(args.size()), args.data()), header, messages) == DUMP_OK)
    reply = "{\"messages\":" + jsonString(pageWords(messages.text_, names)) + "}";
  else
    reply = "{\"error\":" + jsonString(pageWords(messages.text_, names)) + "}";
  return reply.c_str();
}

// Draws the UTF-8 `text` (`textSize` bytes: a NUL is a character like any other, as in the text
// that kestrow_convert_font cuts to) with the single-byte file `halfPath` and the double-byte file
// `fullPath` (either may be empty), coded as `codes` says ("sjis" or "unicode"), as
// `kestrow-dump --codes CODES --text` does; answers {width, height, missing} (the distinct
// characters drawn as empty boxes), the pixels left for kestrow_preview_pixels(), or {error}.
EMSCRIPTEN_KEEPALIVE const char* kestrow_preview(const char* text, int textSize, const char* halfPath,
                                                 const char* fullPath, const char* codes) {
  std::set_new_handler(throwOutOfMemory);
  FontxContents half, full;
  for (const auto& [path, font] : {std::pair{halfPath, &half}, std::pair{fullPath, &full}}) {
    if (*path == '\0') continue;
    if (const Status read = readFontxFile(path, *font); !read.isOk()) {
      reply = "{\"error\":" + jsonString(pageWords(read.message(), placedFileNames({halfPath, fullPath}))) + "}";
      return reply.c_str();
    }
  }
  TextPreview preview;
  const std::string_view drawnText(text, static_cast<std::size_t>(textSize));
  const Status drawn = previewText(drawnText, *halfPath != '\0' ? &half : nullptr, *fullPath != '\0' ? &full : nullptr,
                                   preview, codingNamed(codes));
  if (!drawn.isOk()) {
    reply = "{\"error\":" + jsonString(pageWords(drawn.message(), placedFileNames({halfPath, fullPath}))) + "}";
    return reply.c_str();
  }
  previewPixels.resize(preview.picture.pixels.size());
  for (std::size_t i = 0; i < previewPixels.size(); ++i) previewPixels[i] = preview.picture.pixels[i] == Picture::INK;
  std::string missing;
  for (const char32_t c : preview.missingCharacters) missing += (missing.empty() ? "" : ",") + jsonCharacter(c);
  reply = "{\"width\":" + std::to_string(preview.picture.width) + ",\"height\":" +
          std::to_string(preview.picture.height) + ",\"missing\":[" + missing + "]}";
  return reply.c_str();
}

// The pixels of the last kestrow_preview(): width x height bytes, rows top to bottom, 1 = ink.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* kestrow_preview_pixels() { return previewPixels.data(); }

}  // extern "C"
