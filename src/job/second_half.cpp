// The second half of a large BDF file: where it starts, its reading, and its glyphs joining the
// first's.
#include "job/second_half.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string_view>
#include <system_error>

#include "base/file_io.h"
#include "bdf/bdf_reader.h"
#include "fontx/fontx_format.h"

namespace {

// Below this a thread gains too little over its start and its second read buffer.
constexpr std::uint64_t LARGE_ENOUGH = std::uint64_t{8} << 20;
// How far the header may run before the first glyph, and how far past the middle the next glyph
// is looked for. The header goes to the second reader as bytes it reads first: at most a piece.
constexpr std::size_t LOOK = MAX_LINE_PIECE;

// The browser's build has no threads: starting one there aborts.
#ifdef __EMSCRIPTEN__
constexpr bool THREADS = false;
#else
constexpr bool THREADS = true;
#endif

// Under a limit on the memory the process maps (ulimit -v, -d), two parts at once must fit where
// one would. Each part's conversion may store as many glyphs as a font read in input order keeps
// before it is certain to be refused: 255 blocks of at most 125 consecutive Shift_JIS codes (trail
// bytes 80..FC), 8160 bytes each at 255x255, in mappings of 16 MiB; and the second thread needs
// its buffers (and its stack, which is as large as the stack limit).
constexpr std::uint64_t MOST_STORED = FONTX_MAX_BLOCKS * 125 * 8160 + (std::uint64_t{16} << 20);
constexpr std::uint64_t TWO_PARTS = 2 * MOST_STORED + (std::uint64_t{16} << 20);
// A thread's stack without a stack limit.
constexpr std::uint64_t DEFAULT_THREAD_STACK = std::uint64_t{2} << 20;

constexpr std::string_view STARTCHAR = "STARTCHAR";
constexpr std::string_view ENCODING = "ENCODING ";
constexpr std::string_view FONTBOUNDINGBOX = "FONTBOUNDINGBOX ";

std::string readAt(int fd, std::uint64_t offset, std::size_t count) {
  std::string bytes(count, '\0');
  std::size_t got = 0;
  while (got < count) {
    const ReadResult some = readSomeAt(fd, bytes.data() + got, count - got, offset + got);
    if (some.error != 0 || some.size == 0) break;
    got += some.size;
  }
  bytes.resize(got);
  return bytes;
}

bool startsWith(std::string_view line, std::string_view keyword) { return line.substr(0, keyword.size()) == keyword; }

// Where the first line beginning with STARTCHAR starts in `text`, at or after `from`, when it ends
// in `text` and a line wholly in `text` ends before it; npos if none.
std::size_t startCharLine(std::string_view text, std::size_t from) {
  for (std::size_t at = from; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) return std::string_view::npos;
    if (at > 0 && startsWith(text.substr(at), STARTCHAR)) return at;
    at = end + 1;
  }
  return std::string_view::npos;
}

// Whether the process's limits on the memory it maps leave room for two parts at once: with no
// limit, yes; with one, when what is left of it holds TWO_PARTS and a thread's stack.
bool roomForTwoParts() {
  rlimit stack{};
  const std::uint64_t need = TWO_PARTS + (getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY
                                              ? static_cast<std::uint64_t>(stack.rlim_cur)
                                              : DEFAULT_THREAD_STACK);
  // In use now, in pages: the address space, and the data (private writable mappings and stack).
  unsigned long long size = 0, data = 0;
  bool known = false;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    known = std::fscanf(statm, "%llu %*u %*u %*u %*u %llu", &size, &data) == 2;
    std::fclose(statm);
  }
  const std::uint64_t page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  const struct {
    int resource;
    std::uint64_t used;
  } limits[] = {{RLIMIT_AS, size * page}, {RLIMIT_DATA, data * page}};
  for (const auto& [resource, used] : limits) {
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) continue;
    if (!known || used > limit.rlim_cur || limit.rlim_cur - used < need) return false;
  }
  return true;
}

}  // namespace

// Hands the second half's glyphs to its conversion, noting where the last one ended and stopping
// at the first that could not follow the first half's.
class SecondHalf::Receiver final : public FontReceiver {
 public:
  explicit Receiver(SecondHalf& half) : half_(half), conversion_(*half.conversion_) {}
  void takeCell(const FontBox& cell) override { conversion_.takeCell(cell); }
  void takeCharsetProperty(CharsetProperty property, std::string_view value) override {
    conversion_.takeCharsetProperty(property, value);
  }
  GlyphPlace beginGlyph(std::int32_t value) override {
    if (!half_.clean_ || half_.stop_.load(std::memory_order_relaxed) || half_.cannotBeJoined()) {
      half_.clean_ = false;
      return {GlyphPlace::Action::Stop, {}};
    }
    const GlyphPlace place = conversion_.beginGlyph(value);
    if (place.action != GlyphPlace::Action::Decode) {
      half_.clean_ = false;
      return {GlyphPlace::Action::Stop, {}};
    }
    return place;
  }
  bool takeGlyphBox(const GlyphBox& box) override { return conversion_.takeGlyphBox(box); }
  void takeGlyphRow(std::int32_t row, std::span<const std::uint8_t> bits) override { conversion_.takeGlyphRow(row, bits); }
  void boxDiffers() override {
    conversion_.boxDiffers();
    half_.clean_ = false;
  }
  void endGlyph() override {
    conversion_.endGlyph();
    half_.glyphsEnd_ = half_.lines_->position();
    // The first half's reader passes over every line up to here: one that it would have kept for
    // the font's end (an ENDFONT with glyphs after it, the first CHARS line) must not be among them.
    if (!conversion_.canBeFollowed() || fontLineSeen_) half_.clean_ = false;
  }
  // Only the lines past the header, which the first half's reader does not read itself.
  void fontLine() override {
    if (half_.lines_->position() > half_.start_) fontLineSeen_ = true;
  }
  void endFont(const FontEnd& end) override { conversion_.endFont(end); }

