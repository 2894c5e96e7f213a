/*
 * Checks the PNG previews made for cached emoji images. generate_preview_asset takes the image
 * bytes, decodes the first frame and writes a file ending in .preview.png.
 * ensure_preview_asset_from_path returns a preview that is already there, and otherwise reads the
 * asset file and makes one. Both have three outcomes: an error when a file cannot be read or
 * written, success without a path when the bytes do not decode or exceed the budget, and success
 * with the preview's path.
 */
#include <gtest/gtest.h>

#include "emoji_cache/image.hpp"
#include "emoji_cache/preview.hpp"
#include "fixtures.hpp"

namespace ec = orvane::emoji_cache;
namespace fs = std::filesystem;
namespace t = orvane::test;

namespace {

// Counts direct entries of any kind, so a leftover temporary file shows up as well as a preview.
std::size_t entry_count(const fs::path& dir) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
  return n;
}

TEST(EmojiPreview, PngWithAlphaKeepsSizeAndTransparency) {
  t::TempDir tmp;
  const t::Rgba source = t::gradient(64, 48, true);
  auto preview = ec::generate_preview_asset(tmp.path(), "a", t::png_rgba(source));
  ASSERT_TRUE(preview.ok()) << preview.error();
  ASSERT_TRUE(preview->has_value());
  // The first star unwraps the result and the second the optional path inside it.
  EXPECT_EQ(**preview, tmp.path() / "a.preview.png");
  const std::string png = t::read_file(**preview);
  EXPECT_EQ(t::png_header(png).color_type, 6);  // RGBA stays RGBA
  const t::Rgba decoded = t::read_png_rgba(png);
  ASSERT_EQ(decoded.width, 64u);
  ASSERT_EQ(decoded.height, 48u);
  // PNG is lossless, so the pixels must match byte for byte, including the colour values under
  // partly transparent pixels.
  EXPECT_EQ(decoded.pixels, source.pixels);
}

TEST(EmojiPreview, RgbStaysRgbAtItsOwnSize) {
  t::TempDir tmp;
  auto preview = ec::generate_preview_asset(tmp.path(), "a", t::png_rgb(17, 5));
  ASSERT_TRUE(preview.ok() && preview->has_value());
  const auto header = t::png_header(t::read_file(**preview));
  EXPECT_EQ(header.width, 17u);
  EXPECT_EQ(header.height, 5u);
  // Colour type 2 is RGB without alpha, so no alpha channel was added on the way.
  EXPECT_EQ(header.color_type, 2);
  EXPECT_EQ(header.bit_depth, 8);
}

TEST(EmojiPreview, AnimatedGifGivesItsFirstFrameOnTheFullCanvas) {
  t::TempDir tmp;
  auto preview = ec::generate_preview_asset(tmp.path(), "g", t::gif_two_frames(20, 10));
  ASSERT_TRUE(preview.ok()) << preview.error();
  ASSERT_TRUE(preview->has_value());
  const t::Rgba img = t::read_png_rgba(t::read_file(**preview));
  ASSERT_EQ(img.width, 20u);
  ASSERT_EQ(img.height, 10u);
  // Both samples lie in row 5 of the 20-pixel-wide image, at columns 2 and 15, on either side of
  // the middle at column 10. With four bytes per pixel the offsets are 408 and 460.
  const std::uint8_t* left = &img.pixels[(5 * 20 + 2) * 4];
  const std::uint8_t* right = &img.pixels[(5 * 20 + 15) * 4];
  EXPECT_EQ(std::vector<int>(left, left + 4), (std::vector<int>{255, 0, 0, 255}));  // first frame, red
  EXPECT_EQ(right[3], 0);  // transparent where the first frame draws nothing
}

TEST(EmojiPreview, AnimatedWebpGivesItsFirstFrame) {
  t::TempDir tmp;
  const std::string webp = t::webp_animated(16, 12);
  // Empty bytes would only show up later as a missing preview, so a fixture that could not be
  // built is reported here.
  ASSERT_FALSE(webp.empty());
  auto preview = ec::generate_preview_asset(tmp.path(), "w", webp);
  ASSERT_TRUE(preview.ok()) << preview.error();
  ASSERT_TRUE(preview->has_value());
  const t::Rgba img = t::read_png_rgba(t::read_file(**preview));
  ASSERT_EQ(img.width, 16u);
  ASSERT_EQ(img.height, 12u);
  // Steps over RGBA pixels four bytes at a time; a green second frame would fail on both the red
  // and the green value.
  for (std::size_t i = 0; i < img.pixels.size(); i += 4) {
    ASSERT_EQ(img.pixels[i], 255) << i;  // red everywhere: the second (green) frame is not shown
    ASSERT_EQ(img.pixels[i + 1], 0) << i;
  }

  auto still = ec::generate_preview_asset(tmp.path(), "s", t::webp_still(9, 7));
  ASSERT_TRUE(still.ok() && still->has_value());
  const auto header = t::png_header(t::read_file(**still));
  EXPECT_EQ(header.width, 9u);
  EXPECT_EQ(header.color_type, 2);  // a still image without alpha stays RGB
}

