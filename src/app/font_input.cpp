// Telling the input's format by its first bytes, checking that the options go with it, and
// handing it to the source that reads it.
#include "app/font_input.h"

#include <sys/stat.h>

#include <memory>
#include <vector>

#include "base/file_io.h"
#include "bdf/bdf_reader.h"
#include "bdf/line_source.h"
#include "core/outline_conversion.h"
#include "freetype/freetype_source.h"
#include "input/font_format.h"
#include "input/gzip.h"

namespace {

InputOutcome outcomeOf(InputOutcome::Kind kind, std::string message) {
  InputOutcome outcome;
  outcome.kind = kind;
  outcome.message = std::move(message);
  return outcome;
}
InputOutcome failed(std::string message) { return outcomeOf(InputOutcome::Kind::Failed, std::move(message)); }
InputOutcome misused(std::string message) { return outcomeOf(InputOutcome::Kind::Misused, std::move(message)); }

InputOutcome readOf(Conversion& conversion) {
  InputOutcome outcome;
  outcome.font = conversion.takeFont();
  return outcome;
}

InputOutcome cannotRead(const std::string& path, int error) {
  return failed("\n" + posixError("cannot read " + path, error).message() + "\n");
}

InputOutcome cannotConvert(const std::string& path, const Status& status, bool begun) {
  // After the cell line and progress lines, on a line of its own.
  return failed(std::string(begun ? "\n" : "") + "cannot convert " + path + ": " + status.message() + "\n");
}

// The first option that only an outline font takes, or none.
const char* outlineOption(const CommandLine& line) {
  if (line.size) return "--size";
  if (line.baseline) return "--baseline";
  if (line.outline) return "--outline";
  if (line.singleByte) return "--single-byte";
  if (line.face) return "--face";
  if (line.width) return "--width";
  return nullptr;
}

// Why the command line does not go with a bitmap font (BDF or PCF), or none. Input that is no
// binary format is read as BDF text, whatever its name says: the message says so.
std::optional<std::string> misusedForBitmap(const CommandLine& line, bool pcf) {
  if (const char* option = outlineOption(line))
    return std::string(option) + " is for outline fonts; " + line.inputPath +
           (pcf ? " is a PCF bitmap font" : " is read as a BDF bitmap font");
  return std::nullopt;
}

InputOutcome readBitmapFromMemory(std::span<const std::uint8_t> bytes, bool pcf, const CommandLine& line,
                                  const ConversionOptions& options, MessageSink& out) {
  if (const auto misuse = misusedForBitmap(line, pcf)) return misused(*misuse);
  Conversion conversion(options, out);
  if (pcf) {
    if (const Status status = readPcfFont(bytes, conversion); !status.isOk())
      return cannotConvert(line.inputPath, status, conversion.font().hasCell);
  } else {
    LineSource lines(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    readBdfFont(lines, conversion);
  }
  return readOf(conversion);
}

std::string sizesText(const std::vector<std::int32_t>& sizes) {
  std::string text;
  for (const std::int32_t size : sizes) text += (text.empty() ? "" : ", ") + std::to_string(size);
  return text;
}

InputOutcome readOutline(std::span<const std::uint8_t> bytes, const CommandLine& line, ConversionOptions options,
                         MessageSink& out, FontFacts* facts) {
  const std::int32_t faceIndex = line.face.value_or(0);
  if (facts != nullptr) {
    facts->outline = true;
    // A font FreeType cannot read has none; the conversion below says why it fails.
    if (!outlineStrikes(bytes, faceIndex, facts->strikes).isOk()) facts->strikes.clear();
  }
  if (line.place)
    return misused("--place is for bitmap fonts; " + line.inputPath +
                   " is an outline font, whose glyphs stand on one baseline");
  if (line.charset)
    return misused("--charset is for bitmap fonts; " + line.inputPath + " is an outline font, read by its Unicode map");
  if (!line.size) {
    std::vector<std::int32_t> strikes;
    if (const Status status = outlineStrikes(bytes, faceIndex, strikes); !status.isOk())
      return cannotConvert(line.inputPath, status, false);
    return misused(line.inputPath + " is an outline font: --size gives its pixel size" +
                   (strikes.empty() ? std::string(" (it has no bitmap strikes)")
                                    : " (its bitmap strikes: " + sizesText(strikes) + ")"));
  }
  std::unique_ptr<GlyphDrawer> drawer;
  if (const Status status = openOutlineFont(bytes, faceIndex, *line.size, line.outline, drawer); !status.isOk())
    return cannotConvert(line.inputPath, status, false);
  options.charset = line.singleByte ? Charset::SingleByte : Charset::Unicode;
  options.place = true;
  options.singleBytesAreLatin1 = true;  // its values are code points: 80..FF are U+0080..U+00FF
  Conversion conversion(options, out);
  const OutlineSettings settings{*line.size, line.width, line.baseline, line.singleByte, line.codes};
  if (const Status status = convertOutlineFont(*drawer, settings, conversion); !status.isOk())
    return cannotConvert(line.inputPath, status, conversion.font().hasCell);
  if (facts != nullptr) facts->baseline = outlineBaselineOf(conversion.font());
  return readOf(conversion);
}

// A binary font, or a font that came out of a gzip file, read whole from memory.
InputOutcome readFromMemory(std::span<const std::uint8_t> bytes, const CommandLine& line,
                            const ConversionOptions& options, MessageSink& out, bool decompressed, FontFacts* facts) {
  switch (formatOf(bytes)) {
    case FontFormat::Bdf:
      return readBitmapFromMemory(bytes, false, line, options, out);
    case FontFormat::Pcf:
      return readBitmapFromMemory(bytes, true, line, options, out);
    case FontFormat::Gzip: {
      if (decompressed) return cannotConvert(line.inputPath, Status::error("it is gzip data inside gzip data"), false);
      std::vector<std::uint8_t> inflated;
      if (const Status status = gunzip(bytes, inflated); !status.isOk())
        return cannotConvert(line.inputPath, status, false);
      return readFromMemory(inflated, line, options, out, true, facts);
    }
    case FontFormat::Outline:
      return readOutline(bytes, line, options, out, facts);
  }
  return failed("");
}

// Binary fonts are read whole: FreeType and zlib work on memory.
Status tooLarge() {
  return Status::error("it is larger than " + std::to_string(GZIP_MAX_OUTPUT) +
                       " bytes, the most kestrow reads of a binary font");
}

}  // namespace

InputOutcome readInputFont(int fd, const CommandLine& line, ConversionOptions options, MessageSink& out,
                           FontFacts* facts) {
  std::vector<std::uint8_t> bytes(FORMAT_MAGIC_SIZE);
  const ReadResult first = readFully(fd, bytes.data(), bytes.size());
  if (first.error != 0) return cannotRead(line.inputPath, first.error);
  bytes.resize(first.size);
  if (formatOf(bytes) == FontFormat::Bdf) {
    if (const auto misuse = misusedForBitmap(line, false)) return misused(*misuse);
    // The fast path: lines as they come, the bytes already read first.
    Conversion conversion(options, out);
    LineSource lines(fd, line.inputPath, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    readBdfFont(lines, conversion);
    if (const Status read = lines.status(); !read.isOk()) return failed("\n" + read.message() + "\n");
    return readOf(conversion);
  }
  // A file whose size is known is refused before it is read; a pipe, once it has sent more than
  // the bound.
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) > GZIP_MAX_OUTPUT)
    return cannotConvert(line.inputPath, tooLarge(), false);
  if (const BoundedRead rest = readBounded(fd, bytes, GZIP_MAX_OUTPUT); rest.error != 0)
    return cannotRead(line.inputPath, rest.error);
  else if (rest.more)
    return cannotConvert(line.inputPath, tooLarge(), false);
  return readFromMemory(bytes, line, options, out, false, facts);
}

InputOutcome readInputFont(std::span<const std::uint8_t> bytes, const CommandLine& line, ConversionOptions options,
                           MessageSink& out, FontFacts* facts) {
  if (formatOf(bytes) != FontFormat::Bdf && bytes.size() > GZIP_MAX_OUTPUT)
    return cannotConvert(line.inputPath, tooLarge(), false);
  return readFromMemory(bytes, line, options, out, false, facts);
}
