// The report in words: kestrow's closing lines and its refusals.
#include "job/report_text.h"

#include <string>

#include "base/hex.h"
#include "codes/device_codes.h"
#include "fontx/fontx_format.h"

namespace {

// The kept line is always printed; the missing line follows only when some characters found no
// glyph, and names the first of them by its code point.
void printSubsetLines(const SubsetReport& subset, MessageSink& out) {
  out.print("\nkept " + std::to_string(subset.kept) + " of " + std::to_string(subset.of) +
            " glyphs for the characters of " + subset.text + "\n");
  if (subset.missing == 0) return;
  out.print("\nno glyph for " + std::to_string(subset.missing) + " characters of " + subset.text + ", the first " +
            codePointName(subset.firstMissing) + "\n");
}

// A glyph's value as a message names it: an outline font's code point (a single-byte code stands
// for its own), else the bitmap font's ENCODING.
std::string valueName(const ConversionReport& report, std::int32_t value) {
  // A bitmap font's value is reported as it is, as the ENCODING number.
  if (!report.outline) return "ENCODING " + std::to_string(value);
  // Only a single-byte outline font coded for Shift_JIS holds a single-byte code, which is turned
  // into its code point; every other outline value already is one.
  const bool shiftJisSingleByte = report.charset == Charset::SingleByte && report.coding == DeviceCoding::ShiftJis;
  const char32_t point = shiftJisSingleByte ? codePointOfSingleByte(value) : static_cast<char32_t>(value);
  return codePointName(point);
}

// The lines that close the reading, each only when it applies.
void printClosingLines(const ConversionReport& report, MessageSink& out) {
  // The single-byte charset wins over the coding: a double-byte charset coded by Unicode gives
  // "Unicode code point", coded for Shift_JIS gives "Shift_JIS code".
  const bool byCodePoint = report.coding == DeviceCoding::Unicode;
  const std::string codeName = report.charset == Charset::SingleByte ? "single-byte code"
                               : byCodePoint                         ? "Unicode code point"
                                                                     : "Shift_JIS code";
  // Each line below prints only when its count is nonzero, and each begins with "\n", so a blank
  // line comes before it.
  if (report.bytesAfterGzip > 0)
    out.print("\nignored " + std::to_string(report.bytesAfterGzip) + " bytes after the gzip data\n");
  if (report.noCode.count > 0)
    out.print("\nskipped " + std::to_string(report.noCode.count) + " glyphs with no " + codeName +
              ", the first ENCODING " + std::to_string(report.noCode.first) + "\n");
  if (report.aboveSixteenBits.count > 0)  // above U+FFFF: five or six digits, as U+%X gives them
    out.print("\nleft out " + std::to_string(report.aboveSixteenBits.count) + " glyphs above U+FFFF, the first " +
              codePointName(static_cast<char32_t>(report.aboveSixteenBits.first)) + "\n");
  if (report.atNoGlyphCode > 0)
    out.print("\nleft out " + std::to_string(report.atNoGlyphCode) +
              " glyphs at U+FFFF: not a character, and its code 0xFFFF means \"no glyph\" to a device\n");
  if (report.upperHalf.count > 0)
    out.print("\nleft out " + std::to_string(report.upperHalf.count) + " glyphs at 80..FF, the first " +
              valueName(report, report.upperHalf.first) +
              ": only a Latin-1 (ISO8859-1) font has U+0080..U+00FF there\n");
  if (report.repeated.count > 0)
    out.print("\nskipped " + std::to_string(report.repeated.count) + " glyphs whose " + codeName +
              " an earlier glyph holds, the first " + valueName(report, report.repeated.first) + "\n");
  // A font that gives no CHARS count gets no line here; one that gives a matching count gets none
  // either.
  if (report.declaredGlyphCount && *report.declaredGlyphCount != report.glyphsInInput)
    out.print("\nCHARS gives " + std::to_string(*report.declaredGlyphCount) + " glyphs, the input holds " +
              std::to_string(report.glyphsInInput) + "\n");
  if (report.subset) printSubsetLines(*report.subset, out);
  // Both strike lines need the strike size, which their wording names.
  if (report.drawnFromOutlines > 0 && report.strikeSize)
    out.print("\ndrew " + std::to_string(report.drawnFromOutlines) + " glyphs from outlines: the " +
              std::to_string(*report.strikeSize) + "-pixel strike lacks them\n");
  if (report.notInStrike.count > 0 && report.strikeSize)
    out.print("\nleft out " + std::to_string(report.notInStrike.count) + " glyphs: the " +
              std::to_string(*report.strikeSize) + "-pixel strike lacks them and the font has no outlines, the first " +
              valueName(report, report.notInStrike.first) + "\n");
  if (report.clipped.count > 0)
    out.print("\nclipped " + std::to_string(report.clipped.count) + " glyphs whose ink leaves the " +
              std::to_string(report.cell.width) + "x" + std::to_string(report.cell.height) + " cell, the first " +
              valueName(report, report.clipped.first) + "\n");
  if (report.filledGaps > 0)
    out.print("\nfilled " + std::to_string(report.filledGaps) + " gaps with " + std::to_string(report.blankGlyphs) +
              " blank glyphs to stay within " + std::to_string(FONTX_MAX_BLOCKS) + " blocks\n");
  // Shift_JIS coding gets no line: it is the default.
  if (byCodePoint) out.print("\ncodes: Unicode code points (for libraries that look a glyph up by code point)\n");
  // One of the two closing lines is always printed: the count of single-byte codes when there is
  // one, else the block count.
  if (report.singleByteCodes)
    out.print("\nsingle-byte:" + std::to_string(*report.singleByteCodes) + "\n");  // codes that hold a glyph
  else
    out.print("\ntable:" + std::to_string(report.blocks) + "\n");
}

}  // namespace

// The closing lines come only after a reading; a problem, if any, follows them.
void printReport(const ConversionReport& report, MessageSink& out) {
  if (report.read) printClosingLines(report, out);
  if (!report.problem) return;
  const RunProblem& problem = *report.problem;
  // A blank line keeps the problem apart from the closing lines above it.
  if (problem.afterReading) out.print("\n");
  // A refusal prints its message alone; only a usage error gets the "kestrow: " prefix and the
  // usage line.
  if (problem.kind != RunProblem::Kind::Usage) {
    out.print(problem.message + "\n");
    return;
  }
  // An empty message prints nothing but the usage line.
  if (!problem.message.empty()) out.print("kestrow: " + problem.message + "\n");
  out.print(USAGE);
}
