// A job, start to end: the settings checked, each conversion's font read and closed, its file
// written, and the page's ways of making a pair.
#include "job/job.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>

#include "base/file_io.h"
#include "core/outline_conversion.h"
#include "fontx/fontx_format.h"
#include "fontx/fontx_writer.h"
#include "fontx/short_names.h"
#include "input/font_format.h"
#include "job/exit_status.h"
#include "job/font_input.h"
#include "job/options.h"

namespace {

// What a subset kept, and which of its characters the font has no glyph for.
SubsetReport subsetOf(const ConvertedFont& font, const OnlyText& only) {
  SubsetReport subset;
  subset.text = only.path;
  subset.kept = static_cast<std::int64_t>(font.glyphs.size());
  subset.of = subset.kept + font.notSelected;
  std::vector<bool> kept(std::size_t{1} << 16, false);
  for (std::int32_t code : font.glyphs.codes()) kept[static_cast<std::size_t>(code)] = true;
  for (const CodeAlias& alias : font.aliases) kept[static_cast<std::size_t>(alias.code)] = true;
  for (const auto& [character, code] : only.characters) {
    if (code != NO_CODE && kept[static_cast<std::size_t>(code)]) continue;
    if (subset.missing++ == 0) subset.firstMissing = character;
  }
  return subset;
}

// The whole file at `outputPath`, there once complete.
Status writeOutput(Env& env, const std::string& outputPath, const FontxHeader& header, const FontLayout& layout,
                   const GlyphList& glyphs) {
  std::unique_ptr<WritableFile> output;
  if (const Status opened = env.newWritableFile(outputPath, output); !opened.isOk()) return opened;
  if (const Status written = writeFontx(*output, header, layout, glyphs); !written.isOk()) return written;
  return output->commit();
}

int statusOf(RunProblem::Kind kind) {
  switch (kind) {
    case RunProblem::Kind::Usage: return EXIT_USAGE;
    case RunProblem::Kind::Refused: return EXIT_INPUT_OR_FONT_REFUSED;
    case RunProblem::Kind::OutputFailed: return EXIT_OUTPUT_FAILED;
  }
  return EXIT_INPUT_OR_FONT_REFUSED;
}

// Ends the report with a problem.
void fail(ConversionReport& report, RunProblem::Kind kind, std::string message, bool afterReading = false) {
  report.problem = RunProblem{kind, std::move(message), afterReading, std::nullopt};
  report.status = statusOf(kind);
}

// The --only text, from memory or from its file.
Status loadOnlyText(const OnlySetting& setting, DeviceCoding coding, OnlyText& only, Env& env) {
  if (setting.text) return onlyTextOf(*setting.text, setting.path, only, coding);
  return readOnlyText(setting.path, only, coding, env);
}

// Where a conversion writes its file: the path itself, or the folder where the file takes the 8.3
// name the page gives it, from the font's name and the cell's height, once the cell is known.
struct Destination {
  Env& env;
  std::string path;
  bool named = false;
  std::string fontName;
  std::string pathFor(const ConvertedFont& font) const {
    if (!named) return path;
    const ShortNameKind kind =
        font.charset == Charset::SingleByte ? ShortNameKind::SingleByte : ShortNameKind::DoubleByte;
    return path + "/" + shortNameStem(fontName, font.cell.height, kind) + ".FNT";
  }
};

void finish(const ConvertedFont& font, const Settings& settings, const OnlyText* only, const std::string& inputPath,
            const Destination& output, ConversionReport& report);

ConversionReport convert(const Settings& settings, const std::string& inputPath, const Destination& output,
                         ConversionEvents& events, const PredrawnGlyphs* predrawn) {
  if (std::optional<std::string> problem = settingsProblem(settings)) return usageReport(std::move(*problem));
  ConversionReport report;
  std::optional<OnlyText> only;
  if (settings.only) {
    only.emplace();
    if (const Status read = loadOnlyText(*settings.only, settings.codes, *only, output.env); !read.isOk()) {
      fail(report, RunProblem::Kind::Refused, read.message());
      return report;
    }
  }
  ReadableFile input;
  if (const int error = output.env.openReadable(inputPath, input); error != 0) {
    fail(report, RunProblem::Kind::Refused, posixError("cannot open " + inputPath, error).message());
    return report;
  }
  const std::vector<bool>* onlyCodes = only ? &only->codes : nullptr;
  InputOutcome outcome = input.inMemory()
                             ? readInputFont(input.bytes(), inputPath, settings, onlyCodes, events, predrawn)
                             : readInputFont(input.fd(), inputPath, settings, onlyCodes, events, predrawn);
  // Closed before the output is created, so input and output may be the same file.
  input.close();
  report.outline = outcome.outline;
  report.strikes = std::move(outcome.strikes);
  report.bytesAfterGzip = outcome.bytesAfterGzip;
  switch (outcome.kind) {
    case InputOutcome::Kind::Failed:
      fail(report, RunProblem::Kind::Refused, std::move(outcome.message), outcome.afterReading);
      return report;
    case InputOutcome::Kind::Misused:
      fail(report, RunProblem::Kind::Usage, std::move(outcome.message));
      report.problem->option = outcome.misusedOption;
      return report;
    case InputOutcome::Kind::Read:
      break;
  }
  if (report.outline) report.baseline = outlineBaselineOf(outcome.font);
  finish(outcome.font, settings, only ? &*only : nullptr, inputPath, output, report);
  return report;
}

void finish(const ConvertedFont& font, const Settings& settings, const OnlyText* only, const std::string& inputPath,
            const Destination& output, ConversionReport& report) {
  report.hasCell = font.hasCell;
  report.cell = font.cell;
  if (font.codeSetForSingleByte) {
    if (std::optional<Misuse> misuse = misuseFor(settings, FontKind::SingleByteBitmap, inputPath)) {
      fail(report, RunProblem::Kind::Usage, std::move(misuse->message));
      report.problem->option = misuse->option;
      return;
    }
  }
  if (font.unconvertedRegistry) {
    fail(report, RunProblem::Kind::Refused,
         "cannot convert " + inputPath + ": its character set is " + *font.unconvertedRegistry +
             "; kestrow converts JIS X 0208, ISO 10646 and single-byte fonts (--charset chooses one)");
    return;
  }
  const FontLayout layout = layoutOf(font);
  const std::size_t blockCount = blockCountOf(font, layout);
  reportReadFont(font, layout, blockCount, report);
  if (only && font.glyphs.storing()) report.subset = subsetOf(font, *only);
  if (const Status fits = checkFontFits(font, layout); !fits.isOk()) {
    fail(report, RunProblem::Kind::Refused, "cannot convert " + inputPath + ": " + fits.message());
    return;
  }
  FontxHeader header;
  if (settings.name) header.name = *settings.name;
  header.cell = font.cell;
  header.codeKind = font.charset == Charset::SingleByte ? FontxCodeKind::SingleByte : FontxCodeKind::DoubleByte;
  const std::string outputPath = output.pathFor(font);
  const Status written = writeOutput(output.env, outputPath, header, layout, font.glyphs);
  if (!written.isOk()) {
    fail(report, RunProblem::Kind::OutputFailed, written.message());
    return;
  }
  report.files.push_back(WrittenFile{outputPath, fontxSizeOf(font, layout)});
  report.status = EXIT_WRITTEN;
}

// The name the 8.3 names are made from: the one given, else the input's file name.
std::string fontNameOf(const JobRequest& request) {
  if (!request.fontName.empty()) return request.fontName;
  return request.input.substr(request.input.rfind('/') + 1);
}

// A job's conversions, each told to the events as it ends.
class Conversions {
 public:
  Conversions(const JobRequest& request, JobEvents& events) : request_(request), events_(events) {}

