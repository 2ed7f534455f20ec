/* What memory the program has never touched costs on this machine: 72 MiB (the 255x255 font's
   file) touched once, in 4 KiB pages and in 2 MiB pages. The command line asks for huge pages for
   its large blocks; a browser's page gets 4 KiB pages, and every byte the page's conversion holds
   for the first time (the font read into the worker, WebAssembly memory growing, the file
   written) costs what the first line says. Prints one line a page size, the best of 3.

     cc -O2 -o fresh_pages bench/fresh_pages.c && ./fresh_pages */
#include <stdio.h>
#include <sys/mman.h>
#include <time.h>

static double millis(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

int main(void) {
  const size_t size = (size_t)72 << 20;
  for (int huge = 0; huge < 2; ++huge) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
      volatile char* bytes = mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (bytes == MAP_FAILED) return 1;
      madvise((void*)bytes, size, huge ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
      const double started = millis();
      for (size_t at = 0; at < size; at += 4096) bytes[at] = 1;
      const double took = millis() - started;
      if (took < best) best = took;
      munmap((void*)bytes, size);
    }
    printf("72 MiB of fresh memory in %s pages: %.0f ms (%.2f ms a MiB)\n", huge ? "2 MiB" : "4 KiB", best, best / 72);
  }
  return 0;
}
