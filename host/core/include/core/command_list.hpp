#pragma once
// The one list of the program's own commands: each name the page invokes, its parameters in the
// order they are read, and whether its body runs in place (on the main thread) or as a task (on a
// worker thread, answered later through the main loop).
//
// Every body joins the table through `define_command<"name">(table, body)`. The list reads the
// arguments; the body receives them as values, one parameter per declared one, in the declared
// order and of the declared type:
//
//   define_command<"set_main_tray_unread_count">(table, [&](std::int64_t count) -> Answer { ... });
//
// A name that is not in the list, or a body whose parameters differ from the declared ones (one
// too many, one missing, another type), does not compile. So a body cannot read a key the page
// never sends, and a changed parameter cannot leave a body behind.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/command.hpp"

namespace orvane {

enum class ArgType { String, Boolean, Integer, OptionalString, OptionalBoolean, Record, Channel };

struct Param {
  std::string_view key;
  ArgType type = ArgType::String;
};

class CommandSpec {
 public:
  static constexpr std::size_t kMaxParams = 6;

  constexpr CommandSpec(std::string_view name, Runs runs, std::initializer_list<Param> params)
      : name(name), runs(runs) {
    for (const Param& param : params) {
      if (m_count == kMaxParams) throw "a command takes at most kMaxParams parameters";
      m_params[m_count++] = param;
    }
  }

  constexpr std::span<const Param> params() const { return {m_params.data(), m_count}; }
  constexpr const Param& param(std::size_t index) const { return m_params[index]; }
  constexpr std::size_t param_count() const { return m_count; }

  std::string_view name;
  Runs runs;