TEST(EmojiPreview, BytesThatDoNotDecodeGiveNoPreviewAndNoFile) {
  t::TempDir tmp;
  std::string truncated = t::png_rgba(t::gradient(64, 64, true));
  truncated.resize(truncated.size() / 2);
  // Forty bytes keep the 13-byte GIF header and screen size but not the complete image, so the
  // size looks valid and the decode fails later.
  std::string truncated_gif = t::gif_two_frames(40, 40);
  truncated_gif.resize(40);
  std::string truncated_jpeg = t::jpeg_rgb(64, 64);
  truncated_jpeg.resize(truncated_jpeg.size() / 2);
  const std::pair<std::string, std::string> cases[] = {
      {"svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"/>)"},
      {"html", "<!doctype html><title>404</title>"},
      {"empty", ""},
      {"truncated png", truncated},
      {"truncated gif", truncated_gif},
      {"truncated jpeg", truncated_jpeg},
      {"png claiming 100000x100000", t::png_header_only(100000, 100000)},
      {"png claiming 0x0", t::png_header_only(0, 0)},
      {"riff without webp", "RIFF\x10\0\0\0WEBPVP8 garbage"},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    auto preview = ec::generate_preview_asset(tmp.path(), "x", bytes);
    // Undecodable bytes are not an error: the call succeeds and the optional path is empty, so
    // callers have to check both.
    ASSERT_TRUE(preview.ok()) << preview.error();
    EXPECT_FALSE(preview->has_value());
  }
  EXPECT_EQ(entry_count(tmp.path()), 0u);
}

TEST(EmojiPreview, ImagesOverTheBudgetGiveNoPreviewAndNoFile) {
  t::TempDir tmp;
  // These sizes come to about 132, 268 and 67 million pixels.
  const std::pair<std::string, std::string> cases[] = {
      {"gif whose screen claims 11000 x 12000", t::gif_huge_canvas()},
      {"png expanding to 16384 x 16384", t::png_expanding(16384, 16384)},
      {"png claiming 8192 x 8192", t::png_header_only(8192, 8192)},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    auto preview = ec::generate_preview_asset(tmp.path(), "x", bytes);
    ASSERT_TRUE(preview.ok()) << preview.error();
    EXPECT_FALSE(preview->has_value());
  }
  // Refused images must not leave an empty or half-written preview behind, which a later lookup by
  // name would take for a finished one.
  EXPECT_EQ(entry_count(tmp.path()), 0u);
}

TEST(EmojiPreview, JpegKeepsItsSizeAsRgb) {
  t::TempDir tmp;
  auto preview = ec::generate_preview_asset(tmp.path(), "j", t::jpeg_rgb(40, 30));
  ASSERT_TRUE(preview.ok()) << preview.error();
  ASSERT_TRUE(preview->has_value());
  const std::string png = t::read_file(**preview);
  const auto header = t::png_header(png);
  EXPECT_EQ(header.width, 40u);
  EXPECT_EQ(header.height, 30u);
  EXPECT_EQ(header.color_type, 2);
  // JPEG changes pixel values slightly, so the checks below use loose bounds at columns 1 and 38
  // of row 15 instead of exact colours.
  const t::Rgba img = t::read_png_rgba(png);
  ASSERT_EQ(img.width, 40u);
  // The gradient survives the lossy round trip: red grows to the right.
  EXPECT_LT(img.pixels[(15 * 40 + 1) * 4], 30);
  EXPECT_GT(img.pixels[(15 * 40 + 38) * 4], 220);
}

TEST(EmojiPreview, EnsurePreviewPrefersAnExistingPreviewFile) {
  t::TempDir tmp;
  const fs::path dir = tmp.path();
  // An existing preview is recognised by its name alone and its content is not decoded. Any image
  // extension after ".preview" will do, although new previews are written as PNG.
  t::write_file(dir / "a.preview.webp", "not even an image");
  auto found = ec::ensure_preview_asset_from_path(dir, "a", dir / "a.png");  // the asset file is missing
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(*found, dir / "a.preview.webp");

  // Another asset whose name merely begins with this one's does not count; a directory neither.
  t::write_file(dir / "ab.preview.png", "x");
  fs::create_directories(dir / "b.preview.png");
  t::write_file(dir / "b.png", t::png_rgb(3, 3));
  // The directory does not count as an existing preview, so one is made from b.png, and only the
  // final write meets the taken name.
  auto made = ec::ensure_preview_asset_from_path(dir, "b", dir / "b.png");
  ASSERT_FALSE(made.ok());  // the preview's name is taken by a directory: the write fails
  EXPECT_EQ(made.error().rfind("write emoji preview cache file failed: ", 0), 0u) << made.error();
}

TEST(EmojiPreview, EnsurePreviewMakesOneFromTheAssetFile) {
  t::TempDir tmp;
  const fs::path dir = tmp.path();
  // A missing asset file is an error, while an asset that exists but does not decode, like the SVG
  // below, is a success without a preview.
  auto missing = ec::ensure_preview_asset_from_path(dir, "a", dir / "a.png");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "read emoji cache file for preview failed: No such file or directory");

  t::write_file(dir / "a.png", t::png_rgb(4, 4));
  auto made = ec::ensure_preview_asset_from_path(dir, "a", dir / "a.png");
  ASSERT_TRUE(made.ok() && made->has_value());
  EXPECT_EQ(**made, dir / "a.preview.png");

  t::write_file(dir / "s.svg", "<svg/>");
  auto none = ec::ensure_preview_asset_from_path(dir, "s", dir / "s.svg");
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none->has_value());
  EXPECT_FALSE(fs::exists(dir / "s.preview.png"));

  // Making a preview over an existing one replaces its content.
  t::write_file(dir / "r.preview.png", "old");
  // generate_preview_asset does not look for an existing preview; ensure_preview_asset_from_path
  // would have returned the old file here.
  auto replaced = ec::generate_preview_asset(dir, "r", t::png_rgb(2, 2));
  ASSERT_TRUE(replaced.ok() && replaced->has_value());
  // The old content was no PNG at all, so a width of 2 can only come from the new image.
  EXPECT_EQ(t::png_header(t::read_file(dir / "r.preview.png")).width, 2u);
}

}  // namespace
