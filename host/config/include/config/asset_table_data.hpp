#pragma once
// The plain data that tools/asset-table/generate.mjs emits for a web build. Read it through
// `orvane::config::AssetTable` (assets.hpp), never directly.

#include <cstddef>
#include <cstdint>

namespace orvane::config::generated {

struct AssetEntryData {
  const char* key;          // "/index.html"
  std::size_t key_size;
  const char* compressed;   // Brotli
  std::size_t compressed_size;
  std::size_t size;         // uncompressed
};

struct AssetIndexPair {
  std::uint32_t d0;
  std::uint32_t d1;
};

struct AssetTableData {
  const AssetEntryData* entries;  // in slot order of the perfect hash
  std::size_t entry_count;
  const AssetIndexPair* pairs;    // one per bucket
  std::size_t pair_count;
  std::uint64_t seed;
  const char* const* script_hashes;  // "'sha256-<Base64>'"
  std::size_t script_hash_count;
  const char* const* inline_script_hashes;  // the pages' inline scripts, in the same form
  std::size_t inline_script_hash_count;
};

}  // namespace orvane::config::generated
