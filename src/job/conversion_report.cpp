// The report's facts of a converted font.
#include "job/conversion_report.h"

// Copies the converted font's counts, and the first value behind each tally, into the report field
// by field; the layout supplies the gap and blank counts, and the report's subset, files and
// problem are left as they were.
void reportReadFont(const ConvertedFont& font, const FontLayout& layout, std::size_t blockCount,
                    ConversionReport& report) {
  report.read = true;
  report.hasCell = font.hasCell;
  report.cell = font.cell;
  report.charset = font.charset;
  report.coding = font.coding;
  report.glyphsInInput = font.glyphsInInput;
  report.declaredGlyphCount = font.declaredGlyphCount;
  report.glyphsKept = static_cast<std::int64_t>(font.glyphs.size());
  report.noCode = {font.skippedNoCode, font.firstSkippedValue};
  report.repeated = {font.skippedRepeated, font.firstRepeatedValue};
  report.aboveSixteenBits = {font.aboveSixteenBits, font.firstAboveSixteenBits};
  report.atNoGlyphCode = font.noGlyphCodeLeftOut;
  report.upperHalf = {font.upperHalfLeftOut, font.firstUpperHalfValue};
  report.notSelected = font.notSelected;
  report.clipped = {font.clippedGlyphs, font.firstClippedValue};
  // Or-ed rather than assigned, so an outline flag already set in the report stays set.
  report.outline = report.outline || font.fromOutline;
  report.strikeSize = font.strikeSize;
  report.drawnFromOutlines = font.drawnFromOutlines;
  report.notInStrike = {font.leftOutNotInStrike, font.firstNotInStrike};
  report.blocks = blockCount;
  report.filledGaps = static_cast<std::int64_t>(layout.filledGaps);
  report.blankGlyphs = static_cast<std::int64_t>(layout.blankGlyphs);
  // Only a single-byte font sets this, to its kept glyph count; any other charset leaves the field
  // as it was.
  if (font.charset == Charset::SingleByte) report.singleByteCodes = report.glyphsKept;
}
