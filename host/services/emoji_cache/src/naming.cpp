/*
 * Maps pack and asset ids to file names and recognises those names again when a pack directory is
 * searched. An id is trimmed, reduced to a small ASCII set and, if too long, cut and given a
 * digest, so the same id leads to the same name each time. An extension is picked from the URL,
 * then the content type, then the asset type. The search depends on this scheme: an asset's file
 * is its name, alone or followed by a dot and more, with preview and metadata names excluded.
 */
#include "emoji_cache/naming.hpp"

#include <openssl/evp.h>

#include <array>
#include <system_error>

#include "core/text.hpp"

namespace orvane::emoji_cache {
namespace fs = std::filesystem;

namespace {

bool is_kept(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_';
}

bool is_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
// The size test must come first, because the subtraction would wrap round for a string shorter
// than the suffix.
bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::string hex_digest16(std::string_view text) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> md{};
  unsigned int len = 0;
  EVP_Digest(text.data(), text.size(), md.data(), &len, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < 8 && i < len; ++i) {
    out += kHex[md[i] >> 4];
    out += kHex[md[i] & 0x0F];
  }
  return out;
}

// File names are limited to 255 bytes. The longest name the cache builds from an asset name is its
// preview ("<asset>.preview.png"); a pack name is a directory name on its own.
constexpr std::size_t kMaxEntryName = 255;
constexpr std::size_t kLongestAssetSuffix = std::string_view(".preview.png").size();

// The digest covers the whole name, so long names that share a beginning still differ. With a
// limit of 255, the first 238 bytes are kept, then "-" and 16 hex digits follow. The limit must be
// at least 17, or the subtraction wraps round.
std::string fit(std::string name, std::size_t limit) {
  if (name.size() <= limit) return name;
  const std::string digest = hex_digest16(name);
  name.resize(limit - digest.size() - 1);
  return name + "-" + digest;
}

std::optional<std::string> last_name_utf8(const fs::path& path) {
  if (!path.has_filename()) return std::nullopt;
  std::string name = path.filename().native();
  if (!text::is_valid_utf8(name)) return std::nullopt;
  return name;
}

}  // namespace

std::string sanitize_segment(std::string_view value, std::string_view fallback) {
  const std::string_view text = text::trim(value);
  if (text.empty()) return std::string(fallback);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // A multi-byte character becomes a single '_', not one per byte. A length of 0 still advances
    // by one byte below, otherwise the loop would not end.
    const std::size_t len = text::utf8_char_length(text, i);
    if (len == 1 && is_kept(text[i])) {
      out += text[i];
    } else {
      out += '_';
    }
    i += len == 0 ? 1 : len;
  }
  // Underscores are stripped before dots, once each: "../x y" becomes ".._x_y" and then "_x_y". A
  // value of ".." is stripped to nothing and takes the fallback, so it cannot name the parent
  // directory.
  std::string_view v = out;
  while (!v.empty() && v.front() == '_') v.remove_prefix(1);
  while (!v.empty() && v.back() == '_') v.remove_suffix(1);
  while (!v.empty() && v.front() == '.') v.remove_prefix(1);
  while (!v.empty() && v.back() == '.') v.remove_suffix(1);
  if (v.empty()) return std::string(fallback);
  return std::string(v);
}

std::string pack_name(std::optional<std::string_view> pack_id) {
  return fit(sanitize_segment(pack_id.value_or(""), kDefaultPack), kMaxEntryName);
}

std::string asset_name(std::string_view asset_id) {
  // Reserves 12 bytes for ".preview.png", which limits the asset part to 243 bytes.
  return fit(sanitize_segment(asset_id, kDefaultAsset), kMaxEntryName - kLongestAssetSuffix);
}

