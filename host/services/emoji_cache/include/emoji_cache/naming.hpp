#pragma once
// How pack and asset ids become names on disk, how an asset's extension is chosen, and which file
// names belong to an asset.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace orvane::emoji_cache {

inline constexpr std::string_view kDefaultPack = "__default__";
inline constexpr std::string_view kDefaultAsset = "asset";

// One path segment: trimmed; ASCII letters, digits, "-", "." and "_" kept, every other character
// one "_"; "_" then "." stripped from both ends; the fallback when nothing is left.
std::string sanitize_segment(std::string_view value, std::string_view fallback);

// The names the cache uses on disk. They are `sanitize_segment` results, shortened (with a digest
// of the whole name appended) only when the file names built from them would not fit into one
// directory entry, so an id of any length still gets a working, distinct name.
std::string pack_name(std::optional<std::string_view> pack_id);
std::string asset_name(std::string_view asset_id);

std::optional<std::string> extension_from_url(std::string_view url);
std::optional<std::string> extension_from_content_type(std::string_view content_type);
std::optional<std::string> extension_from_asset_type(std::string_view asset_type);

// The extension of a downloaded asset: URL, then Content-Type, then asset type, then "img".
std::string choose_extension(std::string_view trimmed_url, std::string_view content_type,
                             std::string_view asset_type);

bool is_asset_file(const std::filesystem::path& path, std::string_view asset);
bool is_preview_file(const std::filesystem::path& path, std::string_view asset);
bool is_meta_file_name(std::string_view name);

inline std::string preview_file_name(std::string_view asset) { return std::string(asset) + ".preview.png"; }
inline std::string meta_file_name(std::string_view asset) { return std::string(asset) + ".meta.json"; }

// The first regular file (links followed) of the directory, in listing order, that is an asset
// file of `asset`; none when the directory cannot be listed or holds none.
std::optional<std::filesystem::path> find_asset_in_dir(const std::filesystem::path& dir, std::string_view asset);

// Creates the parent directory of a file about to be written, with missing parents.
Status ensure_parent_dir(const std::filesystem::path& file);

}  // namespace orvane::emoji_cache
