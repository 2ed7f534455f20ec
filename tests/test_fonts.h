// BDF fonts that the tests write: generated text, each glyph in its own JIS X 0208 cell.
#pragma once
#include <string>

// A whole font (STARTFONT, CHARS, ENDFONT) of `count` glyphs with a `size` x `size` cell, in the
// JIS X 0208 cells from 21 21 on, every `codeStep`-th cell, each of its rows the hex `row`.
std::string gridFont(int count, int size = 16, const std::string& row = "abcd", int codeStep = 1);
