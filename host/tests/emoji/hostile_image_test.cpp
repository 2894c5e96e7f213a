// Sticker images crafted to hurt the decoder: malformed tables, claimed sizes far beyond any
// sticker, small files that expand to huge pixel buffers. This program is built with
// AddressSanitizer and UndefinedBehaviorSanitizer, so a decoder that writes out of bounds fails
// here even when the damage would go unnoticed in a release build.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include "emoji_cache/image.hpp"
#include "fixtures.hpp"

namespace ec = orvane::emoji_cache;
namespace t = orvane::test;

namespace {

TEST(HostileImages, AreRefused) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"jpeg whose huffman table counts 2040 codes", t::jpeg_huffman_overflow()},
      {"gif whose screen claims 11000 x 12000", t::gif_huge_canvas()},
      {"png of 16384 x 16384 one-bit pixels", t::png_expanding(16384, 16384)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ec::decode_image(c.bytes).has_value());
  }
}

TEST(HostileImages, ThePixelBudgetIsReadFromEachHeader) {
  // Valid images: one row over the budget is refused, the budget itself decodes, and so does
  // nothing longer than the longest side allowed.
  EXPECT_FALSE(ec::decode_image(t::png_expanding(4096, 4097)).has_value());
  const auto at_budget = ec::decode_image(t::png_expanding(4096, 4096));
  ASSERT_TRUE(at_budget.has_value());
  EXPECT_EQ(at_budget->width, 4096u);
  EXPECT_EQ(at_budget->channels, 1);
  EXPECT_FALSE(ec::decode_image(t::png_expanding(ec::kDecodeMaxSide + 1, 8)).has_value());
}

TEST(HostileImages, AProgressiveJpegIsHeldToTheMemoryBudget) {
  // A progressive file keeps every coefficient of the image while its scans arrive: 256 x 256 x 3
  // components x 2 bytes = 384 KiB here, twice the decoded pixels.
  const std::string jpeg = t::jpeg_rgb(256, 256, true);
  ec::DecodeLimits tight;
  tight.max_bytes = 256 * 1024;  // the pixels (192 KiB) fit, the coefficients do not
  EXPECT_FALSE(ec::decode_image(jpeg, tight).has_value());
  tight.max_bytes = 1024 * 1024;
  const auto decoded = ec::decode_image(jpeg, tight);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->width, 256u);
  EXPECT_EQ(decoded->channels, 3);
}

TEST(HostileImages, ADecodeStopsWhenItsTimeRunsOut) {
  const std::string formats[] = {
      t::png_rgba(t::gradient(64, 64, true)), t::jpeg_rgb(64, 64), t::jpeg_rgb(64, 64, true), t::gif_two_frames(64, 64), t::webp_still(64, 64)};
  for (const std::string& bytes : formats) {
    EXPECT_TRUE(ec::decode_image(bytes).has_value());
    ec::DecodeLimits spent;
    spent.time_budget = std::chrono::milliseconds(0);
    EXPECT_FALSE(ec::decode_image(bytes, spent).has_value());
  }
}

TEST(HostileImages, DecodesRunOneAtATime) {
  const std::string png = t::png_rgb(8, 8);
  std::future<bool> waiting;
  {
    const ec::DecodeTurn held;
    waiting = std::async(std::launch::async, [&png] { return ec::decode_image(png).has_value(); });
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  }
  EXPECT_TRUE(waiting.get());
}

TEST(HostileImages, FixturesAreAsSmallAsTheyClaim) {
  EXPECT_EQ(t::jpeg_huffman_overflow().size(), 160u);
  EXPECT_EQ(t::gif_huge_canvas().size(), 35u);
  EXPECT_LT(t::png_expanding(16384, 16384).size(), 64u * 1024u);
}

}  // namespace
