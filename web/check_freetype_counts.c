/* Run by web/build.sh on the page's FreeType: it counts, in kestrow_freetype_overflows, the results
   that do not fit its 32-bit longs (web/freetype-wasm.patch), and counts nothing else. Each way of
   counting is tried once: FreeType's own arithmetic (FT_MulDiv's quotient) and a signed overflow
   that clang's check finds (ft_corner_is_flat's sum). Exits 1 naming what failed. */
#include <stdio.h>

#include <ft2build.h>
#include FT_FREETYPE_H

extern unsigned long kestrow_freetype_overflows;
FT_Int ft_corner_is_flat(FT_Pos in_x, FT_Pos in_y, FT_Pos out_x, FT_Pos out_y);

static int counted(const char *what, int expected, unsigned long before) {
  if ((kestrow_freetype_overflows != before) == expected) return 1;
  printf("the page's FreeType %s %s\n", expected ? "does not count" : "counts", what);
  return 0;
}

int main(void) {
  volatile FT_Long big = 0x10000000L;  /* volatile: computed when run, not when compiled */
  int ok = 1;
  unsigned long before = kestrow_freetype_overflows;
  FT_MulDiv(big, 16, 1);
  ok &= counted("FT_MulDiv's quotient beyond 32 bits", 1, before);
  before = kestrow_freetype_overflows;
  ft_corner_is_flat(0x7FFFFFFFL, 0, big, 0);
  ok &= counted("a signed sum beyond 32 bits (ft_corner_is_flat)", 1, before);
  before = kestrow_freetype_overflows;
  FT_MulDiv(big, 4, 2);
  FT_MulFix(0x7FFFFFFFL, big);  /* FT_MulFix takes and gives 32 bits, as on x86-64 */
  ok &= counted("results within 32 bits", 0, before);
  return ok ? 0 : 1;
}
