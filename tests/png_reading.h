// Reading PNG files back with libpng, for the viewer's tests only: the converter's tests build
// without libpng.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct GrayImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // 8-bit gray, rows top to bottom
};

// Decodes the PNG at `path`; false when libpng cannot read it.
bool readGrayPng(const std::string& path, GrayImage& image);
