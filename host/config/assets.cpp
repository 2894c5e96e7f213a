/*
 * Answers request paths with files from a read-only table of Brotli-compressed data. resolve_asset
 * runs the whole path: match_asset turns the request into a stored key, AssetTable::get finds the
 * entry through a perfect hash and decompresses it, and mime_type_for labels the result. Key
 * lookups read no compressed bytes, so trying several candidates is cheap. The table object only
 * refers to its data, which must outlive both it and the views it returns.
 */
#include "config/assets.hpp"

#include <brotli/decode.h>

#include <array>
#include <cstring>

#include <spdlog/spdlog.h>

namespace orvane::config {

namespace {

struct KeyHash {
  std::uint32_t g;
  std::uint32_t f1;
  std::uint32_t f2;
};

// The same hash as tools/asset-table/generate.mjs: FNV-1a 64 from a seeded basis, a splitmix64
// finaliser, then 22 + 21 + 21 bits.
KeyHash hash_key(std::string_view key, std::uint64_t seed) {
  std::uint64_t h = 0xcbf29ce484222325ULL ^ seed;
  // Unsigned bytes matter: a sign-extended byte of 0x80 or more would change the upper bits of h
  // and so the slot.
  for (unsigned char c : key) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  h += 0x9e3779b97f4a7c15ULL;
  h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9ULL;
  h = (h ^ (h >> 27)) * 0x94d049bb133111ebULL;
  h ^= h >> 31;
  // The shift by 42 leaves the top 22 bits and each mask keeps 21, so the three parts share no
  // bits.
  return {static_cast<std::uint32_t>(h >> 42), static_cast<std::uint32_t>((h >> 21) & 0x1fffff),
          static_cast<std::uint32_t>(h & 0x1fffff)};
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%2F" -> "/"; a "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    // A cut-off escape such as "%2" at the end fails this bound and is copied literally.
    if (in[i] == '%' && i + 2 < in.size()) {
      const int hi = hex_value(in[i + 1]);
      const int lo = hex_value(in[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        // With the loop's own ++i this passes the whole escape. Decoded bytes are not decoded
        // again: "%252F" gives "%2F", not "/".
        i += 2;
        continue;
      }
    }
    out.push_back(in[i]);
  }
  return out;
}

// A request path goes into a log line: control characters are shown escaped so a crafted path
// cannot forge further lines.
std::string printable(std::string_view text) {
  std::string out;
  // Unsigned, so UTF-8 bytes from 0x80 up do not fall below 0x20 and pass unchanged; a newline
  // becomes \x0a.
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) {
      static constexpr char digits[] = "0123456789abcdef";
      out += "\\x";
      out.push_back(digits[c >> 4]);
      out.push_back(digits[c & 0xf]);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

// Only `text` is folded, and only for ASCII letters, so `suffix` must be given in lower case.
bool ends_with_ci(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    char c = text[text.size() - suffix.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

}  // namespace

// Returns views into the table's data, without copying. `slot` is not checked; callers keep it
// below entry_count.
EmbeddedAsset AssetTable::at(std::size_t slot) const {
  const auto& e = m_data.entries[slot];
  return {std::string_view(e.key, e.key_size), std::string_view(e.compressed, e.compressed_size), e.size};
}

std::optional<EmbeddedAsset> AssetTable::entry(std::string_view key) const {
  // Both counts are divisors below, so an empty table has to answer before the modulo.
  if (m_data.entry_count == 0 || m_data.pair_count == 0) return std::nullopt;
  const KeyHash h = hash_key(key, m_data.seed);
  const auto& pair = m_data.pairs[h.g % m_data.pair_count];
  // The bucket's pair steers the key to its slot; unsigned arithmetic may wrap. With f1 = 5, f2 =
  // 7, d0 = 2, d1 = 4 and 10 entries, 5 * 2 + 7 + 4 = 21 gives slot 1.
  const std::uint32_t slot =
      (h.f1 * pair.d0 + h.f2 + pair.d1) % static_cast<std::uint32_t>(m_data.entry_count);
  EmbeddedAsset candidate = at(slot);
  // A key that is not stored also lands in some slot, so only this comparison tells a hit from a
  // miss.
  if (candidate.key != key) return std::nullopt;
  return candidate;
}

std::optional<std::string> AssetTable::get(std::string_view key) const {
  auto e = entry(key);
  if (!e) return std::nullopt;
  return brotli_decompress(e->compressed, e->size);
}

std::vector<EmbeddedAsset> AssetTable::entries() const {
  std::vector<EmbeddedAsset> out;
  out.reserve(m_data.entry_count);
  for (std::size_t i = 0; i < m_data.entry_count; ++i) out.push_back(at(i));
  return out;
}

std::vector<std::string_view> AssetTable::script_hashes() const {
  std::vector<std::string_view> out;
  for (std::size_t i = 0; i < m_data.script_hash_count; ++i) out.emplace_back(m_data.script_hashes[i]);
  return out;
}

std::vector<std::string_view> AssetTable::inline_script_hashes() const {
  std::vector<std::string_view> out;
  for (std::size_t i = 0; i < m_data.inline_script_hash_count; ++i) out.emplace_back(m_data.inline_script_hashes[i]);
  return out;
}

std::optional<std::string> brotli_decompress(std::string_view compressed, std::size_t size_hint) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (state == nullptr) return std::nullopt;
  std::string out;
  out.reserve(size_hint != 0 ? size_hint : compressed.size());
  std::array<std::uint8_t, 4096> buffer{};
  const auto* next_in = reinterpret_cast<const std::uint8_t*>(compressed.data());
  std::size_t total_in = compressed.size();
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  while (true) {
    // Feed at most 4 KiB of input per step.
    std::size_t step_in = std::min<std::size_t>(total_in, buffer.size());
    std::size_t avail_in = step_in;
    std::uint8_t* next_out = buffer.data();
    std::size_t avail_out = buffer.size();
    result = BrotliDecoderDecompressStream(state, &avail_in, &next_in, &avail_out, &next_out, nullptr);
    // The decoder advances next_in itself and leaves the unread count in avail_in. If 96 of 4096
    // bytes remain unread, total_in drops by 4000 and those 96 are offered again.
    total_in -= step_in - avail_in;
    out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - avail_out);
    if (result == BROTLI_DECODER_RESULT_SUCCESS) break;
    if (result == BROTLI_DECODER_RESULT_ERROR) break;
    // Without this check a truncated stream would loop forever; empty input ends here too.
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT && total_in == 0) {
      result = BROTLI_DECODER_RESULT_ERROR;  // truncated stream
      break;
    }
  }
  // Bytes left after the end of the stream make the whole call fail, even though the output is
  // complete.
  const bool trailing_input = total_in != 0;
  BrotliDecoderDestroyInstance(state);
  if (result != BROTLI_DECODER_RESULT_SUCCESS || trailing_input) return std::nullopt;
  return out;
}

std::string_view mime_type_for(std::string_view path) {
  struct Type {
    std::string_view ext;
    std::string_view mime;
  };
  static constexpr Type types[] = {
      {".html", "text/html"},        {".htm", "text/html"},          {".js", "text/javascript"},
      {".mjs", "text/javascript"},   {".css", "text/css"},           {".json", "application/json"},
      {".map", "application/json"},  {".wasm", "application/wasm"},  {".png", "image/png"},
      {".jpg", "image/jpeg"},        {".jpeg", "image/jpeg"},        {".gif", "image/gif"},
      {".webp", "image/webp"},       {".svg", "image/svg+xml"},      {".ico", "image/x-icon"},
      {".avif", "image/avif"},       {".woff2", "font/woff2"},       {".woff", "font/woff"},
      {".ttf", "font/ttf"},          {".otf", "font/otf"},           {".wav", "audio/wav"},
      {".mp3", "audio/mpeg"},        {".ogg", "audio/ogg"},          {".m4a", "audio/mp4"},
      {".mp4", "video/mp4"},         {".webm", "video/webm"},        {".txt", "text/plain"},
      {".xml", "application/xml"},   {".pdf", "application/pdf"},    {".svga", "application/octet-stream"},
  };
  for (const auto& t : types) {
    if (ends_with_ci(path, t.ext)) return t.mime;
  }
  return "application/octet-stream";
}

std::optional<AssetMatch> match_asset(const AssetTable& table, std::string_view request_path) {
  std::string_view raw = request_path;
  // Cut before decoding, so an encoded "%3F" stays part of the file name instead of starting a
  // query.
  const std::size_t cut = raw.find_first_of("?#");
  if (cut != std::string_view::npos) raw = raw.substr(0, cut);
  std::string path = percent_decode(raw);
  // "/about/" becomes "about". For "/" this step already leaves nothing, hence the second
  // emptiness check.
  if (!path.empty() && path.back() == '/') path.pop_back();
  if (!path.empty() && path.front() == '/') path.erase(0, 1);
  if (path.empty()) path = "index.html";

  for (const std::string& key : {"/" + path, "/" + path + ".html", "/" + path + "/index.html"}) {
    if (table.entry(key)) return AssetMatch{key, false};
  }
  spdlog::info("Asset `{}` not found; fallback to index.html", printable(path));
  if (table.entry("/index.html")) return AssetMatch{"/index.html", true};
  return std::nullopt;
}

std::optional<ServedAsset> resolve_asset(const AssetTable& table, std::string_view request_path) {
  auto match = match_asset(table, request_path);
  if (!match) return std::nullopt;
  auto bytes = table.get(match->key);
  // The key was matched just before, so a missing result here means that decompression failed.
  if (!bytes) {
    spdlog::error("Asset `{}` could not be decompressed", printable(match->key));
    return std::nullopt;
  }
  ServedAsset served;
  // Typed by the stored key, not the request: "/about" answered by "/about.html" is text/html.
  // This must precede the move of the key.
  served.mime_type = std::string(mime_type_for(match->key));
  served.key = std::move(match->key);
  served.bytes = std::move(*bytes);
  served.fallback = match->fallback;
  return served;
}

std::optional<ServedAsset> resolve_asset(std::string_view request_path) {
  return resolve_asset(embedded_assets(), request_path);
}

}  // namespace orvane::config
