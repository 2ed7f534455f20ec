// Text and PNG pictures of FONTX2 glyphs.
#include "dump/glyph_pictures.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace {

bool pixelSet(const std::uint8_t* bitmap, std::size_t rowBytes, int x, int y) {
  return (bitmap[static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1;
}

}  // namespace

Picture::Picture(int pictureWidth, int pictureHeight)
    : width(pictureWidth), height(pictureHeight),
      pixels(static_cast<std::size_t>(pictureWidth) * static_cast<std::size_t>(pictureHeight), PAPER) {}

Status checkPictureSize(std::uint64_t width, std::uint64_t height) {
  std::uint64_t pixels = 0;
  if (__builtin_mul_overflow(width, height, &pixels)) pixels = UINT64_MAX;  // saturates
  if (pixels <= MAX_PICTURE_PIXELS) return Status::ok();
  return Status::error("the picture would be " + std::to_string(width) + "x" + std::to_string(height) + " pixels, " +
                       std::to_string(pixels) + " in all, more than the " + std::to_string(MAX_PICTURE_PIXELS) +
                       " that kestrow-dump draws");
}

void placeGlyph(Picture& picture, const std::uint8_t* bitmap, const FontBox& cell, int left, int top) {
  const auto rowSize = static_cast<std::size_t>(rowBytes(cell));
  for (int y = 0; y < cell.height; ++y)
    for (int x = 0; x < cell.width; ++x)
      if (pixelSet(bitmap, rowSize, x, y)) picture.ink(left + x, top + y);
}

std::string pictureAsText(const Picture& picture) {
  std::string text;
  text.reserve(static_cast<std::size_t>(picture.width + 1) * static_cast<std::size_t>(picture.height));
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) text += picture.inked(x, y) ? '#' : '.';
    text += '\n';
  }
  return text;
}

std::string drawGlyph(const std::uint8_t* bitmap, const FontBox& cell) {
  Picture picture(cell.width, cell.height);
  placeGlyph(picture, bitmap, cell, 0, 0);
  return pictureAsText(picture);
}

Status writeContactSheet(const FontxContents& font, const std::string& path) {
  const std::vector<std::int32_t> codes = codesInOrder(font);
  if (codes.empty()) return Status::error(path + ": the font has no glyphs to draw");
  const int columns = std::min<int>(SHEET_COLUMNS, static_cast<int>(codes.size()));
  const int rows = static_cast<int>((codes.size() + SHEET_COLUMNS - 1) / SHEET_COLUMNS);
  const int width = columns * (font.cell.width + 1) - 1, height = rows * (font.cell.height + 1) - 1;
  if (const Status size = checkPictureSize(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));
      !size.isOk())
    return Status::error("cannot draw the contact sheet: " + size.message());
  Picture sheet(width, height);
  for (std::size_t i = 0; i < codes.size(); ++i)
    placeGlyph(sheet, glyphBitmap(font, codes[i]), font.cell, static_cast<int>(i % SHEET_COLUMNS) * (font.cell.width + 1),
               static_cast<int>(i / SHEET_COLUMNS) * (font.cell.height + 1));
  return writePng(sheet, path);
}

namespace {

// Where libpng's output goes, and the errno of the first write that failed.
struct PngOutput {
  std::FILE* file;
  int error = 0;
};

void writePngBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* output = static_cast<PngOutput*>(png_get_io_ptr(png));
  if (std::fwrite(data, 1, length, output->file) == length) return;
  output->error = errno != 0 ? errno : EIO;
  png_longjmp(png, 1);
}

void flushPngBytes(png_structp png) {
  auto* output = static_cast<PngOutput*>(png_get_io_ptr(png));
  if (std::fflush(output->file) != 0 && output->error == 0) output->error = errno != 0 ? errno : EIO;
}

// libpng's own words do not reach the terminal: a failure ends in one message of ours.
void pngFailed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarning(png_structp, png_const_charp) {}

}  // namespace

Status writePng(const Picture& picture, const std::string& path) {
  PngOutput output{std::fopen(path.c_str(), "wb")};
  if (output.file == nullptr) return Status::error("cannot write " + path + ": " + std::strerror(errno));
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFailed, pngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports its errors, and a failed write, by jumping back here.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(output.file);
    return Status::error("cannot write " + path + ": " +
                         (output.error != 0 ? std::strerror(output.error) : "the PNG encoder failed"));
  }
  png_set_write_fn(png, &output, writePngBytes, flushPngBytes);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
               PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y) png_write_row(png, picture.pixels.data() + picture.index(0, y));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  const bool closed = std::fclose(output.file) == 0;
  if (output.error == 0 && !closed) output.error = errno != 0 ? errno : EIO;
  if (output.error != 0) return Status::error("cannot write " + path + ": " + std::strerror(output.error));
  return Status::ok();
}
