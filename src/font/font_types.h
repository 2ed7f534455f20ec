// Plain data shared by the BDF reader, the code block table and the FONTX2 writer.
#pragma once
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The font's cell, from the first FONTBOUNDINGBOX line. Every glyph is stored at this size.
struct FontBox {
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// Every glyph buffer holds at least this many bytes, enough for 32x32 and smaller cells.
constexpr std::size_t GLYPH_BITMAP_CAPACITY = 256;

// A FONTX2 header stores width and height in one byte each.
constexpr std::int32_t FONTX_MAX_CELL_SIZE = 255;

// A glyph's rows, one after another, each rowBytes() long, most significant bit leftmost: a view
// of bytes that the GlyphList owns.
class GlyphBitmap {
 public:
  GlyphBitmap() = default;
  GlyphBitmap(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}
  const std::uint8_t* data() const { return bytes_; }
  std::size_t size() const { return size_; }
  const std::uint8_t* begin() const { return bytes_; }
  const std::uint8_t* end() const { return bytes_ + size_; }
  std::uint8_t operator[](std::size_t index) const { return bytes_[index]; }
  friend bool operator==(const GlyphBitmap& bitmap, const std::vector<std::uint8_t>& bytes) {
    return bitmap.size_ == bytes.size() && std::equal(bytes.begin(), bytes.end(), bitmap.bytes_);
  }
  friend bool operator==(const GlyphBitmap& a, const GlyphBitmap& b) {
    return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  const std::uint8_t* bytes_ = nullptr;
  std::size_t size_ = 0;
};

// One glyph: its Shift_JIS code (-1 when its BBX differs from the cell) and its bitmap.
struct GlyphRecord {
  std::int32_t code = 0;
  GlyphBitmap bitmap;
};

// The glyphs in input order. Every bitmap holds the same number of bytes, and the bitmaps lie one
// after another in large blocks of memory that come zeroed from the system: the reader decodes
// rows straight into the next glyph's place, nothing is copied, and a font of thousands of large
// glyphs costs a few page faults, not one per 4 KiB.
class GlyphList {
 public:
  GlyphList() = default;
  GlyphList(const GlyphList&) = delete;
  GlyphList& operator=(const GlyphList&) = delete;
  GlyphList(GlyphList&&) noexcept = default;
  GlyphList& operator=(GlyphList&&) noexcept = default;

  // Bytes in each glyph's bitmap; may change only while the list is empty.
  void setBitmapCapacity(std::size_t bytes);
  std::size_t bitmapCapacity() const { return capacity_; }

  // The all-zero bitmap of the glyph being read. It joins the list at keepPending().
  std::uint8_t* pendingBitmap();
  // Appends the pending glyph under `code`.
  void keepPending(std::int32_t code);

  std::size_t size() const { return codes_.size(); }
  bool empty() const { return codes_.empty(); }
  GlyphRecord operator[](std::size_t index) const { return {codes_[index], {slot(index), capacity_}}; }

 private:
  struct MappedBlock {
    std::uint8_t* bytes = nullptr;
    std::size_t length = 0;
  };
  struct BlockRelease {
    void operator()(MappedBlock* block) const;
  };
  using OwnedBlock = std::unique_ptr<MappedBlock, BlockRelease>;

  std::uint8_t* slot(std::size_t index) const {
    return blocks_[index / glyphsPerBlock_]->bytes + (index % glyphsPerBlock_) * capacity_;
  }

  std::vector<OwnedBlock> blocks_;
  std::vector<std::int32_t> codes_;
  std::size_t capacity_ = GLYPH_BITMAP_CAPACITY;
  std::size_t glyphsPerBlock_ = 0;
  bool pendingHandedOut_ = false;
};

// A run of consecutive Shift_JIS codes, both ends inclusive.
struct CodeBlock {
  std::int32_t start = 0;
  std::int32_t end = 0;
  bool operator==(const CodeBlock& other) const { return start == other.start && end == other.end; }
};

using BlockTable = std::vector<CodeBlock>;

// Bytes per bitmap row: (width + 7) / 8, computed wide so no width overflows; never below 0.
std::int64_t rowBytes(const FontBox& box);

// Bytes per glyph: rowBytes() times height; never below 0.
std::int64_t glyphSize(const FontBox& box);

// True when a FONTX2 header can hold the cell: width and height within 1..255.
bool cellFitsFontx(const FontBox& box);

// Size of each glyph's buffer: GLYPH_BITMAP_CAPACITY, or the glyph size of a larger cell that fits.
std::size_t glyphBitmapCapacity(const FontBox& box);

// Puts `message` in `error` and returns false, so that each check takes one line.
bool fail(std::string& error, std::string message);

// A number in lowercase hex, without prefix or leading zeros, as codes are shown to users.
std::string lowerHex(std::int64_t value);

// Where the converter's messages go: standard output in the program, a string in tests.
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void print(std::string_view text) = 0;
  // Pushes printed text out now, so a progress line shows while the input is still being read.
  virtual void flush() {}
};