  ConversionReport run(const Settings& settings, const PredrawnGlyphs* predrawn = nullptr) {
    const Destination output{*request_.env, request_.output, true, fontNameOf(request_)};
    ConversionReport report = convert(settings, request_.input, output, events_, predrawn);
    events_.conversionEnded(report);
    ++ended_;
    return report;
  }
  // The conversion that ended last is not the job's: what it said is not shown.
  void setAsideLast() { events_.conversionSetAside(ended_ - 1); }
  // The one before it.
  void setAsideBeforeLast() { events_.conversionSetAside(ended_ - 2); }

 private:
  const JobRequest& request_;
  JobEvents& events_;
  std::size_t ended_ = 0;
};

JobResult resultOf(std::vector<ConversionReport> conversions) {
  JobResult result;
  result.conversions = std::move(conversions);
  for (const ConversionReport& report : result.conversions)
    if (report.problem) {
      result.status = report.status;
      break;
    }
  return result;
}

// The single-byte file of the pair whose double-byte file `doubleByte` made: drawn whole (--only
// keeps double-byte characters) on the baseline the rule chose for the double-byte file, which,
// given, spares measuring every glyph again.
void makeSingleByteHalf(Settings& settings, const ConversionReport& doubleByte) {
  settings.pair = false;
  settings.singleByte = true;
  settings.only.reset();
  settings.baseline = doubleByte.baseline;
}

// The command line's pair: both files, or the reason there are not.
JobResult runPair(const JobRequest& request, JobEvents& events, const PredrawnGlyphs* predrawn) {
  Conversions conversions(request, events);
  std::vector<ConversionReport> reports;
  reports.push_back(conversions.run(request.settings, predrawn));
  if (!reports.front().problem) {
    Settings half = request.settings;
    makeSingleByteHalf(half, reports.front());
    reports.push_back(conversions.run(half));
  }
  return resultOf(std::move(reports));
}

// The page's form: an outline font's size, and its baseline when one is given, in their ranges.
bool sizeGiven(const Settings& settings) {
  return settings.size && inRange(SIZE_SETTING, *settings.size) &&
         (!settings.baseline || inRange(BASELINE_SETTING, *settings.baseline));
}

// The settings of the page's form that go with a font: an outline font's size and baseline, a
// bitmap font's character set; the text to cut to when `cut`.
Settings pageSettingsFor(const Settings& form, bool outline, bool cut) {
  Settings settings;
  settings.codes = form.codes;
  settings.name = form.name;
  if (cut) settings.only = form.only;
  if (outline) {
    settings.size = form.size;
    settings.baseline = form.baseline;
  } else {
    settings.charset = form.charset;
  }
  return settings;
}

// The format the first bytes of the file announce; BDF when it cannot be read (the conversion
// says why).
FontFormat formatOfFile(Env& env, const std::string& path) {
  ReadableFile file;
  if (env.openReadable(path, file) != 0) return FontFormat::Bdf;
  if (file.inMemory()) return formatOf(file.bytes().first(std::min(file.bytes().size(), FORMAT_MAGIC_SIZE)));
  std::uint8_t bytes[FORMAT_MAGIC_SIZE];
  const ReadResult read = readFully(file.fd(), bytes, sizeof bytes);
  return formatOf(std::span<const std::uint8_t>(bytes, read.error == 0 ? read.size : 0));
}

// --only keeps double-byte characters: a font read as single-byte is converted whole.
bool cutsToText(const Settings& form) { return form.only && (!form.charset || onlyGoesWith(*form.charset)); }

// The page's way (see JobRequest::asThePage).
JobResult runAsThePage(const JobRequest& request, JobEvents& events, const PredrawnGlyphs* predrawn) {
  const Settings& form = request.settings;
  JobResult result;
  bool outline = formatOfFile(*request.env, request.input) == FontFormat::Outline;
  if (outline && !sizeGiven(form)) {
    result.sizeNotGiven = true;
    return result;
  }
  Conversions conversions(request, events);
  const bool cut = cutsToText(form);
  ConversionReport full = conversions.run(pageSettingsFor(form, outline, cut), predrawn);
  if (full.outline && !outline) {  // an outline font inside gzip data
    conversions.setAsideLast();
    if (!sizeGiven(form)) {
      result.sizeNotGiven = true;
      result.strikes = full.strikes;
      return result;
    }
    outline = true;
    full = conversions.run(pageSettingsFor(form, true, cut));
  }
  if (cut && full.problem && full.problem->option == Option::Only) {
    ConversionReport whole = conversions.run(pageSettingsFor(form, false, false));
    if (!whole.problem && whole.singleByteCodes) {
      conversions.setAsideBeforeLast();
      full = std::move(whole);
    } else {
      conversions.setAsideLast();
    }
  }
  // A font whose map has none of a double-byte file's characters (a Latin font) still has its
  // single-byte file to give; the refusal stays among the messages.
  const bool noDoubleByteCharacters = full.outline && full.read && full.glyphsInInput == 0;
  const bool pair = full.outline && (!full.problem || noDoubleByteCharacters);
  std::vector<ConversionReport> reports;
  reports.push_back(std::move(full));
  if (pair) {
    Settings half = pageSettingsFor(form, true, false);
    makeSingleByteHalf(half, reports.front());
    reports.push_back(conversions.run(half));
  }
  result = resultOf(std::move(reports));
  return result;
}

}  // namespace

