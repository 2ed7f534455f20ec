/* Run by web/build.sh on the page's FreeType: it counts, in kestrow_freetype_overflows, the results
   that do not fit its 32-bit longs (web/freetype-wasm.patch), and counts nothing else. Each way of
   counting is tried: FreeType's own arithmetic (FT_MulDiv's quotient), a signed overflow that
   clang's check finds in FreeType (ft_corner_is_flat's sums), and each handler of those checks.
   Exits 1 naming what failed. */
#include <stdio.h>

#include <ft2build.h>
#include FT_FREETYPE_H

extern unsigned long kestrow_freetype_overflows;
FT_Int ft_corner_is_flat(FT_Pos in_x, FT_Pos in_y, FT_Pos out_x, FT_Pos out_y);

/* The handlers of clang's minimal sanitizer runtime that the patch defines. */
#define HANDLER(check) void __ubsan_handle_##check##_minimal(void);
#define HANDLERS(each) \
  each(add_overflow) each(sub_overflow) each(mul_overflow) each(negate_overflow) each(divrem_overflow) \
  each(shift_out_of_bounds)
HANDLERS(HANDLER)

static int ok = 1;

static void counted(const char *what, int expected, unsigned long before) {
  if ((kestrow_freetype_overflows != before) == expected) return;
  printf("the page's FreeType %s %s\n", expected ? "does not count" : "counts", what);
  ok = 0;
}

int main(void) {
  volatile FT_Long big = 0x10000000L; /* volatile: computed when run, not when compiled */
  unsigned long before = kestrow_freetype_overflows;
  FT_MulDiv(big, 16, 1);
  counted("FT_MulDiv's quotient beyond 32 bits", 1, before);
  before = kestrow_freetype_overflows;
  ft_corner_is_flat(0x7FFFFFFFL, 0, big, 0);
  counted("a signed sum beyond 32 bits (ft_corner_is_flat)", 1, before);
#define CALLED(check)                     \
  before = kestrow_freetype_overflows;    \
  __ubsan_handle_##check##_minimal();     \
  counted("what its " #check " handler is told", 1, before);
  HANDLERS(CALLED)
  before = kestrow_freetype_overflows;
  FT_MulDiv(big, 4, 2);
  FT_MulFix(0x7FFFFFFFL, big); /* FT_MulFix takes and gives 32 bits, as on x86-64 */
  counted("results within 32 bits", 0, before);
  return ok ? 0 : 1;
}
