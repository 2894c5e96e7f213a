#pragma once
// Images and directories the emoji tests build for themselves.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace orvane::test {

// RGBA pixels, rows top to bottom.
struct Rgba {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

Rgba gradient(std::uint32_t width, std::uint32_t height, bool with_alpha);

std::string png_rgba(const Rgba& image);
std::string png_rgb(std::uint32_t width, std::uint32_t height);
// A PNG whose header claims this size, followed by a few bytes of data; it never decodes fully.
std::string png_header_only(std::uint32_t width, std::uint32_t height);
// Two frames of `width` x `height`: the first red on the left half only (right half transparent),
// the second all blue.
std::string gif_two_frames(int width, int height);
// Two frames: red, then green; lossless.
std::string webp_animated(int width, int height);
std::string webp_still(int width, int height);
// A JPEG (libjpeg, quality 90, 4:2:0) of a colour gradient; progressive ones in 4:4:4.
std::string jpeg_rgb(int width, int height, bool progressive = false);

// Hostile images as other chat users could send them.
// A 160-byte baseline JPEG whose Huffman table counts 2,040 codes (a table holds at most 256).
std::string jpeg_huffman_overflow();
// A 35-byte GIF whose screen claims 11,000 x 12,000 pixels around a single drawn pixel.
std::string gif_huge_canvas();
// A valid 1-bit greyscale PNG of `width` x `height`, all black: a few KiB that expand to
// width x height bytes of pixels.
std::string png_expanding(std::uint32_t width, std::uint32_t height);

// Decodes a PNG with libpng's simplified reader into RGBA; width 0 when it does not decode.
Rgba read_png_rgba(const std::string& bytes);
// The colour type and bit depth recorded in a PNG's header.
struct PngHeader {
  std::uint32_t width = 0, height = 0;
  int bit_depth = 0, color_type = 0;
};
PngHeader png_header(const std::string& bytes);

using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

}  // namespace orvane::test
