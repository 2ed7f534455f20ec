// Telling formats apart by their first bytes, and bounded gzip decompression.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "input/font_format.h"
#include "input/gzip.h"

namespace {

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

TEST(FontFormat, FirstBytesTellTheFormat) {
  const struct {
    std::string bytes;
    FontFormat format;
  } cases[] = {
      {"STARTFONT 2.1\n", FontFormat::Bdf},
      {"", FontFormat::Bdf},
      {"\x1f", FontFormat::Bdf},  // too short for gzip's magic
      {"\x1f\x8b\x08\x00", FontFormat::Gzip},
      {std::string("\x01" "fcp", 4), FontFormat::Pcf},
      {std::string("\x00\x01\x00\x00", 4), FontFormat::Outline},
      {"OTTO", FontFormat::Outline},
      {"true", FontFormat::Outline},
      {"ttcf", FontFormat::Outline},
      {"wOFF", FontFormat::Outline},
      {"wOF2", FontFormat::Outline},
      {"wOF", FontFormat::Bdf},
      {std::string("\x00\x01\x00", 3), FontFormat::Bdf},
      {"fcp\x01", FontFormat::Bdf},
  };
  for (const auto& c : cases) EXPECT_EQ(formatOf(bytesOf(c.bytes)), c.format) << c.bytes;
}

// gzip's own compression, through the gzip program: the oracle for what is whole gzip data.
std::vector<std::uint8_t> gzipped(const std::string& text) {
  char name[] = "/tmp/kestrow-gzip-XXXXXX";
  const int fd = mkstemp(name);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);
  std::vector<std::uint8_t> out;
  if (std::FILE* pipe = popen(("gzip -c " + std::string(name)).c_str(), "r")) {
    for (int c; (c = std::fgetc(pipe)) != EOF;) out.push_back(static_cast<std::uint8_t>(c));
    pclose(pipe);
  }
  unlink(name);
  return out;
}

TEST(Gzip, DecompressesWhatGzipCompressed) {
  const std::string text(100000, 'x');
  std::vector<std::uint8_t> out;
  ASSERT_TRUE(gunzip(gzipped(text), out).isOk());
  EXPECT_EQ(std::string(out.begin(), out.end()), text);
}

TEST(Gzip, ConcatenatedMembersDecompressToTheirConcatenation) {
  std::vector<std::uint8_t> both = gzipped("first ");
  const std::vector<std::uint8_t> second = gzipped("second");
  both.insert(both.end(), second.begin(), second.end());
  std::vector<std::uint8_t> out;
  ASSERT_TRUE(gunzip(both, out).isOk());
  EXPECT_EQ(std::string(out.begin(), out.end()), "first second");
}

TEST(Gzip, RefusesMoreThanTheBoundWithTheBound) {
  std::vector<std::uint8_t> out;
  const Status status = gunzip(gzipped(std::string(5000, 'x')), out, 4999);
  EXPECT_EQ(status.message(), "it decompresses to more than 4999 bytes, the most kestrow reads from a gzip file");
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(gunzip(gzipped(std::string(5000, 'x')), out, 5000).isOk());
}

TEST(Gzip, RefusesCutAndCorruptData) {
  std::vector<std::uint8_t> data = gzipped(std::string(5000, 'x'));
  std::vector<std::uint8_t> out;
  const std::vector<std::uint8_t> cut(data.begin(), data.begin() + static_cast<long>(data.size() / 2));
  EXPECT_EQ(gunzip(cut, out).message(), "the gzip data is cut short");
  // Cut before its trailer, the data whole and exactly filling the first piece zlib is given
  // room for (1 MiB): still cut short, not corrupt.
  const std::vector<std::uint8_t> mebibyte = gzipped(std::string(std::size_t{1} << 20, 'y'));
  const std::vector<std::uint8_t> noTrailer(mebibyte.begin(), mebibyte.end() - 8);
  EXPECT_EQ(gunzip(noTrailer, out).message(), "the gzip data is cut short");
  data[data.size() - 6] ^= 0xFF;  // the CRC
  EXPECT_EQ(gunzip(data, out).message().rfind("the gzip data is corrupt", 0), 0u) << gunzip(data, out).message();
}

// What follows the last whole member: another member is decompressed (and must be whole); bytes
// that do not start one are ignored and counted, as gzip -d ignores them.
TEST(Gzip, BytesAfterTheLastMemberAreIgnoredAndCounted) {
  const std::vector<std::uint8_t> member = gzipped("font");
  const struct {
    std::string after;
    bool ok;
    std::size_t ignored;
  } cases[] = {
      {"", true, 0},
      {std::string(512, '\0'), true, 512},
      {"garbage", true, 7},
      {"\x1f", true, 1},          // too short to start a member
      {std::string("\x1f\x00", 2), true, 2},  // the first byte of a member's two, not the second
      {"\x1f\x8b", false, 0},     // a member's first bytes, and nothing more: cut short
      {"\x1f\x8bxyzxyzxyzxyz", false, 0},  // a member that is not gzip data: corrupt
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> data = member;
    data.insert(data.end(), c.after.begin(), c.after.end());
    std::vector<std::uint8_t> out;
    std::size_t ignored = 99;
    const Status status = gunzip(data, out, GZIP_MAX_OUTPUT, &ignored);
    EXPECT_EQ(status.isOk(), c.ok) << c.after.size() << ": " << status.message();
    if (c.ok) {
      EXPECT_EQ(std::string(out.begin(), out.end()), "font");
      EXPECT_EQ(ignored, c.ignored) << c.after.size();
    }
  }
}

}  // namespace