 private:
  SecondHalf& half_;
  Conversion& conversion_;
  bool fontLineSeen_ = false;
};

SecondHalf::SecondHalf(int fd, const std::string& name, std::uint64_t size, Conversion& first) {
  if (!THREADS || size < LARGE_ENOUGH || std::thread::hardware_concurrency() < 2 || !roomForTwoParts()) return;
  // The header: every line before the first glyph's STARTCHAR, none of them beginning a glyph.
  std::string header = readAt(fd, 0, LOOK);
  const std::size_t firstGlyph = startCharLine(header, 0);
  if (firstGlyph == std::string::npos) return;
  header.resize(firstGlyph);
  // The cell comes from the header, so that both readers take the same one, and where the
  // second's reading of the file begins, the first's reader and its own are in the same state.
  bool cell = false;
  for (std::size_t at = 0; at < header.size(); at = header.find('\n', at) + 1) {
    const std::string_view line = std::string_view(header).substr(at);
    if (startsWith(line, ENCODING)) return;
    cell = cell || startsWith(line, FONTBOUNDINGBOX);
  }
  if (!cell) return;
  // The second half begins with the first glyph past the middle, after its STARTCHAR line: the
  // first half's reader reads that line itself, and it ends whatever glyph comes before it (one
  // without its ENDCHAR, one left out), so that both readers stand between glyphs there, as a
  // reader of the whole font does.
  const std::uint64_t middle = size / 2;
  const std::string around = readAt(fd, middle, LOOK);
  const std::size_t split = startCharLine(around, 0);
  if (split == std::string::npos) return;
  start_ = middle + around.find('\n', split) + 1;
  conversion_ = std::make_unique<Conversion>(first.options(), silent_);
  lines_ = std::make_unique<LineSource>(fd, name, header, start_);
  first_ = &first;
  first.tellBlockCount(&firstBlocks_);
  try {
    thread_ = std::thread([this] { read(); });
  } catch (const std::system_error&) {
    // No thread (a limit on processes): the first reads the whole file.
    first.tellBlockCount(nullptr);
    first_ = nullptr;
    start_ = 0;
    conversion_.reset();
    lines_.reset();
  }
}

SecondHalf::~SecondHalf() {
  stop_.store(true, std::memory_order_relaxed);
  if (thread_.joinable()) thread_.join();
  if (first_ != nullptr) first_->tellBlockCount(nullptr);
}

void SecondHalf::read() {
  try {
    Receiver receiver(*this);
    readBdfFont(*lines_, receiver);
    if (!lines_->status().isOk()) clean_ = false;
  } catch (...) {
    clean_ = false;  // out of memory: the first half's reading meets it again, or does not
  }
  glyphsKept_ = conversion_->font().glyphs.size();
  // Glyphs that cannot be taken: their memory goes back now, not once the first reaches them.
  if (!clean_) {
    conversion_.reset();
    lines_.reset();
  }
}

// The first half's glyphs and the second's, in blocks of consecutive codes: the fewest they can
// take together is one fewer than the sum, when the first's last block runs on into the second's
// first. More than a file holds, and the font is certain to be refused: the first conversion stops
// storing its glyphs, so the second's could not be taken.
bool SecondHalf::cannotBeJoined() const {
  const std::size_t firstBlocks = firstBlocks_.load(std::memory_order_relaxed);
  const std::size_t secondBlocks = conversion_->blockCount();
  const std::size_t fewest =
      firstBlocks == 0 || secondBlocks == 0 ? firstBlocks + secondBlocks : firstBlocks + secondBlocks - 1;
  return fewest > FONTX_MAX_BLOCKS;
}

void SecondHalf::joinAt(LineSource& lines) {
  if (!thread_.joinable()) return;
  lines.pauseAt(start_, [this](bool atLineStart) { return resume(atLineStart); });
}

std::uint64_t SecondHalf::resume(bool atLineStart) {
  thread_.join();
  first_->tellBlockCount(nullptr);
  std::uint64_t resumeAt = start_;
  if (atLineStart && clean_ && conversion_->font().glyphs.size() > 0 && glyphsEnd_ > start_ &&
      first_->appendGlyphsOf(*conversion_)) {
    resumeAt = glyphsEnd_;
    joined_ = true;
  }
  // Its memory goes back before the first half reads on.
  conversion_.reset();
  lines_.reset();
  return resumeAt;
}
