// The report a run returns: what it kept, left out, refused and wrote, as data, and the events it
// sends while the font is read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "job/job.h"
#include "job/report_text.h"
#include "test_fonts.h"
#include "test_support.h"

namespace {

const std::string CORPUS = std::string(KESTROW_SOURCE_DIR) + "/tests/fuzz/corpus/";

// The events as a caller sees them.
class RecordedEvents : public ConversionEvents {
 public:
  void cellTaken(const FontBox& cell) override { cells.push_back(cell); }
  void glyphKept(std::int32_t code) override { codes.push_back(code); }
  void glyphBoxDiffers(std::int32_t code) override { boxErrors.push_back(code); }
  void inputRead(std::uint64_t bytes, std::uint64_t total) override { reads.push_back({bytes, total}); }

  std::vector<FontBox> cells;
  std::vector<std::int32_t> codes;
  std::vector<std::int32_t> boxErrors;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> reads;
};

std::int64_t fileSize(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
}

TEST(ConversionReport, AJisFontReportsItsCellBlocksGlyphsAndFile) {
  TempDir dir;
  RecordedEvents events;
  const std::string output = dir.file("out.fnt");
  const ConversionReport report =
      runConversion(Settings{}, std::string(KESTROW_SOURCE_DIR) + "/examples/sample.bdf", output, events);
  EXPECT_EQ(report.status, EXIT_WRITTEN);
  EXPECT_FALSE(report.problem);
  EXPECT_TRUE(report.read);
  EXPECT_EQ(report.cell.width, 16);
  EXPECT_EQ(report.cell.height, 16);
  EXPECT_EQ(report.charset, Charset::JisX0208);
  EXPECT_EQ(report.coding, DeviceCoding::ShiftJis);
  EXPECT_EQ(report.glyphsKept, 11);
  EXPECT_EQ(report.glyphsInInput, 11);
  EXPECT_EQ(report.blocks, 9u);
  EXPECT_FALSE(report.singleByteCodes);
  EXPECT_FALSE(report.outline);
  ASSERT_EQ(report.files.size(), 1u);
  EXPECT_EQ(report.files[0].path, output);
  EXPECT_EQ(static_cast<std::int64_t>(report.files[0].bytes), fileSize(output));
  // One cell event, one event a glyph kept, and the codes are Shift_JIS: JIS 2422 is 82A0.
  ASSERT_EQ(events.cells.size(), 1u);
  EXPECT_EQ(events.cells[0].width, 16);
  EXPECT_EQ(static_cast<std::int64_t>(events.codes.size()), report.glyphsKept);
  EXPECT_EQ(events.codes.front(), 0x82A0);
}

TEST(ConversionReport, AUnicodeFontCutByATextInMemoryReportsWhatTheCutKeptAndLacks) {
  TempDir dir;
  RecordedEvents events;
  Settings settings;
  // U+3042 and U+4E9C are in the font, U+6F22 is not; the font's U+9EC4 is not in the text.
  settings.only = OnlySetting{"page text", "\xE3\x81\x82\xE4\xBA\x9C\xE6\xBC\xA2"};
  const ConversionReport report =
      runConversion(settings, CORPUS + "unicode_scattered.bdf", dir.file("out.fnt"), events);
  EXPECT_EQ(report.status, EXIT_WRITTEN);
  EXPECT_EQ(report.charset, Charset::Unicode);
  EXPECT_EQ(report.glyphsKept, 2);
  EXPECT_EQ(report.notSelected, 1);
  ASSERT_TRUE(report.subset);
  EXPECT_EQ(report.subset->text, "page text");
  EXPECT_EQ(report.subset->kept, 2);
  EXPECT_EQ(report.subset->of, 3);
  EXPECT_EQ(report.subset->missing, 1);
  EXPECT_EQ(report.subset->firstMissing, U'\u6F22');
  // Laid out by code: U+3042 (82A0) and U+4E9C (889F) are two blocks apart.
  EXPECT_EQ(report.blocks, 2u);
  EXPECT_EQ(static_cast<std::int64_t>(report.files.at(0).bytes), fileSize(dir.file("out.fnt")));
}

TEST(ConversionReport, ASingleByteFontReportsItsCodesAndWhatItLeftOutByCause) {
  TempDir dir;
  RecordedEvents events;
  const ConversionReport report = runConversion(Settings{}, CORPUS + "single_byte.bdf", dir.file("out.fnt"), events);
  EXPECT_EQ(report.status, EXIT_WRITTEN);
  EXPECT_EQ(report.charset, Charset::SingleByte);
  EXPECT_EQ(report.singleByteCodes, 2);
  EXPECT_EQ(report.blocks, 0u);
  // ENCODING 256 has no single-byte code; the second ENCODING 65 repeats the first.
  EXPECT_EQ(report.noCode.count, 1);
  EXPECT_EQ(report.noCode.first, 256);
  EXPECT_EQ(report.repeated.count, 1);
  EXPECT_EQ(report.repeated.first, 65);
  EXPECT_EQ(report.glyphsInInput, 4);
  // Header, then 256 glyphs of the 8x2 cell.
  EXPECT_EQ(report.files.at(0).bytes, FONTX_SINGLE_BYTE_HEADER_SIZE + 256 * 2);
  EXPECT_EQ(static_cast<std::int64_t>(report.files[0].bytes), fileSize(dir.file("out.fnt")));
}

// Each way a run ends without a file: the problem's kind, its words, the status, and how far the
// facts go.
TEST(ConversionReport, RefusalsAndUsageErrorsAreValues) {
  TempDir dir;
  writeFileBytes(dir.file("big.bdf"), gridFont(1, 256));
  writeFileBytes(dir.file("korean.bdf"), "STARTFONT 2.1\nFONTBOUNDINGBOX 8 1 0 0\nSTARTPROPERTIES 1\n"
                                         "CHARSET_REGISTRY \"KSC5601\"\nENDPROPERTIES\nCHARS 1\nSTARTCHAR a\n"
                                         "ENCODING 65\nBBX 8 1 0 0\nBITMAP\n18\nENDCHAR\nENDFONT\n");
  Settings sized;
  sized.size = 16;
  Settings tooLarge;
  tooLarge.size = 256;
  Settings cut;
  cut.only = OnlySetting{"t", "\xE3\x81\x82"};
  const struct {
    std::string input;
    Settings settings;
    RunProblem::Kind kind;
    int status;
    std::string message;
    bool read;
    std::optional<Option> option;  // the option that does not go with the font
  } cases[] = {
      {dir.file("big.bdf"), Settings{}, RunProblem::Kind::Refused, EXIT_INPUT_OR_FONT_REFUSED,
       "cannot convert " + dir.file("big.bdf") + ": cell width 256 is outside 1..255", true, {}},
      {dir.file("korean.bdf"), Settings{}, RunProblem::Kind::Refused, EXIT_INPUT_OR_FONT_REFUSED,
       "cannot convert " + dir.file("korean.bdf") +
           ": its character set is KSC5601; kestrow converts JIS X 0208, ISO 10646 and single-byte fonts "
           "(--charset chooses one)",
       false, {}},
      {dir.file("missing.bdf"), Settings{}, RunProblem::Kind::Refused, EXIT_INPUT_OR_FONT_REFUSED,
       "cannot open " + dir.file("missing.bdf") + ": No such file or directory", false, {}},
      {dir.file("big.bdf"), sized, RunProblem::Kind::Usage, EXIT_USAGE,
       "--size is for outline fonts; " + dir.file("big.bdf") + " is read as a BDF bitmap font", false, Option::Size},
      {CORPUS + "single_byte.bdf", cut, RunProblem::Kind::Usage, EXIT_USAGE,
       "--only keeps double-byte characters; " + CORPUS + "single_byte.bdf is a single-byte font", false, Option::Only},
      // Checked before anything is opened: the input does not exist.
      {dir.file("missing.bdf"), tooLarge, RunProblem::Kind::Usage, EXIT_USAGE,
       "--size 256: the size is a number of pixels from 1 to 255", false, {}},
  };
  for (const auto& c : cases) {
    RecordedEvents events;
    const ConversionReport report = runConversion(c.settings, c.input, dir.file("out.fnt"), events);
    ASSERT_TRUE(report.problem) << c.message;
    EXPECT_EQ(report.problem->kind, c.kind) << c.message;
    EXPECT_EQ(report.problem->message, c.message);
    EXPECT_EQ(report.status, c.status) << c.message;
    EXPECT_EQ(report.read, c.read) << c.message;
    EXPECT_EQ(report.problem->option, c.option) << c.message;
    EXPECT_TRUE(report.files.empty()) << c.message;
    EXPECT_EQ(fileSize(dir.file("out.fnt")), -1) << c.message;
  }
  // Too few paths: the usage line alone.
  const ConversionReport plain = usageReport("");
  EXPECT_EQ(plain.status, EXIT_USAGE);
  ASSERT_TRUE(plain.problem);
  EXPECT_TRUE(plain.problem->message.empty());
}

// What a run tells a caller of the font besides its messages (the browser shows it): the baseline
// reported is the one the file was drawn at, the same file as with it given.
TEST(ConversionReport, TellsWhetherTheFontIsAnOutlineFontAndTheBaselineItUsed) {
#ifndef KESTROW_HAVE_FREETYPE
  GTEST_SKIP() << "kestrow is built without FreeType";
#endif
  TempDir dir;
  const auto run = [&](const Settings& settings, const std::string& font, const std::string& output) {
    ConversionEvents quiet;
    const ConversionReport report = runConversion(settings, font, output, quiet);
    EXPECT_EQ(report.status, EXIT_WRITTEN) << (report.problem ? report.problem->message : "");
    return report;
  };
  Settings settings;
  settings.size = 8;
  const ConversionReport chosen = run(settings, CORPUS + "tiny.ttf", dir.file("chosen.fnt"));
  EXPECT_TRUE(chosen.outline);
  EXPECT_TRUE(chosen.strikes.empty());
  ASSERT_TRUE(chosen.baseline.has_value());
  settings.baseline = chosen.baseline;
  const ConversionReport given = run(settings, CORPUS + "tiny.ttf", dir.file("given.fnt"));
  EXPECT_EQ(given.baseline, chosen.baseline);
  EXPECT_EQ(readFileBytes(dir.file("given.fnt")), readFileBytes(dir.file("chosen.fnt")));
  const ConversionReport bitmap = run(Settings{}, CORPUS + "tiny.pcf.gz", dir.file("bitmap.fnt"));
  EXPECT_FALSE(bitmap.outline);
  EXPECT_FALSE(bitmap.baseline.has_value());
}

// The page's progress comes from how far the reader is in the file, not from the messages.
TEST(ConversionReport, ProgressFollowsTheReadersPositionUpToTheFilesSize) {
  TempDir dir;
  writeFileBytes(dir.file("grid.bdf"), gridFont(6000, 32));
  RecordedEvents events;
  const ConversionReport report = runConversion(Settings{}, dir.file("grid.bdf"), dir.file("out.fnt"), events);
  ASSERT_EQ(report.status, EXIT_WRITTEN);
  ASSERT_GE(events.reads.size(), 2u);
  const auto total = static_cast<std::uint64_t>(fileSize(dir.file("grid.bdf")));
  for (std::size_t i = 0; i < events.reads.size(); ++i) {
    EXPECT_EQ(events.reads[i].second, total);
    EXPECT_LE(events.reads[i].first, total);
    if (i > 0) {
      EXPECT_GE(events.reads[i].first, events.reads[i - 1].first);
    }
  }
  EXPECT_GT(events.reads.back().first, events.reads.front().first);
  // The bytes read to tell the format count too: the last read reaches the whole file.
  EXPECT_EQ(events.reads.back().first, total);
}

}  // namespace
