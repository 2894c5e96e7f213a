#pragma once
// The web interface embedded in the binary: every file of the front-end build, Brotli-compressed,
// found by its exact path in constant time, decompressed only when asked for.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/asset_table_data.hpp"

namespace orvane::config {

struct EmbeddedAsset {
  std::string_view key;         // "/assets/app-….js"
  std::string_view compressed;  // Brotli
  std::size_t size;             // uncompressed
};

class AssetTable {
 public:
  explicit AssetTable(const generated::AssetTableData& data) : m_data(data) {}

  // The entry stored under exactly `key` (case-sensitive, with its leading "/"), or nothing: one
  // hash, one comparison.
  std::optional<EmbeddedAsset> entry(std::string_view key) const;

  // The uncompressed bytes of `key`, decompressed afresh on every call; absent when the key is not
  // stored or its bytes do not decompress.
  std::optional<std::string> get(std::string_view key) const;

  std::vector<EmbeddedAsset> entries() const;        // every stored file
  std::vector<std::string_view> script_hashes() const;  // "'sha256-…'" per script file
  // "'sha256-…'" per distinct inline script of the pages: the only inline scripts their content
  // security policy lets run.
  std::vector<std::string_view> inline_script_hashes() const;
  std::size_t size() const { return m_data.entry_count; }

 private:
  EmbeddedAsset at(std::size_t slot) const;
  const generated::AssetTableData& m_data;
};

// The table built from this binary's web build.
const AssetTable& embedded_assets();

// Decompresses a Brotli stream in 4 KiB steps; nullopt on malformed input.
std::optional<std::string> brotli_decompress(std::string_view compressed, std::size_t size_hint = 0);

// The MIME type for a path, by its extension (case-insensitive); application/octet-stream when unknown.
std::string_view mime_type_for(std::string_view path);

struct ServedAsset {
  std::string key;        // the stored path that answered, e.g. "/index.html"
  std::string bytes;      // uncompressed
  std::string mime_type;  // also to be put into the response's header map
  bool fallback = false;  // true when the request was answered with index.html
};

// Serves a request path of the app scheme: query and fragment dropped, percent-decoded, one trailing
// "/" and the leading "/" removed ("index.html" when nothing is left); then the path, the path +
// ".html" and the path + "/index.html" are tried as keys; failing all three, the line
// "Asset `<path>` not found; fallback to index.html" is logged and "/index.html" answers. Nothing
// when even index.html is missing.
std::optional<ServedAsset> resolve_asset(const AssetTable& table, std::string_view request_path);
std::optional<ServedAsset> resolve_asset(std::string_view request_path);  // the embedded table

// The key lookup without reading any bytes: which stored path answers `request_path`, and whether it
// is the fallback. Exposed for tests and for the shell's logging.
struct AssetMatch {
  std::string key;
  bool fallback = false;
};
std::optional<AssetMatch> match_asset(const AssetTable& table, std::string_view request_path);

}  // namespace orvane::config
