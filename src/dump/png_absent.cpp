// Stands in for the PNG writer where kestrow-dump's pieces are built without libpng (the browser
// build, which draws its pictures itself): every PNG is refused with a message saying why.
#include "dump/glyph_pictures.h"

Status checkPngSize(int, int) { return Status::error("this kestrow-dump was built without libpng"); }

Status writePng(const Picture&, const std::string& path) {
  return Status::error("cannot write " + path + ": this kestrow-dump was built without libpng");
}
