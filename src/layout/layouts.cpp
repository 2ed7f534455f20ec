// The layouts: input order, compact by code with gaps filled, and the single-byte table.
#include "layout/layouts.h"

#include <algorithm>
#include <numeric>

namespace {

// Extends the table's last block when `code` follows its last code, else opens a new block.
void appendCode(BlockTable& table, std::int32_t code) {
  // Wide difference: codes are small, but nothing here should overflow whatever they are.
  if (!table.empty() && std::int64_t{code} - table.back().end == 1) {
    table.back().end = code;
    return;
  }
  table.push_back(CodeBlock{code, code});
}

}  // namespace

BlockTable blocksInInputOrder(std::span<const std::int32_t> codes) {
  BlockTable table;
  for (std::int32_t code : codes) appendCode(table, code);
  return table;
}

FontLayout inputOrderLayout(std::span<const std::int32_t> codes) {
  FontLayout layout{blocksInInputOrder(codes), std::vector<std::uint32_t>(codes.size())};
  std::iota(layout.glyphOrder.begin(), layout.glyphOrder.end(), 0u);
  return layout;
}

namespace {

// The glyph indices ordered by code, stable. Codes of 16 bits, as Shift_JIS codes are, take a
// radix sort of two passes, low byte then high byte: no comparisons, and little memory.
std::vector<std::uint32_t> glyphsByCode(std::span<const std::int32_t> codes) {
  std::vector<std::uint32_t> byCode(codes.size());
  std::iota(byCode.begin(), byCode.end(), 0u);
  if (!std::all_of(codes.begin(), codes.end(), [](std::int32_t code) { return code >= 0 && code <= 0xFFFF; })) {
    std::stable_sort(byCode.begin(), byCode.end(), [&](std::uint32_t a, std::uint32_t b) { return codes[a] < codes[b]; });
    return byCode;
  }
  std::vector<std::uint32_t> passed(codes.size());
  for (int shift : {0, 8}) {
    std::size_t start[257] = {};
    for (std::uint32_t glyph : byCode) ++start[((codes[glyph] >> shift) & 0xFF) + 1];
    for (std::size_t b = 1; b <= 256; ++b) start[b] += start[b - 1];
    for (std::uint32_t glyph : byCode) passed[start[(codes[glyph] >> shift) & 0xFF]++] = glyph;
    byCode.swap(passed);
  }
  return byCode;
}

}  // namespace

FontLayout compactLayout(std::span<const std::int32_t> codes, std::size_t maxBlocks) {
  const std::vector<std::uint32_t> byCode = glyphsByCode(codes);
  BlockTable runs;
  for (std::uint32_t glyph : byCode) appendCode(runs, codes[glyph]);

  // Gap i lies between run i and run i + 1. The smallest ones are filled.
  std::vector<bool> filled(runs.size(), false);
  if (runs.size() > maxBlocks) {
    std::vector<std::size_t> gaps(runs.size() - 1);
    std::iota(gaps.begin(), gaps.end(), std::size_t{0});
    const auto width = [&](std::size_t gap) { return std::int64_t{runs[gap + 1].start} - runs[gap].end - 1; };
    const std::size_t toFill = runs.size() - std::max<std::size_t>(maxBlocks, 1);
    std::partial_sort(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(toFill), gaps.end(),
                      [&](std::size_t a, std::size_t b) { return width(a) != width(b) ? width(a) < width(b) : a < b; });
    for (std::size_t i = 0; i < toFill; ++i) filled[gaps[i]] = true;
  }

  FontLayout layout;
  layout.glyphOrder.reserve(byCode.size());
  std::size_t next = 0;  // the next glyph of byCode
  for (std::size_t r = 0; r < runs.size(); ++r) {
    if (r == 0 || !filled[r - 1]) layout.blocks.push_back(runs[r]);
    layout.blocks.back().end = runs[r].end;
    for (std::int64_t code = runs[r].start; code <= runs[r].end; ++code) layout.glyphOrder.push_back(byCode[next++]);
    if (filled[r]) {
      const auto blanks = static_cast<std::size_t>(runs[r + 1].start - runs[r].end - 1);
      layout.glyphOrder.insert(layout.glyphOrder.end(), blanks, BLANK_GLYPH);
      ++layout.filledGaps;
      layout.blankGlyphs += blanks;
    }
  }
  return layout;
}

FontLayout singleByteLayout(std::span<const std::int32_t> codes) {
  FontLayout layout{{}, std::vector<std::uint32_t>(256, BLANK_GLYPH)};
  for (std::size_t i = 0; i < codes.size(); ++i)
    if (codes[i] >= 0 && codes[i] < 256) layout.glyphOrder[static_cast<std::size_t>(codes[i])] = static_cast<std::uint32_t>(i);
  return layout;
}
