/* draw_text.c: a text drawn as firmware draws it, with a FONTX2 pair compiled in, into a 1-bit
   frame buffer, then printed as rows of # (ink) and . (paper), as kestrow-dump --text prints it.

   Make the three headers from your pair and your text, then build and run:
     kestrow-dump --c-array half_font HALF.FNT > half_font.h
     kestrow-dump --c-array full_font FULL.FNT > full_font.h
     kestrow-dump --c-codes text TEXT.txt HALF.FNT FULL.FNT > text_codes.h
     cc -o draw_text draw_text.c && ./draw_text "$(cat TEXT.txt)"
   Files made with kestrow --codes unicode need kestrow-dump --codes unicode --c-codes ...; this
   program does not change.

   On a device, hand each glyph to the display library where this program calls draw_glyph. */
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "full_font.h"
#include "half_font.h"
#include "text_codes.h"

/* The frame buffer: 8 pixels a byte, the leftmost in the top bit, as in a FONTX2 glyph. */
#define FRAME_WIDTH 800
#define FRAME_HEIGHT 240
static uint8_t frame[FRAME_HEIGHT][FRAME_WIDTH / 8];

static void set_pixel(int x, int y) {
  if (x < FRAME_WIDTH && y < FRAME_HEIGHT) frame[y][x / 8] |= (uint8_t)(0x80 >> (x % 8));
}

static int pixel(int x, int y) { return x < FRAME_WIDTH && y < FRAME_HEIGHT && (frame[y][x / 8] & (0x80 >> (x % 8))); }

/* A glyph of width x height pixels at (left, top): its rows are (width + 7) / 8 bytes. Without a
   glyph, an empty box the size of the cell, as kestrow-dump draws one. */
static void draw_glyph(const uint8_t *glyph, int width, int height, int left, int top) {
  int x, y;
  for (y = 0; y < height; ++y)
    for (x = 0; x < width; ++x) {
      int ink = glyph != NULL ? glyph[y * ((width + 7) / 8) + x / 8] & (0x80 >> (x % 8))
                              : x == 0 || y == 0 || x == width - 1 || y == height - 1;
      if (ink) set_pixel(left + x, top + y);
    }
}

int main(int argc, char **argv) {
  const char *text = argc > 1 ? argv[1] : "Hello";
  const int height = full_font[15]; /* the cell height; both files of a pair have it */
  int left = 0, line = 0, width = 0, x, y;
  uint32_t c;

  while ((c = text_next(&text)) != 0) {
    if (c == '\n') { /* a new line, one pixel below the last */
      ++line;
      left = 0;
      continue;
    }
    {
      /* The double-byte file draws every code from 0x100 up (a character the files lack has
         TEXT_NO_CODE, which none holds: an empty box), and any code below it that the
         single-byte file leaves blank; the single-byte file draws the rest. */
      const uint16_t code = text_code(c);
      const int double_byte = text_double_byte(code);
      const uint8_t *file = double_byte ? full_font : half_font;
      const size_t size = double_byte ? FULL_FONT_SIZE : HALF_FONT_SIZE;
      const int cell_width = file[14];
      draw_glyph(text_glyph(file, size, code), cell_width, height, left, line * (height + 1));
      left += cell_width;
      if (left > width) width = left;
    }
  }

  if (width == 0) return 0;
  for (y = 0; y < (line + 1) * (height + 1) - 1; ++y) {
    for (x = 0; x < width; ++x) putchar(pixel(x, y) ? '#' : '.');
    putchar('\n');
  }
  return 0;
}
