#pragma once
// The per-asset meta record `<asset>.meta.json` and the write of an asset together with it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace orvane::emoji_cache {

struct EmojiAssetMeta {
  std::string hash;
  std::string source_url;
  std::string file_name;
  std::string preview_file_name;

  bool operator==(const EmojiAssetMeta&) const = default;
};

// Compact JSON, keys in the order hash, source_url, file_name, preview_file_name; no newline.
Result<std::string> serialize_meta(const EmojiAssetMeta& meta);

// Accepts an object with each of the four keys exactly once as a string (other keys skipped), or
// an array of exactly four strings in key order; anything else is none.
std::optional<EmojiAssetMeta> parse_meta(std::string_view text);

std::optional<EmojiAssetMeta> read_asset_meta(const std::filesystem::path& pack_dir, std::string_view asset);
Status write_asset_meta(const std::filesystem::path& pack_dir, std::string_view asset, const EmojiAssetMeta& meta);

// Parent directory, then the asset bytes, then the meta record; each file is replaced whole.
Status write_asset_and_meta(const std::filesystem::path& asset_path, std::string_view bytes,
                            const std::filesystem::path& pack_dir, std::string_view asset,
                            const EmojiAssetMeta& meta);

}  // namespace orvane::emoji_cache
