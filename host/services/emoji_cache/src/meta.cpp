/*
 * Turns an emoji asset's metadata into JSON text and back, and stores it in the pack directory,
 * alone or after the asset's bytes. Writing gives an object with four string members; reading also
 * accepts a bare array of the four strings in the same order. Reading checks the text for UTF-8,
 * then streams it through a handler that fills one record as events arrive. The record is handed
 * out once the parse has succeeded and all four fields are present; malformed text gives an empty
 * optional.
 */
#include "emoji_cache/meta.hpp"

#include <array>

#include <nlohmann/json.hpp>

#include "emoji_cache/files.hpp"
#include "emoji_cache/naming.hpp"
#include "core/text.hpp"

namespace orvane::emoji_cache {
namespace {

using json = nlohmann::json;

// The position in this list is a shared index: field() maps it to a member, m_seen records it, and
// the array form takes its strings in this order. Reordering one without the others would put
// values in the wrong member.
constexpr std::array<std::string_view, 4> kKeys = {"hash", "source_url", "file_name", "preview_file_name"};

std::string* field(EmojiAssetMeta& meta, std::size_t index) {
  switch (index) {
    case 0: return &meta.hash;
    case 1: return &meta.source_url;
    case 2: return &meta.file_name;
    default: return &meta.preview_file_name;
  }
}

// Reads the record straight from the parser's events so that a repeated key is seen (a DOM
// parser keeps only one of them) and unknown members of any shape are skipped.
class MetaReader final : public json::json_sax_t {
 public:
  bool null() override { return scalar(nullptr); }
  bool boolean(bool) override { return scalar(nullptr); }
  bool number_integer(json::number_integer_t) override { return scalar(nullptr); }
  bool number_unsigned(json::number_unsigned_t) override { return scalar(nullptr); }
  bool number_float(json::number_float_t, const json::string_t&) override { return scalar(nullptr); }
  bool string(json::string_t& value) override { return scalar(&value); }
  bool binary(json::binary_t&) override { return scalar(nullptr); }

  bool start_object(std::size_t) override {
    if (m_depth == 0) {
      m_form = Form::Object;
    } else if (!inside_skipped_value()) {
      return false;  // a nested value for one of the four keys, or inside the array form
    }
    ++m_depth;
    return true;
  }
  bool end_object() override {
    --m_depth;
    // Depth 1 means a skipped member's value has closed and a new key must follow. For
    // {"x":{"a":[1]}} the depth runs 1, 2, 3, 2, 1, and the return to 1 ends the skipping.
    if (m_depth == 1) m_current = kNone;
    return true;
  }
  bool start_array(std::size_t) override {
    if (m_depth == 0) {
      m_form = Form::Array;
    } else if (!inside_skipped_value()) {
      return false;
    }
    ++m_depth;
    return true;
  }
  bool end_array() override {
    --m_depth;
    if (m_depth == 1) m_current = kNone;
    return true;
  }
  bool key(json::string_t& name) override {
    // Deeper keys belong to an unknown member's value, so a nested "hash" neither counts as seen
    // nor fills the record.
    if (m_depth != 1) return true;
    m_current = kOther;
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
      if (name == kKeys[i]) {
        if (m_seen[i]) return false;  // a key given twice
        m_seen[i] = true;
        m_current = i;
      }
    }
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

  // Meaningful after a successful parse: scalar() refuses a non-string for the four keys, so four
  // seen keys then mean four filled fields. A three-string array is turned down here, while a
  // fifth string already stops the parse in scalar().
  std::optional<EmojiAssetMeta> result() const {
    if (m_form == Form::Object) {
      for (bool seen : m_seen) {
        if (!seen) return std::nullopt;
      }
      return m_meta;
    }
    if (m_form == Form::Array && m_array_count == kKeys.size()) return m_meta;
    return std::nullopt;
  }

 private:
  enum class Form { None, Object, Array };
  // Both markers lie outside 0 to 3, so neither can be mistaken for a key index.
  static constexpr std::size_t kNone = 100;
  static constexpr std::size_t kOther = 101;

  bool inside_skipped_value() const { return m_form == Form::Object && m_depth >= 1 && m_current == kOther; }

  bool scalar(json::string_t* value) {
    if (m_depth == 0) return false;  // a bare scalar is no record
    if (m_form == Form::Array) {
      if (m_depth != 1 || value == nullptr || m_array_count >= kKeys.size()) return false;
      *field(m_meta, m_array_count++) = std::move(*value);
      return true;
    }
    if (m_depth > 1) return true;  // inside an unknown member's value
    if (m_current == kOther) {
      m_current = kNone;
      return true;
    }
    if (value == nullptr) return false;  // null or a non-string for one of the four keys
    *field(m_meta, m_current) = std::move(*value);
    m_current = kNone;
    return true;
  }

  Form m_form = Form::None;
  std::size_t m_depth = 0;
  std::size_t m_current = kNone;
  std::array<bool, 4> m_seen{};
  std::size_t m_array_count = 0;
  EmojiAssetMeta m_meta;
};

}  // namespace

// Members are written in the order assigned, since ordered_json keeps insertion order. dump()
// throws on a string that is not valid UTF-8, and the catch turns that into an error result.
Result<std::string> serialize_meta(const EmojiAssetMeta& meta) {
  try {
    nlohmann::ordered_json doc;
    doc["hash"] = meta.hash;
    doc["source_url"] = meta.source_url;
    doc["file_name"] = meta.file_name;
    doc["preview_file_name"] = meta.preview_file_name;
    return doc.dump();
  } catch (const std::exception& e) {
    return make_error(std::string("serialize emoji cache meta failed: ") + e.what());
  }
}

std::optional<EmojiAssetMeta> parse_meta(std::string_view text) {
  if (!text::is_valid_utf8(text)) return std::nullopt;
  MetaReader reader;
  bool ok = false;
  try {
    // The last argument makes the parse strict, so extra text after the record fails it. A handler
    // method returning false ends the parse with ok false too.
    ok = json::sax_parse(text.begin(), text.end(), &reader, nlohmann::detail::input_format_t::json, true);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (!ok) return std::nullopt;
  return reader.result();
}

std::optional<EmojiAssetMeta> read_asset_meta(const std::filesystem::path& pack_dir, std::string_view asset) {
  auto text = read_whole_file(pack_dir / meta_file_name(asset));
  if (!text) return std::nullopt;
  return parse_meta(*text);
}

Status write_asset_meta(const std::filesystem::path& pack_dir, std::string_view asset, const EmojiAssetMeta& meta) {
  auto text = serialize_meta(meta);
  if (!text) return make_error(text.error());
  auto written = write_file_replacing(pack_dir / meta_file_name(asset), *text);
  if (!written) return make_error("write emoji cache meta failed: " + written.error());
  return {};
}

// The asset goes first, so a failed asset write leaves the metadata untouched. If the metadata
// write fails instead, the new asset file stays in place and the error is returned.
Status write_asset_and_meta(const std::filesystem::path& asset_path, std::string_view bytes,
                            const std::filesystem::path& pack_dir, std::string_view asset,
                            const EmojiAssetMeta& meta) {
  if (auto made = ensure_parent_dir(asset_path); !made) return made;
  if (auto written = write_file_replacing(asset_path, bytes); !written) {
    return make_error("write emoji asset cache file failed: " + written.error());
  }
  return write_asset_meta(pack_dir, asset, meta);
}

}  // namespace orvane::emoji_cache
