// Files through an Env: the machine's and files in memory give a job the same files and the same
// words, so that the page (which hands its module a font's bytes) and tests of rules run on
// memory what the command line runs on disk.
#include "base/env.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "job/exit_status.h"
#include "job/job.h"
#include "job/report_text.h"
#include "in_memory_kestrow.h"
#include "test_support.h"

namespace {

const std::string CORPUS = std::string(KESTROW_SOURCE_DIR) + "/tests/fuzz/corpus/";

std::vector<std::uint8_t> bytesOfFile(const std::string& path) {
  const std::string text = readFileBytes(path);
  return {text.begin(), text.end()};
}

std::string text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(MemoryEnv, AFileIsThereOnceCommittedAndReadAsBytes) {
  MemoryEnv env;
  std::unique_ptr<WritableFile> file;
  ASSERT_TRUE(env.newWritableFile("out/a.fnt", file).isOk());
  ASSERT_TRUE(file->write(std::vector<std::uint8_t>{1, 2}).isOk());
  std::uint8_t three[] = {3, 4, 5};
  iovec pieces[] = {{three, 1}, {three + 1, 2}};
  ASSERT_TRUE(file->writeGathered(pieces, 2).isOk());
  EXPECT_EQ(env.file("out/a.fnt"), nullptr);  // not before it is complete
  ASSERT_TRUE(file->commit().isOk());
  ASSERT_NE(env.file("out/a.fnt"), nullptr);
  EXPECT_EQ(*env.file("out/a.fnt"), (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));

  ReadableFile readable;
  ASSERT_EQ(env.openReadable("out/a.fnt", readable), 0);
  EXPECT_TRUE(readable.inMemory());
  EXPECT_EQ(readable.bytes().size(), 5u);
  EXPECT_EQ(env.openReadable("none", readable), ENOENT);
  EXPECT_EQ(env.takeFile("out/a.fnt"), (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(env.file("out/a.fnt"), nullptr);
}

// What a job said, each conversion's report in words.
class Words final : public JobEvents {
 public:
  void cellTaken(const FontBox& cell) override { said += std::to_string(cell.width) + "x" + std::to_string(cell.height) + "\n"; }
  void conversionEnded(const ConversionReport& report) override {
    StringSink words;
    printReport(report, words);
    said += words.text();
  }
  std::string said;
};

// The same request on disk and in memory: the same files, byte for byte, and the same words, for
// each format and for the settings that read more than the font (a text) or make two files.
TEST(MemoryEnv, AJobInMemoryMakesTheFilesAndWordsOfTheJobOnDisk) {
  const struct {
    std::string font;
    std::vector<std::string> options;  // --codes unicode, --only, --size N, --pair
  } cases[] = {
      {"sample.bdf", {}},
      {"unicode_scattered.bdf", {"--codes"}},
      {"single_byte.bdf", {}},
      {"tiny.pcf.gz", {}},
      {"tiny.bdf.gz", {"--only"}},
      {"tiny.ttf", {"--size"}},
      {"tiny.ttf.gz", {"--size", "--pair"}},
      {"tiny.woff", {"--size", "--pair", "--only", "--codes"}},
      {"gap_64.bdf", {}},
      {"big_cell_truncated.bdf", {}},  // refused: the words of a refusal too
  };
  for (const auto& c : cases) {
    TempDir dir;
    writeFileBytes(dir.file("text.txt"), "abcあ亜");
    JobRequest request;
    for (const std::string& option : c.options) {
      if (option == "--codes") request.settings.codes = DeviceCoding::Unicode;
      if (option == "--only") request.settings.only = OnlySetting{"text.txt", std::nullopt};
      if (option == "--size") request.settings.size = 12;
      if (option == "--pair") request.settings.pair = true;
    }
    const bool pair = request.settings.pair;
    // On disk, in the test's folder; in memory, under the same names.
    request.input = dir.file(c.font);
    writeFileBytes(request.input, readFileBytes(CORPUS + c.font));
    if (request.settings.only) request.settings.only->path = dir.file("text.txt");
    request.output = pair ? dir.path() : dir.file("out.fnt");
    Words onDisk;
    const JobResult disk = runJob(request, onDisk);

    MemoryEnv memory;
    memory.addFile(request.input, bytesOfFile(request.input));
    memory.addFile(dir.file("text.txt"), bytesOfFile(dir.file("text.txt")));
    request.env = &memory;
    Words inMemory;
    const JobResult held = runJob(request, inMemory);

    EXPECT_EQ(held.status, disk.status) << c.font;
    EXPECT_EQ(inMemory.said, onDisk.said) << c.font;
    ASSERT_EQ(held.conversions.size(), disk.conversions.size()) << c.font;
    std::size_t files = 0;
    for (std::size_t i = 0; i < disk.conversions.size(); ++i) {
      ASSERT_EQ(held.conversions[i].files.size(), disk.conversions[i].files.size()) << c.font;
      for (const WrittenFile& file : disk.conversions[i].files) {
        ASSERT_NE(memory.file(file.path), nullptr) << c.font << ": " << file.path;
        EXPECT_TRUE(text(*memory.file(file.path)) == readFileBytes(file.path)) << c.font << ": " << file.path;
        ++files;
      }
    }
    // Every file made, and nothing else, is in memory beside the font and the text.
    EXPECT_EQ(memory.files().size(), 2 + files) << c.font;
    if (c.font != "big_cell_truncated.bdf") {
      EXPECT_EQ(files, pair ? 2u : 1u) << c.font;
    }
  }
}

// What cannot be read is said in the words the machine's files give it.
TEST(MemoryEnv, AMissingFontOrTextIsSaidAsOnDisk) {
  TempDir dir;
  MemoryEnv memory;
  for (const bool text : {false, true}) {
    JobRequest request;
    request.input = dir.file("none.bdf");
    request.output = dir.file("out.fnt");
    if (text) {
      request.settings.only = OnlySetting{dir.file("none.txt"), std::nullopt};
      writeFileBytes(request.input, readFileBytes(CORPUS + "sample.bdf"));
      memory.addFile(request.input, bytesOfFile(request.input));
    }
    Words onDisk, inMemory;
    const JobResult disk = runJob(request, onDisk);
    request.env = &memory;
    const JobResult held = runJob(request, inMemory);
    EXPECT_EQ(disk.status, EXIT_INPUT_OR_FONT_REFUSED);
    EXPECT_EQ(held.status, disk.status);
    EXPECT_EQ(inMemory.said, onDisk.said);
    EXPECT_NE(onDisk.said.find(text ? "cannot read " : "cannot open "), std::string::npos) << onDisk.said;
  }
}

}  // namespace

namespace {

// The command line in memory says and writes what the process does, progress entries included.
TEST(MemoryEnv, TheCommandLineInMemoryIsTheProcessWithoutItsStreams) {
  TempDir dir;
  const std::string font = readFileBytes(CORPUS + "tiny.ttf");
  writeFileBytes(dir.file("f.ttf"), font);
  MemoryEnv env;
  addMemoryFile(env, "f.ttf", font);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--size", "12", "f.ttf", "out.fnt"}, {"--pair", "--size", "12", "f.ttf", "."},
        {"--pair", "f.ttf", "."}, {"--size", "12", "none.ttf", "out.fnt"}, {"--size", "0", "f.ttf", "out.fnt"}}) {
    std::vector<std::string> argv{KESTROW_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    const ProcessResult process = runProcess(argv, {dir.path()});
    const InMemoryRun memory = runKestrowInMemory(args, env);
    EXPECT_EQ(memory.status, process.status) << args.back();
    EXPECT_EQ(memory.out, process.out) << args.back();
  }
  EXPECT_TRUE(memoryFile(env, "out.fnt") == readFileBytes(dir.file("out.fnt")));
  EXPECT_TRUE(memoryFile(env, "./F12Z.FNT") == readFileBytes(dir.file("F12Z.FNT")));
  EXPECT_TRUE(memoryFile(env, "./F12H.FNT") == readFileBytes(dir.file("F12H.FNT")));
  EXPECT_FALSE(memoryFile(env, "./F12H.FNT").empty());
  EXPECT_FALSE(memoryFile(env, "out.fnt").empty());
}

}  // namespace
