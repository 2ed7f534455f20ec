// The line source over a file read in two parts: pausing at an offset and going on from there or
// from a later line, the file offset of the next byte, and a second reader that reads the file at
// offsets of its own after bytes given first.
#include "bdf/line_source.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

// Lines of many lengths, a few longer than the source's 256 KiB buffer holds several of, so that
// reads end inside lines and a pause lies beyond the first read.
std::string someLines(std::size_t size) {
  std::string text;
  for (int i = 0; text.size() < size; ++i)
    text += std::to_string(i) + std::string(static_cast<std::size_t>((i * 7919) % (i % 40 == 0 ? 70000 : 120)), static_cast<char>('a' + i % 26)) + "\n";
  return text;
}

// The offset of every line's start, and the text's end.
std::vector<std::size_t> lineStarts(const std::string& text) {
  std::vector<std::size_t> starts{0};
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) starts.push_back(at + 1);
  return starts;
}

// The pieces of text[from, to), as a source serves them.
std::vector<std::string> piecesOf(const std::string& text, std::size_t from, std::size_t to) {
  LineSource source{std::string_view(text).substr(from, to - from)};
  std::vector<std::string> pieces;
  std::string_view line;
  while (source.nextLine(line)) pieces.emplace_back(line);
  return pieces;
}

// What a source over the file handed out, and what its resume call was told.
struct Served {
  std::vector<std::string> pieces;
  std::vector<std::uint64_t> positions;  // position() after each piece
  int resumeCalls = 0;
  bool atLineStart = false;
  std::uint64_t positionAtResume = 0;
  std::string status;
};

// Reads the file as the converter does (its first 16 bytes read before the source takes them),
// paused at `pause` and going on from `resumeAt`.
Served readPaused(const std::string& path, std::uint64_t pause, std::uint64_t resumeAt) {
  Served served;
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return served;
  char first[16];
  const ssize_t got = ::read(fd, first, sizeof first);
  {
    LineSource source(fd, path, std::string_view(first, got > 0 ? static_cast<std::size_t>(got) : 0));
    source.pauseAt(pause, [&](bool atLineStart) {
      ++served.resumeCalls;
      served.atLineStart = atLineStart;
      served.positionAtResume = source.position();
      return resumeAt;
    });
    std::string_view line;
    while (source.nextLine(line)) {
      served.pieces.emplace_back(line);
      served.positions.push_back(source.position());
    }
    served.status = source.status().message();
  }
  ::close(fd);
  return served;
}

// The offsets past each piece of text[from, to), starting at `base`.
std::vector<std::uint64_t> endsOf(const std::vector<std::string>& pieces, std::uint64_t base) {
  std::vector<std::uint64_t> ends;
  for (const std::string& piece : pieces) ends.push_back(base += piece.size());
  return ends;
}

// Paused at a line's start and going on from there or from a later line's start: every line
// before the pause and from the resuming line on, none between, each with the offset past it.
TEST(LineSource, PausesAtALineStartAndGoesOnThereOrFromALaterLine) {
  TempDir dir;
  const std::string small = "STARTFONT 2.1\nFONTBOUNDINGBOX 8 8 0 0\nSTARTCHAR a\nENCODING 8481\nBITMAP\nff\nENDCHAR\nENDFONT\n";
  const std::string large = someLines(std::size_t{3} << 20);
  for (const std::string* text : {&small, &large}) {
    writeFileBytes(dir.file("lines"), *text);
    const std::vector<std::size_t> starts = lineStarts(*text);
    // On the small text every pair of line starts past the bytes read first; on the large one a
    // few, far into the file and far apart.
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    if (text == &small) {
      for (std::size_t p = 0; p < starts.size(); ++p)
        for (std::size_t r = p; r < starts.size(); ++r)
          if (starts[p] >= 16) pairs.emplace_back(starts[p], starts[r]);
    } else {
      const std::size_t n = starts.size();
      for (const auto& [p, r] : {std::pair{n / 3, n / 3}, {n / 3, n / 3 + 1}, {n / 3, 2 * n / 3}, {10, n - 1}, {n - 1, n - 1}})
        pairs.emplace_back(starts[p], starts[r]);
    }
    for (const auto& [pause, resume] : pairs) {
      const Served served = readPaused(dir.file("lines"), pause, resume);
      const std::string which = std::to_string(text->size()) + " bytes, paused at " + std::to_string(pause) +
                                ", resumed at " + std::to_string(resume);
      std::vector<std::string> expected = piecesOf(*text, 0, pause);
      std::vector<std::uint64_t> ends = endsOf(expected, 0);
      const std::vector<std::string> rest = piecesOf(*text, resume, text->size());
      const std::vector<std::uint64_t> restEnds = endsOf(rest, resume);
      expected.insert(expected.end(), rest.begin(), rest.end());
      ends.insert(ends.end(), restEnds.begin(), restEnds.end());
      EXPECT_EQ(served.pieces, expected) << which;
      EXPECT_EQ(served.positions, ends) << which;
      EXPECT_EQ(served.resumeCalls, 1) << which;
      EXPECT_TRUE(served.atLineStart) << which;
      EXPECT_EQ(served.positionAtResume, pause) << which;
      EXPECT_EQ(served.status, "") << which;
    }
  }
}

