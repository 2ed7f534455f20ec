// kestrow's exit statuses, named once for the program, its tests and the fuzz target.
#pragma once

// The FONTX2 file was written; also after --help and --version.
constexpr int EXIT_WRITTEN = 0;
// The input or the --only text could not be opened or read, the text is not UTF-8, the font was
// refused, or memory ran out.
constexpr int EXIT_INPUT_OR_FONT_REFUSED = 1;
// --help or --version could not write its text to standard output.
constexpr int EXIT_STANDARD_OUTPUT_FAILED = 1;
// The usage line was printed: fewer than two paths, a wrong option, or --only with a single-byte
// font. 19 is the usage line's length, what printing it reports.
constexpr int EXIT_USAGE = 19;
// The output could not be created, written or closed, or is a file the process may not write.
constexpr int EXIT_OUTPUT_FAILED = 255;
