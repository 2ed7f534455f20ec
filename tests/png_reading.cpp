// Reading PNG files back with libpng's simplified API.
#include "png_reading.h"

#include <png.h>

bool readGrayPng(const std::string& path, GrayImage& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return false;
  // Set after the header is read so that finish_read converts any PNG to one 8-bit gray byte per
  // pixel, which PNG_IMAGE_SIZE below depends on.
  png.format = PNG_FORMAT_GRAY;
  image.width = png.width;
  image.height = png.height;
  image.pixels.assign(PNG_IMAGE_SIZE(png), 0);
  // A row stride of 0 means rows of exactly width bytes, stored top to bottom.
  return png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr) != 0;
}
