/* What memory the program has never touched costs on this machine: 72 MiB (the 255x255 font's
   file) touched once, in 4 KiB pages and in 2 MiB pages. The command line asks for huge pages for
   its large blocks; a browser's page gets 4 KiB pages, and every byte the page's conversion holds
   for the first time (the font read into the worker, WebAssembly memory growing, the file
   written) costs what the first line says.

   Each size is measured twice: memory taken from the system as a run meets it (the first
   mapping of each size is kept until the end, so that the other size cannot take its pages back
   at once), and memory given back and taken again straight away. On a virtual machine the two
   can differ fivefold: memory a process gives back may be returned to the host, which must
   find and clear it again on the next first touch, where pages just freed come back still
   backed.

     cc -O2 -o fresh_pages bench/fresh_pages.c && ./fresh_pages */
#include <stdio.h>
#include <sys/mman.h>
#include <time.h>

static double millis(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

static const size_t kSize = (size_t)72 << 20;

/* Maps kSize bytes, touches each 4 KiB page once, and answers the milliseconds it took. */
static double touch(int huge, volatile char** kept) {
  volatile char* bytes = mmap(NULL, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (bytes == MAP_FAILED) return -1;
  madvise((void*)bytes, kSize, huge ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
  const double started = millis();
  for (size_t at = 0; at < kSize; at += 4096) bytes[at] = 1;
  const double took = millis() - started;
  if (kept) *kept = bytes;
  else munmap((void*)bytes, kSize);
  return took;
}

int main(void) {
  volatile char* kept[2] = {NULL, NULL};
  double first[2], again[2];
  for (int huge = 1; huge >= 0; --huge) first[huge] = touch(huge, &kept[huge]);
  for (int huge = 1; huge >= 0; --huge) {
    munmap((void*)kept[huge], kSize);
    again[huge] = touch(huge, NULL);
    const double next = touch(huge, NULL);
    if (next < again[huge]) again[huge] = next;
  }
  for (int huge = 0; huge < 2; ++huge) {
    if (first[huge] < 0 || again[huge] < 0) return 1;
    printf("72 MiB of fresh memory in %s pages: %.0f ms (%.2f ms a MiB); given back and taken again: %.0f ms\n",
           huge ? "2 MiB" : "4 KiB", first[huge], first[huge] / 72, again[huge]);
  }
  return 0;
}