ConversionReport usageReport(std::string problem) {
  ConversionReport report;
  fail(report, RunProblem::Kind::Usage, std::move(problem));
  return report;
}

ConversionReport runConversion(const Settings& settings, const std::string& inputPath, const std::string& outputPath,
                               ConversionEvents& events, const PredrawnGlyphs* predrawn) {
  return convert(settings, inputPath, Destination{posixEnv(), outputPath, false, {}}, events, predrawn);
}

void finishConversion(const ConvertedFont& font, const Settings& settings, const OnlyText* only,
                      const std::string& inputPath, const std::string& outputPath, ConversionReport& report) {
  finish(font, settings, only, inputPath, Destination{posixEnv(), outputPath, false, {}}, report);
}

std::optional<Settings> drawnAhead(const JobRequest& request) {
  const Settings& form = request.settings;
  if (!request.asThePage || !sizeGiven(form) || (form.only && form.baseline) ||
      formatOfFile(*request.env, request.input) != FontFormat::Outline)
    return std::nullopt;
  return pageSettingsFor(form, true, cutsToText(form));
}

JobResult runJob(const JobRequest& request, JobEvents& events, const PredrawnGlyphs* predrawn) {
  if (request.asThePage) return runAsThePage(request, events, predrawn);
  if (request.settings.pair) return runPair(request, events, predrawn);
  ConversionReport report =
      convert(request.settings, request.input, Destination{*request.env, request.output, false, {}}, events, predrawn);
  events.conversionEnded(report);
  std::vector<ConversionReport> reports;
  reports.push_back(std::move(report));
  return resultOf(std::move(reports));
}