 private:
  std::array<Param, kMaxParams> m_params{};
  std::size_t m_count = 0;
};

namespace command_list_detail {
using enum ArgType;
using enum Runs;

inline constexpr std::array kCommands = {
    CommandSpec{"set_main_window_close_behavior", InPlace, {{"behavior", String}}},
    CommandSpec{"apply_main_window_close_behavior", InPlace, {{"behavior", String}}},
    CommandSpec{"bring_window_to_front", InPlace, {{"label", String}}},
    CommandSpec{"get_app_instance_profile", InPlace, {}},
    CommandSpec{"set_main_tray_icon_visible", InPlace, {{"visible", Boolean}}},
    CommandSpec{"set_main_tray_unread_count", InPlace, {{"count", Integer}}},
    CommandSpec{"set_macos_dock_badge", InPlace, {{"count", Integer}}},
    CommandSpec{"frontend_debug_log", InPlace, {{"message", String}}},
    CommandSpec{"media_diagnostic_log", InPlace, {{"message", String}}},
    CommandSpec{"can_use_macos_user_notifications", InPlace, {}},
    CommandSpec{"open_macos_notification_settings", InPlace, {}},
    // The fallback waits for a notification program, so it runs as a task: the event loop never
    // waits with it.
    CommandSpec{
        "show_macos_dev_notification", Task, {{"title", String}, {"body", String}, {"playSound", OptionalBoolean}}},
    CommandSpec{"show_macos_notification", Task, {{"title", String}, {"body", String}, {"playSound", OptionalBoolean}}},
    CommandSpec{"get_macos_notification_settings_summary", Task, {}},
    CommandSpec{"request_macos_notification_permission", Task, {}},
    CommandSpec{"get_macos_media_permission_status", InPlace, {{"kind", String}}},
    CommandSpec{"request_macos_media_permission", Task, {{"kind", String}}},
    CommandSpec{"open_macos_privacy_settings", InPlace, {{"kind", String}}},
    CommandSpec{"get_windows_privacy_permission_status", InPlace, {{"kind", String}}},
    CommandSpec{"open_windows_privacy_settings", InPlace, {{"kind", String}}},
    CommandSpec{"reset_windows_webview_permission_cache", InPlace, {}},
    CommandSpec{"apply_windows_rounded_corners", InPlace, {}},
    CommandSpec{"load_runtime_secret_payload", InPlace, {}},
    CommandSpec{"desktop_update_check", Task, {{"manifestUrl", String}}},
    CommandSpec{"desktop_update_install", Task, {{"onEvent", Channel}}},
    CommandSpec{"set_auth_storage_value", InPlace, {{"key", String}, {"value", String}}},
    CommandSpec{"remove_auth_storage_key", InPlace, {{"key", String}}},
    CommandSpec{"list_auth_storage_entries", Task, {}},
    CommandSpec{"list_remembered_accounts", Task, {}},
    CommandSpec{"upsert_remembered_account", InPlace, {{"record", Record}}},
    CommandSpec{"delete_remembered_account", InPlace, {{"account", String}}},
    CommandSpec{"fetch_url_preview_meta", Task, {{"url", String}}},
    CommandSpec{"clear_emoji_cache", Task, {{"userId", OptionalString}}},
    CommandSpec{"get_emoji_cache_stats", Task, {{"userId", OptionalString}}},
    CommandSpec{"cache_emoji_asset",
                Task,
                {{"userId", String},
                 {"packId", OptionalString},
                 {"assetId", String},
                 {"remoteUrl", String},
                 {"hash", OptionalString},
                 {"assetType", OptionalString}}},
    CommandSpec{
        "resolve_cached_emoji_asset", Task, {{"userId", String}, {"packId", OptionalString}, {"assetId", String}}},
    // Streams a remote file to the path the save dialog has just answered to the calling window.
    CommandSpec{"save_remote_file", Task, {{"url", String}, {"path", String}, {"onProgress", Channel}}},
};

}  // namespace command_list_detail

// Every command, in the order of the list.
inline constexpr std::span<const CommandSpec> command_specs() { return command_list_detail::kCommands; }

// The spec of one command, or nullptr.
constexpr const CommandSpec* find_command(std::string_view name) {
  for (const CommandSpec& spec : command_specs()) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

// The C++ type a body receives for each kind of parameter. A record arrives as the JSON the page
// sent (an object keyed by field, or an array of the fields in order); the body reads its fields and
// refuses a bad one with `reject_argument`.
template <ArgType T>
struct ArgValue;
template <>
struct ArgValue<ArgType::String> {
  using type = std::string;
};
template <>
struct ArgValue<ArgType::Boolean> {
  using type = bool;
};
template <>
struct ArgValue<ArgType::Integer> {
  using type = std::int64_t;
};
template <>
struct ArgValue<ArgType::OptionalString> {
  using type = std::optional<std::string>;
};
template <>
struct ArgValue<ArgType::OptionalBoolean> {
  using type = std::optional<bool>;
};
template <>
struct ArgValue<ArgType::Record> {
  using type = Json;
};
template <>
struct ArgValue<ArgType::Channel> {
  using type = std::shared_ptr<Channel>;
};

// A body that must know which window called (to check what that window was granted) takes this as an
// extra first parameter, before the declared ones; the page cannot set it.
struct CallingWindow {
  std::string label;
};

// A command name as a template argument: define_command<"name">.
template <std::size_t N>
struct CommandName {
  constexpr CommandName(const char (&text)[N]) {  // NOLINT(google-explicit-constructor)
    for (std::size_t i = 0; i < N; ++i) chars[i] = text[i];
  }
  constexpr std::string_view view() const { return {chars, N - 1}; }
  char chars[N]{};
};

namespace command_list_detail {

constexpr std::size_t index_of(std::string_view name) {
  for (std::size_t i = 0; i < kCommands.size(); ++i) {
    if (kCommands[i].name == name) return i;
  }
  return kCommands.size();
}

template <ArgType T>
typename ArgValue<T>::type read_arg(const CommandArgs& args, std::string_view key) {
  if constexpr (T == ArgType::String) return args.string(key);
  if constexpr (T == ArgType::Boolean) return args.boolean(key);
  if constexpr (T == ArgType::Integer) return args.integer(key);
  if constexpr (T == ArgType::OptionalString) return args.optional_string(key);
  if constexpr (T == ArgType::OptionalBoolean) return args.optional_boolean(key);
  if constexpr (T == ArgType::Record) return args.record(key);
  if constexpr (T == ArgType::Channel) return args.channel(key);
}

template <std::size_t Index, std::size_t... I>
auto declared_values(std::index_sequence<I...>)
    -> std::tuple<typename ArgValue<kCommands[Index].param(I).type>::type...>;

template <std::size_t Index>
using DeclaredValues = decltype(declared_values<Index>(std::make_index_sequence<kCommands[Index].param_count()>()));

// The parameter types a body's call operator takes, without references and const.
template <class F>
struct BodyParams : BodyParams<decltype(&F::operator())> {};
template <class C, class R, class... A>
struct BodyParams<R (C::*)(A...) const> {
  using type = std::tuple<std::remove_cvref_t<A>...>;
  using result = R;
};
template <class C, class R, class... A>
struct BodyParams<R (C::*)(A...)> : BodyParams<R (C::*)(A...) const> {};

// Reads the declared parameters in their declared order (a braced list is evaluated from left to
// right), so the first bad argument is the one the page is told about.
template <std::size_t Index, std::size_t... I>
DeclaredValues<Index> read_declared(const CommandArgs& args, std::index_sequence<I...>) {
  (void)args;  // a command without parameters reads nothing
  return DeclaredValues<Index>{read_arg<kCommands[Index].param(I).type>(args, kCommands[Index].param(I).key)...};
}

// Whether a body's parameters start with CallingWindow, and the ones after it.
template <class Tuple>
struct WindowFirst {
  static constexpr bool value = false;
  using rest = Tuple;
};
template <class... Rest>
struct WindowFirst<std::tuple<CallingWindow, Rest...>> {
  static constexpr bool value = true;
  using rest = std::tuple<Rest...>;
};

// Defines the command at `Index` of the list with `body`; see define_command.
template <std::size_t Index, class Body>
void define_at(CommandTable& table, Body body) {
  using Declared = DeclaredValues<Index>;
  using Params = typename BodyParams<Body>::type;
  constexpr bool wants_window = WindowFirst<Params>::value;
  static_assert(std::is_same_v<typename WindowFirst<Params>::rest, Declared>,
                "the body's parameters differ from the command's declared parameters (core/command_list.hpp)");
  static_assert(std::is_same_v<typename BodyParams<Body>::result, Answer>, "a command body answers an Answer");
  constexpr const CommandSpec& spec = kCommands[Index];
  table.define(std::string(spec.name), spec.runs, [body = std::move(body)](Invocation& call) mutable -> Answer {
    Declared values = read_declared<Index>(call.args, std::make_index_sequence<std::tuple_size_v<Declared>>());
    if constexpr (wants_window) {
      return std::apply(body, std::tuple_cat(std::make_tuple(CallingWindow{call.window_label}), std::move(values)));
    } else {
      return std::apply(body, std::move(values));
    }
  });
}

}  // namespace command_list_detail

template <CommandName Name, class Body>
void define_command(CommandTable& table, Body body) {
  constexpr std::size_t index = command_list_detail::index_of(Name.view());
  static_assert(index < command_list_detail::kCommands.size(), "no command of this name in the command list");
  command_list_detail::define_at<index>(table, std::move(body));
}

}  // namespace orvane