std::optional<std::string> extension_from_url(std::string_view url) {
  // The query is cut off before looking for the last dot, so "a/b.PNG?v=1.2" gives "png" and not
  // "2". If the last dot is in a directory name, as in "a.b/cd", the slash in "b/cd" refuses the
  // candidate.
  std::string_view before_query = url.substr(0, url.find('?'));
  const auto dot = before_query.rfind('.');
  std::string_view candidate = dot == std::string_view::npos ? before_query : before_query.substr(dot + 1);
  candidate = text::trim(candidate);
  if (candidate.empty() || candidate.size() < 2 || candidate.size() > 8) return std::nullopt;
  for (char c : candidate) {
    if (!is_alnum(c)) return std::nullopt;
  }
  return text::ascii_lower(candidate);
}

// Compares the whole value, so "image/png; q=1" matches nothing and choose_extension() goes on to
// the asset type.
std::optional<std::string> extension_from_content_type(std::string_view content_type) {
  const std::string value = text::ascii_lower(text::trim(content_type));
  if (value == "image/webp") return "webp";
  if (value == "image/png" || value == "image/apng") return "png";
  if (value == "image/jpeg" || value == "image/jpg") return "jpg";
  if (value == "image/gif") return "gif";
  if (value == "image/svg+xml") return "svg";
  return std::nullopt;
}

std::optional<std::string> extension_from_asset_type(std::string_view asset_type) {
  const std::string value = text::ascii_lower(text::trim(asset_type));
  if (value.find("webp") != std::string::npos) return "webp";
  if (value.find("png") != std::string::npos) return "png";
  if (value.find("jpeg") != std::string::npos || value.find("jpg") != std::string::npos) return "jpg";
  if (value.find("gif") != std::string::npos) return "gif";
  return std::nullopt;
}

std::string choose_extension(std::string_view trimmed_url, std::string_view content_type,
                             std::string_view asset_type) {
  if (auto ext = extension_from_url(trimmed_url)) return *ext;
  if (auto ext = extension_from_content_type(content_type)) return *ext;
  if (auto ext = extension_from_asset_type(asset_type)) return *ext;
  return "img";
}

bool is_meta_file_name(std::string_view name) { return ends_with(name, ".meta.json"); }

// For the asset "cat", both "cat" and "cat.webp" match, while "cat2.png", "cat.preview.png" and
// "cat.meta.json" do not.
bool is_asset_file(const fs::path& path, std::string_view asset) {
  const auto name = last_name_utf8(path);
  if (!name) return false;
  if (is_meta_file_name(*name)) return false;
  const std::string preview_prefix = std::string(asset) + ".preview.";
  if (starts_with(*name, preview_prefix)) return false;
  if (*name == asset) return true;
  return starts_with(*name, std::string(asset) + ".");
}

bool is_preview_file(const fs::path& path, std::string_view asset) {
  const auto name = last_name_utf8(path);
  if (!name) return false;
  return starts_with(*name, std::string(asset) + ".preview.");
}

// Directory order is unspecified, so if "cat.png" and "cat.gif" both exist, either may be
// returned. A directory that cannot be opened gives the same empty result as one without a match.
std::optional<fs::path> find_asset_in_dir(const fs::path& dir, std::string_view asset) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return std::nullopt;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return std::nullopt;
    const fs::path& entry = it->path();
    // Cheap name test first: a pack directory mostly holds other assets' files.
    if (!is_asset_file(entry, asset)) continue;
    // Kept apart from ec so that a failed status check skips just this entry. status() follows
    // symbolic links, so a link to a regular file counts.
    std::error_code status_ec;
    if (fs::is_regular_file(fs::status(entry, status_ec))) return entry;
  }
  return std::nullopt;
}

// A bare file name has no parent and needs nothing created; directories that already exist are not
// an error.
Status ensure_parent_dir(const fs::path& file) {
  const fs::path parent = file.parent_path();
  if (parent.empty()) return {};
  std::error_code ec;
  fs::create_directories(parent, ec);
  if (ec) return make_error("create emoji cache parent dir failed: " + ec.message());
  return {};
}

}  // namespace orvane::emoji_cache
