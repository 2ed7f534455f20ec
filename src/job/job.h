// One job: what a user asks of kestrow (a font, the settings, what to make of it) turned into what
// the run gives back (each conversion's report, the files made). The command line and the page
// only turn their input into a request and show the result; every rule of what goes together and
// every way of making a pair lives here, once.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/env.h"
#include "core/conversion.h"
#include "core/conversion_events.h"
#include "core/predrawn_glyphs.h"
#include "job/conversion_report.h"
#include "job/only_text.h"
#include "job/settings.h"

// "-" as a path: standard input for <in>, standard output for <out>.
constexpr std::string_view STANDARD_STREAM = "-";

struct JobRequest {
  // With `settings.pair`, an outline font's double-byte and single-byte files, in the folder
  // `output`, named as the page names them.
  Settings settings;
  std::string input;   // the font's path ("-": standard input)
  std::string output;  // the file's path ("-": standard output), or the folder of the files made
  // The name the files' 8.3 names are made from (the font's file name); empty: `input`'s last part.
  std::string fontName;
  // The page's way: its form holds settings for every kind of font at once, and each font takes
  // those that go with it (an outline font its size and baseline, a bitmap font its character
  // set); an outline font makes its pair, or its single-byte file alone when its map has no
  // double-byte character; a single-byte bitmap font, which --only cannot cut, is converted whole.
  // The files are named in the folder `output` as the pair's are.
  bool asThePage = false;
  // Where the files are read and written: the machine's, or files in memory.
  Env* env = &posixEnv();
};

struct JobResult {
  // Each conversion whose report the job kept, the one of the double-byte file (or of a bitmap
  // font's one file) first. A conversion that failed is the last.
  std::vector<ConversionReport> conversions;
  // The page's way: an outline font, and the request holds no size (or no baseline) in range:
  // nothing is converted; `strikes` are the font's bitmap strikes when it had to be read to know.
  bool sizeNotGiven = false;
  std::vector<std::int32_t> strikes;
  int status = 0;  // the exit status: the first failed conversion's, else 0
};

// What a job tells its front end as it goes: each conversion's events as ConversionEvents says,
// then where it ends, with its report (the command line prints its closing lines there).
class JobEvents : public ConversionEvents {
 public:
  virtual void conversionEnded(const ConversionReport&) {}
  // The page's way: conversion `index` (counted from 0 in the order they ended) was set aside,
  // the font read again with other settings once its kind was known; what it said is not shown.
  virtual void conversionSetAside(std::size_t /*index*/) {}
};

// Runs the job. `predrawn`, when given, holds glyphs of this outline font drawn ahead (by the
// page's second worker), which its double-byte conversion takes instead of drawing them.
JobResult runJob(const JobRequest& request, JobEvents& events, const PredrawnGlyphs* predrawn = nullptr);

// The page's way: the settings the job's first conversion draws an outline font with, when its
// glyphs can be drawn ahead in shares (by the page's two workers): a font that is not inside gzip
// data, with a size given, whose conversion draws most of its glyphs (cut to a text with a
// baseline given, it draws only the text's). None otherwise.
std::optional<Settings> drawnAhead(const JobRequest& request);

// One conversion, from the settings to the file: checks the settings, reads the --only text and
// the font `inputPath` ("-": standard input), closes the font, then writes the FONTX2 file at
// `outputPath` ("-": standard output), replaced when complete. Tells `events` what the reading
// does and returns what happened. `predrawn`: see readInputFont.
ConversionReport runConversion(const Settings& settings, const std::string& inputPath, const std::string& outputPath,
                               ConversionEvents& events, const PredrawnGlyphs* predrawn = nullptr);

// The report of a usage error: the line the usage line follows, or none (too few paths).
ConversionReport usageReport(std::string problem);

// The closing step, once the input is closed: refuses a font that a FONTX2 file cannot hold as it
// is, or writes the file at `outputPath`; fills `report` with the font's closing facts, the file
// and the refusal. `only` is the --only text the font was read with, if any.
void finishConversion(const ConvertedFont& font, const Settings& settings, const OnlyText* only,
                      const std::string& inputPath, const std::string& outputPath, ConversionReport& report);
