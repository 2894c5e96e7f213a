#pragma once
// Still PNG previews beside cached assets.

#include <filesystem>
#include <optional>
#include <string_view>

#include "core/result.hpp"

namespace orvane::emoji_cache {

using PreviewResult = Result<std::optional<std::filesystem::path>>;

// Decodes the bytes and writes `<asset>.preview.png`; none (and no file) when they are not a
// readable image.
PreviewResult generate_preview_asset(const std::filesystem::path& pack_dir, std::string_view asset,
                                     std::string_view bytes);

// The asset's existing preview (any `<asset>.preview.*` regular file), or one made now from the
// asset file.
PreviewResult ensure_preview_asset_from_path(const std::filesystem::path& pack_dir, std::string_view asset,
                                             const std::filesystem::path& asset_file);

}  // namespace orvane::emoji_cache
