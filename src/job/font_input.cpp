// Telling the input's format by its first bytes, checking that the options go with it, and
// handing it to the source that reads it.
#include "job/font_input.h"

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <vector>

#include "job/options.h"
#include "job/second_half.h"
#include "base/file_io.h"
#include "bdf/bdf_reader.h"
#include "bdf/line_source.h"
#include "core/outline_conversion.h"
#include "freetype/outline_drawer.h"
#include "freetype/pcf_source.h"
#include "input/font_format.h"
#include "input/gzip.h"

namespace {

InputOutcome outcomeOf(InputOutcome::Kind kind, std::string message, bool afterReading) {
  InputOutcome outcome;
  outcome.kind = kind;
  outcome.message = std::move(message);
  outcome.afterReading = afterReading;
  return outcome;
}
InputOutcome misused(Misuse misuse) {
  InputOutcome outcome = outcomeOf(InputOutcome::Kind::Misused, std::move(misuse.message), false);
  outcome.misusedOption = misuse.option;
  return outcome;
}

InputOutcome readOf(Conversion& conversion) {
  InputOutcome outcome;
  outcome.font = conversion.takeFont();
  return outcome;
}

InputOutcome cannotRead(const std::string& path, int error) {
  return outcomeOf(InputOutcome::Kind::Failed, posixError("cannot read " + path, error).message(), true);
}

InputOutcome cannotConvert(const std::string& path, const Status& status, bool begun) {
  // After the cell line and progress lines, on a line of its own.
  return outcomeOf(InputOutcome::Kind::Failed, "cannot convert " + path + ": " + status.message(), begun);
}

// What a run reads: the font's name, the settings and the --only text's codes, and where the
// conversion's events go.
struct InputRequest {
  const std::string& inputPath;
  const Settings& settings;
  const std::vector<bool>* onlyCodes;
  ConversionEvents& events;
  const PredrawnGlyphs* predrawn = nullptr;
};

// Why the settings do not go with a bitmap font (BDF or PCF), or none.
std::optional<Misuse> misusedForBitmap(const InputRequest& request, bool pcf) {
  return misuseFor(request.settings, pcf ? FontKind::PcfBitmap : FontKind::BdfBitmap, request.inputPath);
}

ConversionOptions bitmapOptions(const InputRequest& request, bool pcf) {
  return conversionOptionsOf(request.settings, request.onlyCodes, pcf ? FontKind::PcfBitmap : FontKind::BdfBitmap);
}

InputOutcome readBitmapFromMemory(std::span<const std::uint8_t> bytes, bool pcf, const InputRequest& request) {
  if (const auto misuse = misusedForBitmap(request, pcf)) return misused(*misuse);
  Conversion conversion(bitmapOptions(request, pcf), request.events);
  if (pcf) {
    if (const Status status = readPcfFont(bytes, conversion); !status.isOk())
      return cannotConvert(request.inputPath, status, conversion.font().hasCell);
  } else {
    LineSource lines(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    readBdfFont(lines, conversion);
  }
  return readOf(conversion);
}

// How an outline font's conversion with the settings draws its glyphs.
DrawnWith drawnWithOf(const Settings& settings) {
  return DrawnWith{settings.face.value_or(0), settings.size.value_or(0), settings.outline};
}

InputOutcome readOutline(std::span<const std::uint8_t> bytes, const InputRequest& request) {
  const Settings& settings = request.settings;
  const std::int32_t faceIndex = settings.face.value_or(0);
  // A font FreeType cannot read has none; the conversion below says why it fails.
  std::vector<std::int32_t> strikes;
  InputOutcome outcome = [&] {
    if (misuseFor(settings, FontKind::Outline, request.inputPath)) {
      // Refused before it is drawn: the face is opened only to list its strikes.
      bool hasOutlines = true;
      const Status strikesRead = outlineStrikes(bytes, faceIndex, strikes, &hasOutlines);
      if (!strikesRead.isOk()) strikes.clear();
      const auto misuse = misuseFor(settings, FontKind::Outline, request.inputPath, strikes, hasOutlines);
      if (misuse->kind == Misuse::Kind::SizeMissing && !strikesRead.isOk())
        return cannotConvert(request.inputPath, strikesRead, false);
      return misused(*misuse);
    }
    std::unique_ptr<GlyphDrawer> drawer;
    if (const Status status = openOutlineFont(bytes, faceIndex, *settings.size, settings.outline, drawer, &strikes);
        !status.isOk())
      return cannotConvert(request.inputPath, status, false);
    if (request.predrawn != nullptr && request.predrawn->drawnWith() == drawnWithOf(settings))
      drawer = std::make_unique<PredrawnDrawer>(std::move(drawer), *request.predrawn);
    Conversion conversion(conversionOptionsOf(settings, request.onlyCodes, FontKind::Outline), request.events);
    if (const Status status = convertOutlineFont(*drawer, outlineSettingsOf(settings), conversion); !status.isOk())
      return cannotConvert(request.inputPath, status, conversion.font().hasCell);
    return readOf(conversion);
  }();
  outcome.outline = true;
  outcome.strikes = std::move(strikes);
  return outcome;
}

// A binary font, or a font that came out of a gzip file, read whole from memory.
InputOutcome readFromMemory(std::span<const std::uint8_t> bytes, const InputRequest& request, bool decompressed) {
  switch (formatOf(bytes)) {
    case FontFormat::Bdf:
      return readBitmapFromMemory(bytes, false, request);
    case FontFormat::Pcf:
      return readBitmapFromMemory(bytes, true, request);
    case FontFormat::Gzip: {
      if (decompressed)
        return cannotConvert(request.inputPath, Status::error("it is gzip data inside gzip data"), false);
      std::vector<std::uint8_t> inflated;
      std::size_t ignored = 0;
      if (const Status status = gunzip(bytes, inflated, GZIP_MAX_OUTPUT, &ignored); !status.isOk())
        return cannotConvert(request.inputPath, status, false);
      InputOutcome outcome = readFromMemory(inflated, request, true);
      outcome.bytesAfterGzip = ignored;
      return outcome;
    }
    case FontFormat::Outline:
      return readOutline(bytes, request);
  }
  return outcomeOf(InputOutcome::Kind::Failed, "", false);
}

// Binary fonts are read whole: FreeType and zlib work on memory.
Status tooLarge() {
  return Status::error("it is larger than " + std::to_string(GZIP_MAX_OUTPUT) +
                       " bytes, the most kestrow reads of a binary font");
}

}  // namespace

InputOutcome readInputFont(int fd, const std::string& inputPath, const Settings& settings,
                           const std::vector<bool>* onlyCodes, ConversionEvents& events,
                           const PredrawnGlyphs* predrawn) {
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  const std::uint64_t total = regular ? static_cast<std::uint64_t>(info.st_size) : 0;
  const InputRequest request{inputPath, settings, onlyCodes, events, predrawn};
  FileBytes bytes(FORMAT_MAGIC_SIZE);
  const ReadResult first = readFully(fd, bytes.data(), bytes.size());
  if (first.error != 0) return cannotRead(inputPath, first.error);
  bytes.resize(first.size);
  if (formatOf(bytes) == FontFormat::Bdf) {
    if (const auto misuse = misusedForBitmap(request, false)) return misused(*misuse);
    // The fast path: lines as they come, the bytes already read first.
    Conversion conversion(bitmapOptions(request, false), events);
    LineSource lines(fd, inputPath, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    lines.reportReads([&events, total](std::uint64_t read) { events.inputRead(read, total); });
    // A large file's second half is read at the same time, on the second core: when the reading
    // began at the file's start, so that the lines' offsets are the file's (a descriptor handed
    // over part way through a file is read from where it stands).
    std::optional<SecondHalf> second;
    if (regular && ::lseek(fd, 0, SEEK_CUR) == static_cast<off_t>(bytes.size())) {
      second.emplace(fd, inputPath, total, conversion);
      second->joinAt(lines);
    }
    readBdfFont(lines, conversion);
    if (const Status read = lines.status(); !read.isOk())
      return outcomeOf(InputOutcome::Kind::Failed, read.message(), true);
    return readOf(conversion);
  }
  // A file whose size is known is refused before it is read; a pipe, once it has sent more than
  // the bound.
  if (regular && total > GZIP_MAX_OUTPUT) return cannotConvert(inputPath, tooLarge(), false);
  // A file's size sizes the buffer once, rather than growing it and copying it as it is read.
  if (const BoundedRead rest = readBounded(fd, bytes, GZIP_MAX_OUTPUT, static_cast<std::size_t>(total)); rest.error != 0)
    return cannotRead(inputPath, rest.error);
  else if (rest.more)
    return cannotConvert(inputPath, tooLarge(), false);
  events.inputRead(bytes.size(), total);
  return readFromMemory(bytes, request, false);
}

void drawOutlineShare(std::span<const std::uint8_t> bytes, const Settings& settings, std::uint32_t part,
                      std::uint32_t parts, PredrawnGlyphs& glyphs) {
  const DrawnWith with = drawnWithOf(settings);
  std::unique_ptr<GlyphDrawer> drawer;
  if (!openOutlineFont(bytes, with.face, with.size, with.ignoreStrikes, drawer).isOk()) return;
  // A Unicode-coded file holds every glyph of the font; cut to a text, only the text's.
  glyphs.drawShare(*drawer, with, part, parts, settings.codes == DeviceCoding::Unicode && !settings.only);
}

InputOutcome readInputFont(std::span<const std::uint8_t> bytes, const std::string& inputPath, const Settings& settings,
                           const std::vector<bool>* onlyCodes, ConversionEvents& events,
                           const PredrawnGlyphs* predrawn) {
  if (formatOf(bytes) != FontFormat::Bdf && bytes.size() > GZIP_MAX_OUTPUT)
    return cannotConvert(inputPath, tooLarge(), false);
  const InputRequest request{inputPath, settings, onlyCodes, events, predrawn};
  events.inputRead(bytes.size(), bytes.size());
  return readFromMemory(bytes, request, false);
}
