#include "commands/builtin.hpp"

#include <stdexcept>
#include <utility>

namespace orvane::commands {

namespace {

using enum ArgType;

std::vector<CommandSpec> make_specs() {
  const Runs in_place = Runs::InPlace;
  const Runs task = Runs::Task;
  return {
      {"set_main_window_close_behavior", in_place, {{"behavior", String}}},
      {"apply_main_window_close_behavior", in_place, {{"behavior", String}}},
      {"bring_window_to_front", in_place, {{"label", String}}},
      {"get_app_instance_profile", in_place, {}},
      {"set_main_tray_icon_visible", in_place, {{"visible", Boolean}}},
      {"set_main_tray_unread_count", in_place, {{"count", Integer}}},
      {"set_macos_dock_badge", in_place, {{"count", Integer}}},
      {"frontend_debug_log", in_place, {{"message", String}}},
      {"media_diagnostic_log", in_place, {{"message", String}}},
      {"can_use_macos_user_notifications", in_place, {}},
      {"open_macos_notification_settings", in_place, {}},
      {"show_macos_dev_notification", in_place, {{"title", String}, {"body", String}, {"playSound", OptionalBoolean}}},
      {"show_macos_notification", task, {{"title", String}, {"body", String}, {"playSound", OptionalBoolean}}},
      {"get_macos_notification_settings_summary", task, {}},
      {"request_macos_notification_permission", task, {}},
      {"get_macos_media_permission_status", in_place, {{"kind", String}}},
      {"request_macos_media_permission", task, {{"kind", String}}},
      {"open_macos_privacy_settings", in_place, {{"kind", String}}},
      {"get_windows_privacy_permission_status", in_place, {{"kind", String}}},
      {"open_windows_privacy_settings", in_place, {{"kind", String}}},
      {"reset_windows_webview_permission_cache", in_place, {}},
      {"apply_windows_rounded_corners", in_place, {}},
      {"load_runtime_secret_payload", in_place, {}},
      {"desktop_update_check", task, {{"manifestUrl", String}}},
      {"desktop_update_install", task, {{"onEvent", Channel}}},
      {"set_auth_storage_value", in_place, {{"key", String}, {"value", String}}},
      {"remove_auth_storage_key", in_place, {{"key", String}}},
      {"list_auth_storage_entries", task, {}},
      {"list_remembered_accounts", task, {}},
      {"upsert_remembered_account", in_place, {{"record", Record}}},
      {"delete_remembered_account", in_place, {{"account", String}}},
      {"fetch_url_preview_meta", task, {{"url", String}}},
      {"clear_emoji_cache", task, {{"userId", OptionalString}}},
      {"get_emoji_cache_stats", task, {{"userId", OptionalString}}},
      {"cache_emoji_asset",
       task,
       {{"userId", String},
        {"packId", OptionalString},
        {"assetId", String},
        {"remoteUrl", String},
        {"hash", OptionalString},
        {"assetType", OptionalString}}},
      {"resolve_cached_emoji_asset", task, {{"userId", String}, {"packId", OptionalString}, {"assetId", String}}},
  };
}

}  // namespace

const std::vector<CommandSpec>& command_specs() {
  static const std::vector<CommandSpec> specs = make_specs();
  return specs;
}

const CommandSpec* find_spec(std::string_view name) {
  for (const auto& spec : command_specs()) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

Json read_listed_args(const CommandSpec& spec, CommandArgs& args) {
  Json out = Json::object();
  for (const auto& param : spec.params) {
    const std::string key(param.key);
    switch (param.type) {
      case String:
        out[key] = args.string(param.key);
        break;
      case Boolean:
        out[key] = args.boolean(param.key);
        break;
      case Integer:
        out[key] = args.integer(param.key);
        break;
      case OptionalString:
        if (auto v = args.optional_string(param.key)) out[key] = *v;
        break;
      case OptionalBoolean:
        if (auto v = args.optional_boolean(param.key)) out[key] = *v;
        break;
      case Record:
        out[key] = args.record(param.key);
        break;
      case Channel:
        args.channel(param.key);
        out[key] = Json{{"__channel__", true}};
        break;
    }
  }
  return out;
}

void define_unavailable_commands(CommandTable& table) {
  for (const auto& spec : command_specs()) {
    table.define(std::string(spec.name), spec.runs, [&spec](Invocation& call) -> Answer {
      read_listed_args(spec, call.args);
      return make_error(std::string(spec.name) + " is not available in this build");
    });
  }
}

void define_listed(CommandTable& table, std::string_view name, CommandBody body) {
  const CommandSpec* spec = find_spec(name);
  if (spec == nullptr) throw std::logic_error("no command named " + std::string(name) + " in the command table");
  table.define(std::string(name), spec->runs, std::move(body));
}

void register_builtin_commands(CommandTable& table, std::string payload) {
  define_unavailable_commands(table);

  // The Windows-only commands answer fixed values on this platform; they still read their
  // arguments so that a call without `kind` fails like everywhere else.
  define_listed(table, "get_windows_privacy_permission_status", [](Invocation& call) -> Answer {
    call.args.string("kind");
    return Json("unsupported");
  });
  define_listed(table, "open_windows_privacy_settings", [](Invocation& call) -> Answer {
    call.args.string("kind");
    return Json(false);
  });
  define_listed(table, "reset_windows_webview_permission_cache", [](Invocation&) -> Answer { return Json(false); });
  define_listed(table, "apply_windows_rounded_corners", [](Invocation&) -> Answer { return Json(nullptr); });

  // The host neither decodes nor checks the payload; the page does.
  define_listed(table, "load_runtime_secret_payload",
                [payload = std::move(payload)](Invocation&) -> Answer { return Json(payload); });
}

}  // namespace orvane::commands
