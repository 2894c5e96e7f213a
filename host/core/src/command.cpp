#include "core/command.hpp"

#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>

namespace orvane {

namespace {

// Describes a JSON value the way the argument reader names it in its error texts, e.g.
// `string "abc"`, `floating point `3.5``, `boolean `true``.
std::string describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
      return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case Json::value_t::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case Json::value_t::string:
      return "string " + value.dump(-1, ' ', false, Json::error_handler_t::replace);
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    case Json::value_t::binary:
    case Json::value_t::discarded:
      break;
  }
  return "value";
}

}  // namespace

std::string invalid_type(const Json& value, std::string_view expected) {
  return "invalid type: " + describe(value) + ", expected " + std::string(expected);
}

CommandArgs::CommandArgs(std::string_view command, const Json& args) : m_command(command), m_args(args) {}

void CommandArgs::fail(std::string_view key, std::string_view reason) const {
  std::string text = "invalid args `";
  text += key;
  text += "` for command `";
  text += m_command;
  text += "`: ";
  text += reason;
  throw ArgsError(text);
}

const Json& CommandArgs::require(std::string_view key) const {
  // Arguments that are not an object (absent, null, an array) simply carry no keys.
  if (m_args.is_object()) {
    auto it = m_args.find(key);
    if (it != m_args.end()) return *it;
  }
  std::string reason = "command " + m_command + " missing required key " + std::string(key);
  fail(key, reason);
}

const Json* CommandArgs::find_optional(std::string_view key) const {
  if (!m_args.is_object()) return nullptr;
  auto it = m_args.find(key);
  if (it == m_args.end() || it->is_null()) return nullptr;
  return &*it;
}

std::string CommandArgs::string(std::string_view key) const {
  const Json& value = require(key);
  if (!value.is_string()) fail(key, invalid_type(value, "a string"));
  return value.get<std::string>();
}

bool CommandArgs::boolean(std::string_view key) const {
  const Json& value = require(key);
  if (!value.is_boolean()) fail(key, invalid_type(value, "a boolean"));
  return value.get<bool>();
}

std::int64_t CommandArgs::integer(std::string_view key) const {
  const Json& value = require(key);
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
  if (value.is_number_unsigned()) {
    auto u = value.get<std::uint64_t>();
    if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return static_cast<std::int64_t>(u);
    }
    fail(key, "invalid value: integer `" + std::to_string(u) + "`, expected i64");
  }
  // A fraction (3.5), an exponent form (1e3) and anything beyond the unsigned 64-bit range all arrive
  // as floating point numbers: none of them is an integer on the wire.
  fail(key, invalid_type(value, "i64"));
}

std::optional<std::string> CommandArgs::optional_string(std::string_view key) const {
  const Json* value = find_optional(key);
  if (value == nullptr) return std::nullopt;
  if (!value->is_string()) fail(key, invalid_type(*value, "a string"));
  return value->get<std::string>();
}

std::optional<bool> CommandArgs::optional_boolean(std::string_view key) const {
  const Json* value = find_optional(key);
  if (value == nullptr) return std::nullopt;
  if (!value->is_boolean()) fail(key, invalid_type(*value, "a boolean"));
  return value->get<bool>();
}

const Json& CommandArgs::record(std::string_view key) const {
  const Json& value = require(key);
  // A record arrives as an object keyed by field, or as an array of its fields in order.
  if (!value.is_object() && !value.is_array()) fail(key, invalid_type(value, "a record"));
  return value;
}

std::shared_ptr<Channel> CommandArgs::channel(std::string_view key) const {
  const Json& value = require(key);
  const bool is_handle = value.is_object() && value.contains("__channel__") && value["__channel__"].is_number_integer();
  if (!is_handle) fail(key, invalid_type(value, "a channel handle"));
  std::shared_ptr<Channel> channel = m_channel_factory ? m_channel_factory(value) : nullptr;
  if (!channel) fail(key, "unknown channel handle");
  return channel;
}

struct CommandTable::Impl {
  std::unordered_map<std::string, Entry> entries;
};

std::shared_ptr<CommandTable::Impl> CommandTable::make_impl() { return std::make_shared<Impl>(); }

void CommandTable::define(std::string name, Runs runs, CommandBody body) {
  if (m_impl->entries.contains(name)) throw std::logic_error("command " + name + " is defined twice");
  m_impl->entries.emplace(std::move(name), Entry{runs, std::move(body)});
}

bool CommandTable::contains(std::string_view name) const {
  return m_impl->entries.find(std::string(name)) != m_impl->entries.end();
}

std::size_t CommandTable::size() const { return m_impl->entries.size(); }

std::optional<Runs> CommandTable::runs(std::string_view name) const {
  auto it = m_impl->entries.find(std::string(name));
  if (it == m_impl->entries.end()) return std::nullopt;
  return it->second.runs;
}

std::vector<std::string> CommandTable::names() const {
  std::vector<std::string> out;
  out.reserve(m_impl->entries.size());
  for (const auto& [name, entry] : m_impl->entries) out.push_back(name);
  return out;
}

namespace {

// Runs one body with its arguments; the single place where anything a body throws becomes the
// page's error string.
Answer run_body(const std::string& name, const CommandBody& body, const Json& args, std::string window_label,
                const CommandArgs::ChannelFactory& channels) {
  try {
    CommandArgs reader(name, args);
    if (channels) reader.set_channel_factory(channels);
    Invocation invocation{reader, std::move(window_label)};
    return body(invocation);
  } catch (const ArgsError& e) {
    return make_error(e.what());
  } catch (const ArgumentRejected& e) {
    return make_error("invalid args `" + e.key() + "` for command `" + name + "`: " + e.what());
  } catch (const std::exception& e) {
    return make_error(std::string("command ") + name + " failed: " + e.what());
  } catch (...) {
    return make_error(std::string("command ") + name + " failed");
  }
}

}  // namespace

void CommandTable::dispatch(const std::string& name, Json args, std::string window_label, Reply reply,
                            const TaskRunner& run_task, CommandArgs::ChannelFactory channels) const {
  auto it = m_impl->entries.find(name);
  if (it == m_impl->entries.end()) {
    reply(make_error("Command " + name + " not found"));
    return;
  }
  const Entry& entry = it->second;
  if (entry.runs == Runs::InPlace || !run_task) {
    reply(run_body(name, entry.body, args, std::move(window_label), channels));
    return;
  }
  // The task owns copies of everything it reads, so the table may be replaced or the caller's frame
  // gone by the time the task runs. Argument errors are answered from the task as well.
  run_task([name, body = entry.body, args = std::move(args), window_label = std::move(window_label),
            reply = std::move(reply), channels = std::move(channels)]() mutable {
    reply(run_body(name, body, args, std::move(window_label), channels));
  });
}

}  // namespace orvane
