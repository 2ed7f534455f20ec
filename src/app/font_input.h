// Reads the input font of a run whatever its format: BDF text through the BDF reader (the fast
// path, read as it streams in), gzip decompressed and told apart again, PCF and outline fonts
// through FreeType.
#pragma once
#include <optional>
#include <string>

#include "base/message_sink.h"
#include "core/conversion.h"

// Feeds the font on the open descriptor `fd` (named `path` in messages) into `conversion`. Returns
// the line to print when the input cannot be read or decoded (with its newlines), or none.
std::optional<std::string> readInputFont(int fd, const std::string& path, Conversion& conversion);
