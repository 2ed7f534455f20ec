// The gathered writes: many small pieces of memory written as one file, in few system calls.
#include "base/gathered_output.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/file_replacement.h"
#include "test_support.h"

namespace {

// Pieces of every kind, more than one writev() takes and more than the gathering buffer holds:
// large ones, runs that follow one another in memory, small scattered ones. The file is their
// concatenation.
TEST(GatheredOutput, TheFileIsThePiecesInOrder) {
  std::vector<std::uint8_t> source(1 << 20);
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  std::vector<std::pair<std::size_t, std::size_t>> pieces;  // offset and size in `source`
  std::size_t next = 0;
  for (int i = 0; i < 6000; ++i) {
    const std::size_t size = i % 97 == 0 ? 3000 : 1 + static_cast<std::size_t>(i % 40);
    // Every third piece follows the one before it; the others jump about.
    const std::size_t offset = i % 3 == 0 ? next : (static_cast<std::size_t>(i) * 7919) % (source.size() - 8000);
    pieces.emplace_back(offset, size);
    next = offset + size;
  }
  std::string expected;
  for (const auto& [offset, size] : pieces) expected.append(reinterpret_cast<const char*>(&source[offset]), size);

  TempDir dir;
  OutputFile output;
  ASSERT_TRUE(output.open(dir.file("out")).isOk());
  GatheredOutput gathered(output);
  for (const auto& [offset, size] : pieces) gathered.put({&source[offset], size});
  ASSERT_TRUE(gathered.finish().isOk());
  ASSERT_TRUE(output.commit().isOk());
  EXPECT_TRUE(readFileBytes(dir.file("out")) == expected);
}

TEST(GatheredOutput, TheFirstFailureIsReportedAtTheEnd) {
  OutputFile output;
  output.useDescriptor(-1, "nowhere");
  GatheredOutput gathered(output);
  std::vector<std::uint8_t> bytes(100000, 1);
  gathered.put(bytes);
  gathered.put({bytes.data() + 10, 5});
  EXPECT_EQ(gathered.finish().message(), "cannot write nowhere: Bad file descriptor");
}

}  // namespace
