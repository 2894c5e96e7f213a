/*
 * Makes a small PNG preview beside a cached sticker, or hands back one that is already there. The
 * path-based entry first scans the pack directory and reads the asset only when no preview turns
 * up, then passes the bytes to the generator, which decodes, encodes and writes. An empty optional
 * means the bytes could not be decoded, while an error means that reading, encoding or storing
 * failed.
 */
#include "emoji_cache/preview.hpp"

#include "emoji_cache/files.hpp"
#include "emoji_cache/image.hpp"
#include "emoji_cache/naming.hpp"

namespace orvane::emoji_cache {
namespace fs = std::filesystem;

PreviewResult generate_preview_asset(const fs::path& pack_dir, std::string_view asset, std::string_view bytes) {
  // Declared outside the block so that the encoded PNG outlives the turn and the disk work below
  // runs without holding it.
  Result<std::string> png = std::string();
  {
    // The decoded pixels live until they are encoded, so the turn covers both: one preview's
    // pixels at a time, however many stickers arrive together.
    const DecodeTurn turn;
    const auto image = decode_image(bytes, {}, turn);
    if (!image) return std::optional<fs::path>{};
    png = encode_png(*image);
  }
  const fs::path preview = pack_dir / preview_file_name(asset);
  if (auto made = ensure_parent_dir(preview); !made) return make_error(made.error());
  if (!png) return make_error("write emoji preview cache file failed: " + png.error());
  if (auto written = write_file_replacing(preview, *png); !written) {
    return make_error("write emoji preview cache file failed: " + written.error());
  }
  return std::optional<fs::path>{preview};
}

// A directory that can't be listed is treated as holding no preview, so the call goes on to
// generate one.
PreviewResult ensure_preview_asset_from_path(const fs::path& pack_dir, std::string_view asset,
                                             const fs::path& asset_file) {
  std::error_code ec;
  fs::directory_iterator it(pack_dir, ec);
  if (!ec) {
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
      if (ec) break;
      const fs::path& entry = it->path();
      if (!is_preview_file(entry, asset)) continue;
      std::error_code status_ec;
      if (fs::is_regular_file(fs::status(entry, status_ec))) return std::optional<fs::path>{entry};
    }
  }
  auto bytes = read_whole_file(asset_file);
  if (!bytes) return make_error("read emoji cache file for preview failed: " + bytes.error());
  return generate_preview_asset(pack_dir, asset, *bytes);
}

}  // namespace orvane::emoji_cache
