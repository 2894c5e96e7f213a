#pragma once
// Decoding sticker images into still pixels, and encoding pixels as PNG.
//
// Sticker bytes come from other chat users, so decoding is bounded three ways:
// - a pixel budget, checked against the size each format declares in its header before any pixel
//   buffer is allocated (and, for JPEG, the decoder's own working memory is capped as well);
// - a time budget, checked between rows (and between the scans of a progressive JPEG);
// - one decode at a time in the whole process (DecodeTurn), so several stickers arriving together
//   cannot add their budgets up.
// An image outside a budget does not decode, exactly like damaged data.

#include <chrono>
#include <cstdint>
#include <mutex>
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

// Stickers are drawn at a few hundred pixels a side; 4096 x 4096 is sixteen times the largest
// one seen in practice and still only 64 MiB as RGBA.
inline constexpr std::uint64_t kDecodePixelBudget = 4096ull * 4096ull;
// The decoded pixels of one image, and separately the JPEG decoder's working memory (a
// progressive JPEG keeps every coefficient of the image), may each take at most this much.
inline constexpr std::uint64_t kDecodeLimitBytes = 64ull * 1024 * 1024;
// Neither side of an image may exceed this, whatever the other side is.
inline constexpr std::uint32_t kDecodeMaxSide = 16384;
// A sticker decodes in milliseconds; a decode still running after this is abandoned.
inline constexpr std::chrono::milliseconds kDecodeTimeBudget{2000};

struct DecodeLimits {
  std::uint64_t max_pixels = kDecodePixelBudget;
  std::uint64_t max_bytes = kDecodeLimitBytes;
  std::chrono::milliseconds time_budget = kDecodeTimeBudget;
};

// The one decode that may run in this process. Holding a turn makes every other decode (and
// everything else that takes a turn) wait until it is released.
class DecodeTurn {
 public:
  DecodeTurn();
  DecodeTurn(const DecodeTurn&) = delete;
  DecodeTurn& operator=(const DecodeTurn&) = delete;

 private:
  std::unique_lock<std::mutex> m_lock;
};

// Recognises the format from the leading bytes (PNG, JPEG, GIF, WebP). Animated GIF and WebP give
// their first frame at full canvas size; animated PNG gives its default image. None for anything
// that is not a readable image or that would exceed a budget. Waits for its turn.
std::optional<DecodedImage> decode_image(std::string_view bytes, const DecodeLimits& limits = {});
// The same for a caller that already holds the turn (and keeps it, e.g. while encoding).
std::optional<DecodedImage> decode_image(std::string_view bytes, const DecodeLimits& limits, const DecodeTurn& turn);

// PNG bytes of the image at its own size and pixel format.
Result<std::string> encode_png(const DecodedImage& image);

}  // namespace orvane::emoji_cache
