#pragma once
// Decoding sticker images into still pixels, and encoding pixels as PNG.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace orvane::emoji_cache {

// Decoded pixels, rows packed top to bottom. 16-bit samples are stored in host byte order.
struct DecodedImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int channels = 0;        // 1 grey, 2 grey+alpha, 3 RGB, 4 RGBA
  int bits_per_channel = 8;  // 8 or 16
  std::vector<std::uint8_t> pixels;
};

// The most a single decode may allocate for its pixels. Checked from the dimensions in the
// header before anything is decoded, so a small file claiming a huge picture costs nothing.
inline constexpr std::uint64_t kDecodeLimitBytes = 512ull * 1024 * 1024;

// Recognises the format from the leading bytes (PNG, JPEG, GIF, WebP, BMP). Animated GIF and
// WebP give their first frame at full canvas size; animated PNG gives its default image. None
// for anything that is not a readable image, or that would exceed the decode limit.
std::optional<DecodedImage> decode_image(std::string_view bytes);

// PNG bytes of the image at its own size and pixel format.
Result<std::string> encode_png(const DecodedImage& image);

}  // namespace orvane::emoji_cache
