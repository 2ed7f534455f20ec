// Pictures written as PNG files, with libpng.
#include "dump/glyph_pictures.h"

#include <png.h>

#include <csetjmp>
#include <span>

#include "base/file_replacement.h"

namespace {

// Where libpng's output goes, and the first write that failed.
struct PngOutput {
  OutputFile file;
  Status failure = Status::ok();
};

// libpng writes through this: a failed write ends the PNG with the file's own message.
void writePngBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* output = static_cast<PngOutput*>(png_get_io_ptr(png));
  output->failure = output->file.write(std::span<const std::uint8_t>(data, length));
  if (!output->failure.isOk()) png_longjmp(png, 1);
}

void flushPngBytes(png_structp) {}  // nothing is buffered: commit() flushes the file to the disk

// libpng's own words do not reach the terminal: a failure ends in one message of ours.
void pngFailed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarning(png_structp, png_const_charp) {}

}  // namespace

Status checkPngSize(int width, int height) {
  if (width >= 1 && height >= 1 && width <= PNG_USER_WIDTH_MAX && height <= PNG_USER_HEIGHT_MAX) return Status::ok();
  return Status::error("the picture is " + std::to_string(width) + "x" + std::to_string(height) +
                       " pixels, and a PNG written here holds 1 to " + std::to_string(PNG_USER_WIDTH_MAX) + " x " +
                       std::to_string(PNG_USER_HEIGHT_MAX));
}

Status writePng(const Picture& picture, const std::string& path) {
  // Refused before the file is touched: libpng would fail on the header, past the point of no
  // return for a file written in place.
  if (const Status size = checkPngSize(picture.width, picture.height); !size.isOk())
    return Status::error("cannot write " + path + ": " + size.message());
  PngOutput output;
  if (const Status opened = output.file.open(path); !opened.isOk()) return opened;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFailed, pngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports its errors, and a failed write, by jumping back here. The file is not
  // committed: the temporary file goes, and what was at the path stays.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return output.failure.isOk() ? Status::error("cannot write " + path + ": the PNG encoder failed") : output.failure;
  }
  png_set_write_fn(png, &output, writePngBytes, flushPngBytes);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
               PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y) png_write_row(png, picture.pixels.data() + picture.index(0, y));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return output.file.commit();
}
