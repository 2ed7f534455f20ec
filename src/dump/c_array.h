// A FONTX2 file as a C header, for firmware that compiles its font in.
#pragma once
#include <string>
#include <string_view>

#include "base/message_sink.h"
#include "fontx/fontx_reader.h"

// Why `name` cannot name the array, as "--c-array NAME: reason"; empty when it can. It must be
// a C identifier that compiles in C and C++: no keyword of either, nothing reserved to the
// compiler (a leading _, or __ anywhere, NAME_SIZE included), no name <stdint.h> defines or
// reserves, no macro compilers predefine, and nothing another such header defines.
std::string cArrayNameProblem(std::string_view name);

// The same checks for the names that `option` writes: "OPTION NAME: reason", empty when NAME can
// be used. `joined` is the first name the header would make of NAME and a suffix, for the
// message on a NAME that ends in _; `firstMacro` the first macro it would define. Names of either
// header's macros (NAME_SIZE, NAME_FONTX2_H, NAME_NO_CODE, NAME_CODES_H) are refused for both,
// and so is a name with capital letters, as the macros are the name in capitals: headers of two
// names can always meet.
std::string cNameProblem(std::string_view option, std::string_view name, std::string_view joined,
                         std::string_view firstMacro);

// ASCII letters in upper case, as the headers' macros are named.
std::string upperCase(std::string_view text);

// The path in a C comment, so that it cannot end the comment early or draw a warning.
std::string commentSafe(std::string_view path);

// The header: a comment with the path and the font's cell, code kind and glyphs, an include
// guard NAME_FONTX2_H (in upper case), `#define NAME_SIZE N` and the bytes as
// `static const uint8_t NAME[N]`, 16 to a line in hex; printed to `out` a piece (about 1 MiB) at a
// time, as a large font's header, some six bytes of text a byte, need never be held whole.
void printCArrayHeader(const std::string& name, const FontxContents& font, const std::string& path, MessageSink& out);
