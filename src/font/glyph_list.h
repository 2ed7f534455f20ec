// The glyphs of a font in input order: each one's code and its bitmap at the cell's glyph size.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// A bitmap is the glyph's rows one after another, each rowBytes() long, most significant bit
// leftmost. Every bitmap is exactly glyphSize() bytes, fixed when the list is made. The bitmaps lie one
// after another in large blocks of memory that come zeroed from the system: the reader decodes
// rows straight into the next glyph's place, nothing is copied, and a font of thousands of large
// glyphs costs a few page faults, not one per 4 KiB.
class GlyphList {
 public:
  // A glyph size of 0 keeps codes only, for a font whose cell no file can hold.
  explicit GlyphList(std::size_t glyphSize = 0);
  GlyphList(const GlyphList&) = delete;
  GlyphList& operator=(const GlyphList&) = delete;
  GlyphList(GlyphList&&) noexcept = default;
  GlyphList& operator=(GlyphList&&) noexcept = default;

  std::size_t glyphSize() const { return glyphSize_; }

  // From now on glyphs are only counted: codes and bitmaps are released, and pendingBitmap()
  // gives no bytes. For a font that is certain to be refused, however long its input runs.
  void stopStoring();
  bool storing() const { return storing_; }

  // The all-zero bitmap of the glyph being read, glyphSize() bytes. It joins the list at
  // keepPending(); asked for again before that, it is zeroed again.
  std::span<std::uint8_t> pendingBitmap();
  // Appends the pending glyph under `code`.
  void keepPending(std::int32_t code);
  // Appends the glyphs of `later`, a list of the same glyph size read from further on in the same
  // font, without copying a bitmap: its blocks join this list's. Both must be storing, with no
  // glyph pending; `later` is left empty.
  void append(GlyphList&& later);

  // Glyphs kept, stored or only counted.
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // The rest only while storing().
  std::int32_t code(std::size_t index) const { return codes_[index]; }
  // Every glyph's code, in input order.
  std::span<const std::int32_t> codes() const { return codes_; }
  std::span<const std::uint8_t> bitmap(std::size_t index) const { return {slot(index), glyphSize_}; }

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
    if (glyphSize_ == 0) return nullptr;
    if (!starts_.empty()) return appendedSlot(index);
    return blocks_[index / glyphsPerBlock_]->bytes + (index % glyphsPerBlock_) * glyphSize_;
  }
  std::uint8_t* appendedSlot(std::size_t index) const;

  std::size_t glyphSize_ = 0;
  std::size_t glyphsPerBlock_ = 1;
  std::vector<OwnedBlock> blocks_;
  // Empty while every block holds glyphsPerBlock_ glyphs but the last. Once another list has been
  // appended, a block may hold fewer: then the index of each block's first glyph, ascending.
  std::vector<std::size_t> starts_;
  std::vector<std::int32_t> codes_;
  std::size_t count_ = 0;
  bool storing_ = true;
  bool pendingHandedOut_ = false;
};
