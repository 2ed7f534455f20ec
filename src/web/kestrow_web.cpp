// kestrow in the browser: the converter's run and kestrow-dump's pieces behind the few functions
// that the Web Worker (web/kestrow-worker.js) calls, on files in emscripten's file system. Each
// answers with a JSON object, which stays valid until the next call.
#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/command_line.h"
#include "app/run.h"
#include "codes/device_codes.h"
#include "dump/dump_command_line.h"
#include "dump/dump_run.h"
#include "dump/text_preview.h"
#include "fontx/fontx_reader.h"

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

// The coding as the command lines name it: "unicode", or Shift_JIS for anything else ("sjis").
DeviceCoding codingNamed(std::string_view codes) {
  return codes == "unicode" ? DeviceCoding::Unicode : DeviceCoding::ShiftJis;
}

}  // namespace

extern "C" {

// Runs kestrow with `argv` (its first entry the program's name; the last two the input and the
// output) as the command line would, and answers {status, outline, strikes, baseline, glyphs,
// singleByteCodes, messages}: the exit status, what was learnt of the font (baseline null but for
// an outline font drawn), the glyphs converted, the codes that hold a glyph in a single-byte file
// (null for any other) and the messages.
EMSCRIPTEN_KEEPALIVE const char* kestrow_convert(int argc, const char* const* argv) {
  // Emscripten starts with a umask of 0777, which would leave the files written with no
  // permission bits at all: the usual one of a shell.
  ::umask(022);
  std::set_new_handler(throwOutOfMemory);
  const CommandLine line = parseCommandLine(argc, argv);
  if (line.action == CommandLine::Action::Help || line.action == CommandLine::Action::Version) {
    StringSink text;
    const int status = runConverter(line, text);
    reply = "{\"status\":" + std::to_string(status) +
            ",\"outline\":false,\"strikes\":[],\"baseline\":null,\"glyphs\":0,\"singleByteCodes\":null,\"messages\":" +
            jsonString(text.text_) + "}";
    return reply.c_str();
  }
  WebEvents events;
  const ConversionReport report = line.action == CommandLine::Action::Convert
                                      ? runConversion(line.settings, line.inputPath, line.outputPath, events)
                                      : usageReport(line.problem);
  reply = "{\"status\":" + std::to_string(report.status) + ",\"outline\":" + (report.outline ? "true" : "false") +
          ",\"strikes\":" + jsonNumbers(report.strikes) +
          ",\"baseline\":" + (report.baseline ? std::to_string(*report.baseline) : "null") +
          ",\"glyphs\":" + std::to_string(events.glyphs()) + ",\"singleByteCodes\":" +
          (report.singleByteCodes ? std::to_string(*report.singleByteCodes) : "null") +
          ",\"messages\":" + jsonString(events.text(report)) + "}";
  return reply.c_str();
}

// A written FONTX2 file as kestrow-dump sees it: answers {cell:{width,height}, glyphs, blocks,
// notes} (the `note:` lines that `kestrow-dump FILE` prints), or {error}. The C header is made only when
// asked for, by kestrow_header().
EMSCRIPTEN_KEEPALIVE const char* kestrow_describe(const char* path) {
  std::set_new_handler(throwOutOfMemory);
  FontxContents font;
  if (const Status read = readFontxFile(path, font); !read.isOk()) {
    reply = "{\"error\":" + jsonString(read.message()) + "}";
    return reply.c_str();
  }
  const std::string deviceNoteLines = deviceNotes(font);
  std::string notes;
  for (std::size_t at = 0; at < deviceNoteLines.size();) {
    const std::size_t end = deviceNoteLines.find('\n', at);
    notes += (notes.empty() ? "" : ",") + jsonString(std::string_view(deviceNoteLines).substr(at, end - at));
    at = end + 1;
  }
  reply = "{\"cell\":{\"width\":" + std::to_string(font.cell.width) + ",\"height\":" + std::to_string(font.cell.height) +
          "},\"glyphs\":" + std::to_string(font.glyphCount) + ",\"blocks\":" + std::to_string(font.blocks.size()) +
          ",\"notes\":[" + notes + "]}";
  return reply.c_str();
}

// `kestrow-dump --c-array ARRAYNAME PATH`: its text goes to the worker's onHeaderPart as UTF-8
// bytes, piece by piece; answers {} or {error} (kestrow-dump's words).
EMSCRIPTEN_KEEPALIVE const char* kestrow_header(const char* path, const char* arrayName) {
  std::set_new_handler(throwOutOfMemory);
  const char* headerArgs[] = {"kestrow-dump", "--c-array", arrayName, path};
  HeaderSink header;
  StringSink headerMessages;
  if (runDump(parseDumpCommandLine(4, headerArgs), header, headerMessages) == DUMP_OK)
    reply = "{}";
  else
    reply = "{\"error\":" + jsonString(headerMessages.text_) + "}";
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
  if (runDump(parseDumpCommandLine(static_cast<int>(args.size()), args.data()), header, messages) == DUMP_OK)
    reply = "{\"messages\":" + jsonString(messages.text_) + "}";
  else
    reply = "{\"error\":" + jsonString(messages.text_) + "}";
  return reply.c_str();
}

// Draws the UTF-8 `text` with the single-byte file `halfPath` and the double-byte file
// `fullPath` (either may be empty), coded as `codes` says ("sjis" or "unicode"), as
// `kestrow-dump --codes CODES --text` does; answers {width, height, missing} (the distinct
// characters drawn as empty boxes), the pixels left for kestrow_preview_pixels(), or {error}.
EMSCRIPTEN_KEEPALIVE const char* kestrow_preview(const char* text, const char* halfPath, const char* fullPath,
                                                 const char* codes) {
  std::set_new_handler(throwOutOfMemory);
  FontxContents half, full;
  for (const auto& [path, font] : {std::pair{halfPath, &half}, std::pair{fullPath, &full}}) {
    if (*path == '\0') continue;
    if (const Status read = readFontxFile(path, *font); !read.isOk()) {
      reply = "{\"error\":" + jsonString(read.message()) + "}";
      return reply.c_str();
    }
  }
  TextPreview preview;
  const Status drawn = previewText(text, *halfPath != '\0' ? &half : nullptr, *fullPath != '\0' ? &full : nullptr, preview,
                                   codingNamed(codes));
  if (!drawn.isOk()) {
    reply = "{\"error\":" + jsonString(drawn.message()) + "}";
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
