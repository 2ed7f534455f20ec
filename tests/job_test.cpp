// A job: one request turned into one result. The command line's pair and the page's way of making
// files, each checked against plain conversions of the same font.
#include "job/job.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "job/exit_status.h"
#include "job/options.h"
#include "job/report_text.h"
#include "test_support.h"

namespace {

const std::string CORPUS = std::string(KESTROW_SOURCE_DIR) + "/tests/fuzz/corpus/";
const std::string IPA_GOTHIC = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
const std::string MAC_ROMAN_FONT_SCRIPT = std::string(KESTROW_SOURCE_DIR) + "/tests/mac_roman_font.py";

std::string printed(const ConversionReport& report) {
  StringSink text;
  printReport(report, text);
  return text.text();
}

// The job's events as a front end sees them: what each conversion said, and which were set aside.
class RecordedJobEvents final : public JobEvents {
 public:
  void conversionEnded(const ConversionReport& report) override { ended.push_back(printed(report)); }
  void conversionSetAside(std::size_t index) override { setAside.push_back(index); }

  std::vector<std::string> ended;  // each conversion's report in words, in the order they ended
  std::vector<std::size_t> setAside;
};

// The file one plain conversion writes, or "" when it writes none.
std::string convertedAlone(const Settings& settings, const std::string& font, const TempDir& dir) {
  ConversionEvents quiet;
  const std::string path = dir.file("alone.fnt");
  const ConversionReport report = runConversion(settings, font, path, quiet);
  const std::string bytes = report.status == EXIT_WRITTEN ? readFileBytes(path) : "";
  std::remove(path.c_str());
  return bytes;
}

Settings outlineSettings(std::int32_t size, DeviceCoding coding = DeviceCoding::ShiftJis) {
  Settings settings;
  settings.size = size;
  settings.codes = coding;
  return settings;
}

JobRequest pairRequest(const Settings& settings, const std::string& font, const TempDir& dir) {
  JobRequest request;
  request.settings = settings;
  request.settings.pair = true;
  request.input = font;
  request.output = dir.path();
  return request;
}

// The files in a folder, by name.
std::vector<std::string> filesIn(const TempDir& dir, std::initializer_list<std::string> names) {
  std::vector<std::string> present;
  for (const std::string& name : names)
    if (haveFile(dir.file(name))) present.push_back(name);
  return present;
}

// The pair is the file of the plain conversion and the one of --single-byte, named as the page
// names them, whatever the outline font's wrapping (gzip, WOFF, a collection) and the coding.
TEST(Job, APairIsTheDoubleByteAndTheSingleByteFileUnderThePagesNames) {
  for (const std::string font : {"tiny.ttf", "tiny.ttf.gz", "tiny.woff", "tiny.ttc"}) {
    for (const DeviceCoding coding : {DeviceCoding::ShiftJis, DeviceCoding::Unicode}) {
      const std::string what = font + (coding == DeviceCoding::Unicode ? " unicode" : "");
      TempDir dir;
      RecordedJobEvents events;
      const JobResult result = runJob(pairRequest(outlineSettings(12, coding), CORPUS + font, dir), events);
      EXPECT_EQ(result.status, EXIT_WRITTEN) << what;
      ASSERT_EQ(result.conversions.size(), 2u) << what;
      ASSERT_EQ(result.conversions[0].files.size(), 1u) << what;
      ASSERT_EQ(result.conversions[1].files.size(), 1u) << what;
      EXPECT_EQ(result.conversions[0].files[0].path, dir.file("TINY12Z.FNT")) << what;
      EXPECT_EQ(result.conversions[1].files[0].path, dir.file("TINY12H.FNT")) << what;
      EXPECT_TRUE(readFileBytes(dir.file("TINY12Z.FNT")) == convertedAlone(outlineSettings(12, coding), CORPUS + font, dir))
          << what;
      Settings half = outlineSettings(12, coding);
      half.singleByte = true;
      EXPECT_TRUE(readFileBytes(dir.file("TINY12H.FNT")) == convertedAlone(half, CORPUS + font, dir)) << what;
      // Each file's report where its conversion ends, as the command line prints them.
      EXPECT_EQ(events.ended, (std::vector<std::string>{printed(result.conversions[0]), printed(result.conversions[1])}))
          << what;
      EXPECT_TRUE(events.setAside.empty()) << what;
    }
  }
}

// One baseline for both files: the rule's, measured over every glyph either file could hold (so
// a text that cuts the double-byte file changes nothing of it), or the one given.
TEST(Job, APairStandsOnOneBaseline) {
  if (!haveFile(IPA_GOTHIC)) GTEST_SKIP() << "needs Debian's fonts-ipafont-gothic";
  TempDir dir;
  writeFileBytes(dir.file("text.txt"), "ー一");
  for (const std::optional<std::int32_t> given : {std::optional<std::int32_t>(), std::optional<std::int32_t>(10)}) {
    Settings settings = outlineSettings(16);
    settings.only = OnlySetting{dir.file("text.txt"), std::nullopt};
    settings.baseline = given;
    RecordedJobEvents events;
    const JobResult result = runJob(pairRequest(settings, IPA_GOTHIC, dir), events);
    ASSERT_EQ(result.status, EXIT_WRITTEN) << events.ended.back();
    ASSERT_EQ(result.conversions.size(), 2u);
    ASSERT_TRUE(result.conversions[0].baseline && result.conversions[1].baseline);
    EXPECT_EQ(*result.conversions[1].baseline, *result.conversions[0].baseline);
    if (given) {
      EXPECT_EQ(*result.conversions[0].baseline, *given);
    }
    // --only cuts the double-byte file; the single-byte file is whole.
    EXPECT_EQ(result.conversions[0].glyphsKept, 2);
    EXPECT_TRUE(readFileBytes(dir.file("IPAG16Z.FNT")) == convertedAlone(settings, IPA_GOTHIC, dir));
    Settings half = outlineSettings(16);
    half.singleByte = true;
    half.baseline = given;
    EXPECT_TRUE(readFileBytes(dir.file("IPAG16H.FNT")) == convertedAlone(half, IPA_GOTHIC, dir));
  }
}

// A font that cannot make both files makes neither, or stops at the one that fails: the reason is
// the conversion's, as the command line says it.
TEST(Job, APairIsRefusedWithAReason) {
  TempDir dir;
  const struct {
    std::string font;
    Settings settings;
    int status;
    std::string says;  // the last conversion's words
    std::size_t conversions;
  } cases[] = {
      {CORPUS + "sample.bdf", Settings{}, EXIT_USAGE,
       "kestrow: --pair is for outline fonts; " + CORPUS + "sample.bdf is read as a BDF bitmap font\n" +
           std::string(USAGE),
       1},
      {CORPUS + "tiny.pcf.gz", outlineSettings(12), EXIT_USAGE,
       "kestrow: --pair is for outline fonts; " + CORPUS + "tiny.pcf.gz is a PCF bitmap font\n" + std::string(USAGE), 1},
      {CORPUS + "tiny.ttf", Settings{}, EXIT_USAGE,
       "kestrow: " + CORPUS + "tiny.ttf is an outline font: --size gives its pixel size (it has no bitmap strikes)\n" +
           std::string(USAGE),
       1},
      {dir.file("none.ttf"), outlineSettings(12), EXIT_INPUT_OR_FONT_REFUSED,
       "cannot open " + dir.file("none.ttf") + ": No such file or directory\n", 1},
  };
  for (const auto& c : cases) {
    RecordedJobEvents events;
    const JobResult result = runJob(pairRequest(c.settings, c.font, dir), events);
    EXPECT_EQ(result.status, c.status) << c.font;
    ASSERT_EQ(result.conversions.size(), c.conversions) << c.font;
    EXPECT_EQ(events.ended.back(), c.says);
    EXPECT_TRUE(filesIn(dir, {"TINY12Z.FNT", "TINY12H.FNT", "SAMPL16Z.FNT"}).empty()) << c.font;
  }
  // The settings that do not go with a pair are refused before any font is read.
  for (const auto& [option, says] : std::vector<std::pair<std::string, std::string>>{
           {"--single-byte", "--pair makes both files: it does not go with --single-byte"},
           {"--width", "--pair makes both files, each of its own width: it does not go with --width"}}) {
    Settings settings = outlineSettings(12);
    settings.pair = true;
    (option == "--width" ? settings.width : settings.baseline) = 6;
    settings.singleByte = option == "--single-byte";
    EXPECT_EQ(settingsProblem(settings), says) << option;
  }
}

// The second file is made only when the first was: a folder that cannot be written stops the job
// at the double-byte file, with the output's status.
TEST(Job, APairStopsAtTheFirstFileThatFails) {
  TempDir dir;
  RecordedJobEvents events;
  JobRequest request = pairRequest(outlineSettings(12), CORPUS + "tiny.ttf", dir);
  request.output = dir.file("no-such-folder");
  const JobResult result = runJob(request, events);
  EXPECT_EQ(result.status, EXIT_OUTPUT_FAILED);
  ASSERT_EQ(result.conversions.size(), 1u);
  EXPECT_NE(events.ended[0].find("\ncannot write " + dir.file("no-such-folder/TINY12Z.FNT") + ": "), std::string::npos)
      << events.ended[0];
}

// The page's request: settings for every kind of font at once.
JobRequest pageRequest(const std::string& font, const TempDir& dir, std::int32_t size,
                       std::optional<std::string> text = std::nullopt) {
  JobRequest request;
  request.asThePage = true;
  request.input = font;
  request.output = dir.path();
  request.settings.size = size;
  request.settings.charset = std::nullopt;
  if (text) request.settings.only = OnlySetting{"the text", *text};
  return request;
}

// The page's way, each case with the files it makes and the conversions it sets aside.
TEST(Job, ThePagesWayMakesWhatEachFontGives) {
  TempDir dir;
  const struct {
    std::string name;
    JobRequest request;
    std::vector<std::string> files;  // the files made, the double-byte one first
    std::vector<std::size_t> setAside;
    bool sizeNotGiven;
  } cases[] = {
      // An outline font: its pair. Its size field is what the page's form holds.
      {"outline", pageRequest(CORPUS + "tiny.ttf", dir, 12), {"TINY12Z.FNT", "TINY12H.FNT"}, {}, false},
      // Inside gzip data, the font is known as an outline font once read: read again with its
      // size, the first reading set aside.
      {"gzip", pageRequest(CORPUS + "tiny.ttf.gz", dir, 12), {"TINY12Z.FNT", "TINY12H.FNT"}, {0}, false},
      // A bitmap font takes no size: the field's value is left out.
      {"bitmap", pageRequest(CORPUS + "sample.bdf", dir, 0), {"SAMPL16Z.FNT"}, {}, false},
      // A single-byte font cannot be cut to a text: converted whole, the cut refusal set aside.
      {"single-byte", pageRequest(CORPUS + "single_byte.bdf", dir, 12, "abc"), {"SINGLE2H.FNT"}, {0}, false},
      // An outline font without a size in its range is not converted, inside gzip data too.
      {"no size", pageRequest(CORPUS + "tiny.ttf", dir, 0), {}, {}, true},
      {"no size, gzip", pageRequest(CORPUS + "tiny.ttf.gz", dir, 300), {}, {0}, true},
  };
  for (const auto& c : cases) {
    RecordedJobEvents events;
    const JobResult result = runJob(c.request, events);
    EXPECT_EQ(result.sizeNotGiven, c.sizeNotGiven) << c.name;
    EXPECT_EQ(events.setAside, c.setAside) << c.name;
    std::vector<std::string> made;
    for (const ConversionReport& report : result.conversions)
      for (const WrittenFile& file : report.files) made.push_back(file.path.substr(dir.path().size() + 1));
    EXPECT_EQ(made, c.files) << c.name;
    if (!c.sizeNotGiven) {
      EXPECT_EQ(result.status, EXIT_WRITTEN) << c.name << ": " << printed(result.conversions.back());
    }
    for (const std::string& file : made) std::remove(dir.file(file).c_str());
  }
}

// A font whose map has no character of the double-byte file still gives its single-byte file in
// the page, the double-byte file's refusal kept among the messages; the command line's pair
// refuses it.
TEST(Job, AFontWithoutDoubleByteCharactersGivesThePageItsSingleByteFile) {
  if (!haveFontTools()) GTEST_SKIP() << "needs Debian's python3-fonttools";
  TempDir dir;
  ASSERT_EQ(runProcess({"/usr/bin/python3", MAC_ROMAN_FONT_SCRIPT, dir.file("mac.ttf")}).status, 0);
  RecordedJobEvents page;
  const JobResult shown = runJob(pageRequest(dir.file("mac.ttf"), dir, 16), page);
  ASSERT_EQ(shown.conversions.size(), 2u);
  EXPECT_TRUE(shown.conversions[0].problem);
  ASSERT_EQ(shown.conversions[1].files.size(), 1u);
  EXPECT_EQ(shown.conversions[1].files[0].path, dir.file("MAC16H.FNT"));
  EXPECT_EQ(page.ended.size(), 2u);
  std::remove(dir.file("MAC16H.FNT").c_str());

  RecordedJobEvents line;
  const JobResult pair = runJob(pairRequest(outlineSettings(16), dir.file("mac.ttf"), dir), line);
  EXPECT_EQ(pair.status, EXIT_INPUT_OR_FONT_REFUSED);
  EXPECT_EQ(pair.conversions.size(), 1u);
  EXPECT_EQ(line.ended, std::vector<std::string>{page.ended[0]});
  EXPECT_FALSE(haveFile(dir.file("MAC16H.FNT")));
}

// The page draws an outline font's glyphs ahead with the settings its conversion draws them with,
// and only a font whose conversion draws most of them.
TEST(Job, ThePageDrawsAheadOnlyWhatItsConversionDraws) {
  TempDir dir;
  JobRequest request = pageRequest(CORPUS + "tiny.ttf", dir, 12, "abc");
  const std::optional<Settings> drawing = drawnAhead(request);
  ASSERT_TRUE(drawing);
  EXPECT_EQ(drawing->size, 12);
  EXPECT_TRUE(drawing->only);
  EXPECT_FALSE(drawing->singleByte);
  request.settings.baseline = 10;  // cut to a text on a given baseline: only the text's glyphs
  EXPECT_FALSE(drawnAhead(request));
  request.settings.only.reset();
  EXPECT_TRUE(drawnAhead(request));
  for (const std::string font : {"tiny.ttf.gz", "sample.bdf"})
    EXPECT_FALSE(drawnAhead(pageRequest(CORPUS + font, dir, 12))) << font;
  EXPECT_FALSE(drawnAhead(pageRequest(CORPUS + "tiny.ttf", dir, 0)));
  JobRequest commandLine = pageRequest(CORPUS + "tiny.ttf", dir, 12);
  commandLine.asThePage = false;
  EXPECT_FALSE(drawnAhead(commandLine));
}

}  // namespace