// A pause inside a line: the source holds the line's first part when it gets there, says so,
// and reads on from the pause, every line whole. A pause at an offset it has read past (within
// the bytes read first) is never reached.
TEST(LineSource, APauseInsideALineOrAlreadyPassedLeavesTheLinesWhole) {
  TempDir dir;
  const std::string text = "first line of the file\nsecond\nthird without its end";
  writeFileBytes(dir.file("lines"), text);
  const std::vector<std::string> whole = piecesOf(text, 0, text.size());
  struct Case {
    std::uint64_t pause;
    int resumeCalls;
    bool atLineStart;
  };
  const Case cases[] = {
      {25, 1, false},               // inside "second"
      {text.size() - 3, 1, false},  // inside the unfinished last line
      {text.size(), 1, false},      // the end, after a line without its end
      {10, 0, false},               // inside the 16 bytes read first
  };
  for (const Case& c : cases) {
    const Served served = readPaused(dir.file("lines"), c.pause, c.pause);
    EXPECT_EQ(served.pieces, whole) << c.pause;
    EXPECT_EQ(served.resumeCalls, c.resumeCalls) << c.pause;
    if (c.resumeCalls > 0) {
      EXPECT_EQ(served.atLineStart, c.atLineStart) << c.pause;
    }
    EXPECT_EQ(served.status, "") << c.pause;
  }
}

// A resume that goes back before the pause is a read error: no line is handed out twice.
TEST(LineSource, AResumeBeforeThePauseIsAReadError) {
  TempDir dir;
  const std::string text = "STARTFONT 2.1\nSTARTCHAR a\nENCODING 8481\nENDCHAR\nENDFONT\n";
  writeFileBytes(dir.file("lines"), text);
  const std::vector<std::size_t> starts = lineStarts(text);
  const Served served = readPaused(dir.file("lines"), starts[2], starts[1]);
  EXPECT_EQ(served.pieces, piecesOf(text, 0, starts[2]));
  EXPECT_EQ(served.status, "cannot read " + dir.file("lines") + ": Invalid argument");
}

// The second reader: the bytes given first, then the file from the offset given, its pieces as
// a reading of those bytes in a row gives them; the descriptor's own offset stays where it was,
// and position() is the file offset past each piece taken from the file.
TEST(LineSource, ReadsTheFileAtOffsetsAfterTheBytesGivenFirst) {
  TempDir dir;
  const std::string text = someLines(std::size_t{2} << 20);
  writeFileBytes(dir.file("lines"), text);
  const std::vector<std::size_t> starts = lineStarts(text);
  const std::string given = "HEADER 1\nHEADER 2\n";
  for (const std::size_t from : {std::size_t{0}, starts[3], starts[starts.size() / 2], starts.back()}) {
    const int fd = ::open(dir.file("lines").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::lseek(fd, 5, SEEK_SET), 5);
    std::vector<std::string> pieces;
    std::vector<std::uint64_t> positions;
    {
      LineSource source(fd, "lines", given, from);
      std::string_view line;
      while (source.nextLine(line)) {
        pieces.emplace_back(line);
        positions.push_back(source.position());
      }
      EXPECT_EQ(source.status().message(), "") << from;
    }
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 5) << from;
    ::close(fd);
    const std::string inARow = given + text.substr(from);
    EXPECT_EQ(pieces, piecesOf(inARow, 0, inARow.size())) << from;
    const std::vector<std::string> fromFile = piecesOf(text, from, text.size());
    ASSERT_EQ(positions.size(), 2 + fromFile.size()) << from;
    const std::vector<std::uint64_t> ends = endsOf(fromFile, from);
    EXPECT_EQ(std::vector<std::uint64_t>(positions.begin() + 2, positions.end()), ends) << from;
  }
}

}  // namespace
