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

#include "base/file_io.h"
#include "codes/device_codes.h"
#include "codes/value_words.h"
#include "core/predrawn_glyphs.h"
#include "job/font_input.h"
#include "job/job.h"
#include "job/report_text.h"
#include "job/options.h"
#include "job/settings.h"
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
class WebEvents final : public JobEvents {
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
  // Each conversion's text, the report's lines after the reading's.
  void conversionEnded(const ConversionReport& report) override {
    endProgress();
    StringSink closing;
    printReport(report, closing);
    texts_.push_back(text_ + closing.text_);
    text_.clear();
    glyphs_ = 0;
  }
  void conversionSetAside(std::size_t index) override { texts_[index].clear(); }

  // What the conversions shown said, in order.
  std::string text() const {
    std::string all;
    for (const std::string& text : texts_) all += text;
    return all;
  }

 private:
  static constexpr double PROGRESS_INTERVAL = 100;  // milliseconds

  void endProgress() {
    if (!inProgress_) return;
    inProgress_ = false;
    text_ += "converted " + std::to_string(glyphs_) + " glyphs\n";
  }

  std::string text_;
  std::vector<std::string> texts_;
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

std::string jsonRange(const NumberSetting& setting) {
  return "{\"low\":" + std::to_string(setting.low) + ",\"high\":" + std::to_string(setting.high) + "}";
}

// What the page's messages call the text a font is cut to: "kept 3 of 7 glyphs for the
// characters of the text".
constexpr std::string_view TEXT_NAME = "the text";

// A written file as the page lists it, by the 8.3 name the job gave it, with the name of its C
// header, or kestrow-dump's words when it cannot be read back.
std::string fileJson(const ConversionReport& report, std::int32_t& height, bool& singleByte, std::string& error) {
  const std::string& path = report.files.front().path;
  FontxContents font;
  if (const Status read = readFontxFile(path, font); !read.isOk()) {
    error = read.message();
    return "";
  }
  height = font.cell.height;
  singleByte = font.codeKind == FontxCodeKind::SingleByte;
  const std::string name = path.substr(path.rfind('/') + 1);
  const std::string stem = name.substr(0, name.find('.'));
  const std::string noteLines = deviceNotes(font);
  std::string notes;
  for (std::size_t at = 0; at < noteLines.size();) {
    const std::size_t end = noteLines.find('\n', at);
    notes += (notes.empty() ? "" : ",") + jsonString(std::string_view(noteLines).substr(at, end - at));
    at = end + 1;
  }
  std::string json = "{\"kind\":\"" + std::string(singleByte ? "half" : "full") + "\",\"path\":" + jsonString(path) +
                     ",\"name\":" + jsonString(name) + ",\"header\":{\"name\":" + jsonString(stem + ".H") +
                     "},\"cell\":{\"width\":" + std::to_string(font.cell.width) +
                     ",\"height\":" + std::to_string(font.cell.height) + "},\"glyphs\":" +
                     std::to_string(font.glyphCount) + ",\"blocks\":" + std::to_string(singleByte ? 0 : font.blocks.size()) +
                     ",\"notes\":[" + notes + "]";
  // A single-byte file has 256 slots: the codes that hold a glyph, as kestrow counts them.
  if (singleByte && report.singleByteCodes) json += ",\"codes\":" + std::to_string(*report.singleByteCodes);
  return json + "}";
}

// Which of the page's fields go with a font of `kind`, as the converter's rules say.
std::string optionsJson(FontKind kind) {
  const auto goes = [kind](Option option) { return optionGoesWith(option, kind) ? "true" : "false"; };
  return std::string("{\"charset\":") + goes(Option::Charset) + ",\"size\":" + goes(Option::Size) +
         ",\"baseline\":" + goes(Option::Baseline) + "}";
}

// The names the user knows the page's paths by: a file the job wrote in the page's folder by its
// own name, the folder itself as the page's (the font is named by its own name already: it is
// read in its folder).
std::vector<PageName> conversionNames(const JobRequest& request) {
  return {{request.output + "/", ""}, {request.output, std::string(PAGE_FOLDER_WORDS)}};
}

// Why the page offers no file of a font that FreeType drew with results beyond its 32 bits.
std::string beyond32BitsWords(const JobRequest& request) {
  return "cannot convert " + request.fontName +
         " in the page: drawing it took numbers beyond the 32 bits of the page's FreeType (the command "
         "line's has 64), so its files could differ from kestrow's; convert it with kestrow\n";
}

std::string pageResultJson(const JobResult& result, const JobRequest& request, std::string messages,
                           bool beyond32Bits) {
  if (result.sizeNotGiven) {
    return "{\"ok\":false,\"status\":null,\"outline\":true,\"strikes\":" + jsonNumbers(result.strikes) +
           ",\"options\":" + optionsJson(FontKind::Outline) +
           ",\"baseline\":null,\"files\":[],\"messages\":\"\",\"fields\":\"invalid\"}";
  }
  const std::vector<PageName> names = conversionNames(request);
  // The double-byte conversion's report, or the single-byte one's when only that made a file.
  const auto made = std::find_if(result.conversions.begin(), result.conversions.end(),
                                 [](const ConversionReport& report) { return !report.problem; });
  const ConversionReport& full = made != result.conversions.end() ? *made : result.conversions.front();
  bool ok = !full.problem;
  // Drawn with results beyond 32 bits: the converter's own messages may differ from the command
  // line's as its files may (a refusal too), and only the page's words are shown.
  if (beyond32Bits) {
    ok = false;
    messages = beyond32BitsWords(request);
  }
  // The files, the double-byte one first, with what kestrow-dump reads back from them.
  std::string doubleByte, singleByte;
  std::int32_t firstHeight = 0;
  for (const ConversionReport& report : result.conversions) {
    if (!ok || report.problem) continue;
    std::int32_t height = 0;
    bool single = false;
    std::string error;
    const std::string file = fileJson(report, height, single, error);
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
                     ",\"status\":" + (ok || (full.problem && !beyond32Bits) ? std::to_string(full.status) : "null") +
                     ",\"outline\":" + (outline ? "true" : "false") + ",\"strikes\":" + jsonNumbers(full.strikes) +
                     ",\"baseline\":" + (ok && outline && full.baseline ? std::to_string(*full.baseline) : "null") +
                     ",\"codes\":" + (request.settings.codes == DeviceCoding::Unicode ? "\"unicode\"" : "\"sjis\"") +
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

// The page's request for the font `input`, which messages call `fontName`, with its fields: `size`
// (outside its range: the field holds no valid size), `baseline` (below 0: the rule's),
// `only` with `text` (the text to cut to), `charset` ("jis", "unicode", "single" or empty: the
// font's own) and `codes` ("unicode", else Shift_JIS); its files go to `outputFolder`.
JobRequest pageRequest(std::string input, const char* fontName, int size, int baseline, int only,
                       std::string_view text, const char* charset, const char* codes, const char* outputFolder) {
  JobRequest request;
  request.asThePage = true;
  request.fontName = fontName;
  request.input = std::move(input);
  request.output = outputFolder;
  Settings& settings = request.settings;
  settings.size = size;
  if (baseline >= 0) settings.baseline = baseline;
  if (only != 0) settings.only = OnlySetting{std::string(TEXT_NAME), std::string(text)};
  settings.charset = valueNamed<Charset>(charset);  // none: the font's own
  settings.codes = valueNamed<DeviceCoding>(codes).value_or(DeviceCoding::ShiftJis);
  return request;
}

}  // namespace

extern "C" {

// The ranges of the page's number fields, as the command line checks --size and --baseline:
// {size:{low,high}, baseline:{low,high}}.
EMSCRIPTEN_KEEPALIVE const char* kestrow_limits() {
  reply = "{\"size\":" + jsonRange(SIZE_SETTING) + ",\"baseline\":" + jsonRange(BASELINE_SETTING) + "}";
  return reply.c_str();
}

// Converts the font `fontName` in the folder `folder` as the page asks (see pageRequest), into
// files named in the folder `outputFolder`; the messages name the font by `fontName`. Answers the
// page's result:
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
  // Read in its folder, the font is named by its own name in every message. "-" alone would be
  // standard input; "./-" names the file, as on the command line in its folder.
  const JobRequest request = pageRequest(std::string_view(fontName) == STANDARD_STREAM ? "./-" : fontName, fontName,
                                         size, baseline, only, std::string_view(text, static_cast<std::size_t>(textSize)),
                                         charset, codes, outputFolder);
  if (::chdir(folder) != 0) {
    predrawn = PredrawnGlyphs();
    reply = "{\"error\":" + jsonString("no folder for " + request.fontName) + "}";
    return reply.c_str();
  }
  const unsigned long overflows = kestrow_freetype_overflows;
  WebEvents events;
  const JobResult result = runJob(request, events, predrawn.empty() ? nullptr : &predrawn);
  reply = pageResultJson(result, request, events.text(), kestrow_freetype_overflows != overflows);
  ::chdir("/");
  predrawn = PredrawnGlyphs();  // drawn for this conversion only
  return reply.c_str();
}

// Whether the font `fontName` in `folder` is drawn in shares ahead of its conversion with the
// page's fields (see kestrow_draw_share; the font's first bytes are enough). Answers {share}.
EMSCRIPTEN_KEEPALIVE const char* kestrow_shares_font(const char* folder, const char* fontName, int size, int baseline,
                                                     int only, const char* codes) {
  // The text is not needed: sharing never depends on it.
  const bool share = drawnAhead(pageRequest(std::string(folder) + "/" + fontName, fontName, size, baseline, only, "", "", codes, "")).has_value();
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
  const JobRequest request = pageRequest(std::string(folder) + "/" + fontName, fontName, size, baseline, only, "", "", codes, "");
  const std::optional<Settings> drawing = drawnAhead(request);
  const bool share = drawing && part >= 0 && part < parts;
  if (share) {
    const int fd = ::open(request.input.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    FileBytes bytes;
    const unsigned long overflows = kestrow_freetype_overflows;
    if (fd >= 0 && ::fstat(fd, &info) == 0 &&
        readBounded(fd, bytes, GZIP_MAX_OUTPUT, static_cast<std::size_t>(info.st_size)).error == 0)
      drawOutlineShare(bytes, *drawing, static_cast<std::uint32_t>(part), static_cast<std::uint32_t>(parts), predrawn);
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
                                   preview, valueNamed<DeviceCoding>(codes).value_or(DeviceCoding::ShiftJis));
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
