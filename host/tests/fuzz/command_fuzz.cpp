// libFuzzer target: JSON text from the page -> the program's command table with the real bodies of
// every area, working in temporary data, cache and log directories made for the run. Only the
// platform stays out: the desktop port answers as a desktop without tray, notification server or
// settings program would, so no program is started and no window is needed. Network bodies meet
// no server (a name that does not resolve, or a refused connection) within short time-outs.
//
// Input: a first byte below 0xF0 picks a command of the list by index and the rest is its JSON
// argument text; otherwise the rest is a whole bridge message {"cmd": ..., "args": ...}.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <spdlog/spdlog.h>

#include "commands/builtin.hpp"
#include "core/command.hpp"
#include "core/command_list.hpp"
#include "desktop/commands.hpp"
#include "emoji_cache/commands.hpp"
#include "instances/instances.hpp"
#include "link_preview/commands.hpp"
#include "logging/logging.hpp"
#include "store/commands.hpp"
#include "updater/commands.hpp"
#include "updater/desktop_updater.hpp"

namespace {

namespace fs = std::filesystem;
using orvane::Answer;
using orvane::CommandTable;
using orvane::Json;
using orvane::Status;

class RecordingChannel final : public orvane::Channel {
 public:
  void send(const Json& message) override { m_last = message.dump(); }

 private:
  std::string m_last;
};

// A desktop with nothing on it: no tray, no notification server, no settings program, no devices.
class BareDesktop final : public orvane::desktop::DesktopPort {
 public:
  bool has_tray() override { return false; }
  Status set_tray_title(const std::string&) override { return Status::success(); }
  Status set_tray_tooltip(const std::string&) override { return Status::success(); }
  Status set_tray_icon_visible(bool) override { return Status::success(); }
  Status set_dock_badge(std::int64_t) override { return Status::success(); }
  std::optional<orvane::desktop::NotificationServer> notification_server(std::chrono::milliseconds) override {
    return orvane::desktop::NotificationServer{};
  }
  orvane::Result<std::optional<bool>> show_notification(const orvane::desktop::NotificationRequest&,
                                                        std::chrono::milliseconds) override {
    return std::optional<bool>(false);
  }
  orvane::Result<std::optional<int>> run_program(const std::vector<std::string>&, std::chrono::milliseconds) override {
    return orvane::make_error("no program runs while fuzzing");
  }
  Status launch_program(const std::vector<std::string>&) override { return Status::success(); }
  std::optional<std::vector<std::string>> settings_program(orvane::desktop::SettingsPane) override {
    return std::nullopt;
  }
  bool media_device_present(orvane::desktop::MediaKind) override { return false; }
  Status open_uri(const std::string&) override { return Status::success(); }
};

class NoRestart final : public orvane::updater::Restarter {
 public:
  Status restart(const fs::path&) override { return orvane::make_error("no restart while fuzzing"); }
};

// Everything the bodies work on; lives for the whole run, its directories removed at exit.
struct World {
  fs::path root;
  orvane::AppInstanceRegistry instances;
  std::unique_ptr<orvane::remembered_accounts::Store> store;
  orvane::link_preview::LinkPreviewService previews{
      orvane::link_preview::FetchOptions{false, std::chrono::milliseconds(200), std::chrono::milliseconds(200)}};
  std::unique_ptr<orvane::emoji_cache::EmojiCache> emoji;
  BareDesktop port;
  orvane::desktop::DesktopServices desktop{port};
  orvane::updater::PendingDesktopUpdate pending;
  NoRestart restarter;
  std::unique_ptr<orvane::updater::DesktopUpdater> updater;
  CommandTable table;

  World() {
    std::string pattern = (fs::temp_directory_path() / "orvane-command-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root = pattern;
    spdlog::set_level(spdlog::level::off);

    orvane::remembered_accounts::StoreOptions store_options;
    store_options.data_dir = [dir = root / "data"]() -> orvane::Result<fs::path> { return dir; };
    store_options.use_keychain = false;
    store = std::make_unique<orvane::remembered_accounts::Store>(std::move(store_options));

    orvane::emoji_cache::EmojiCacheOptions emoji_options;
    emoji_options.download_timeout = std::chrono::milliseconds(200);
    emoji_options.allow_loopback = false;
    emoji = std::make_unique<orvane::emoji_cache::EmojiCache>(
        orvane::emoji_cache::AppDirs{root / "cache", root / "data"}, emoji_options);

    orvane::updater::UpdaterSettings settings;
    settings.current_version = "1.4.3";
    settings.installed_program = root / "program";
    settings.https.timeout = std::chrono::seconds(1);
    updater = std::make_unique<orvane::updater::DesktopUpdater>(settings, pending, restarter);

    orvane::commands::register_builtin(table, "0123456789abcdef");
    orvane::register_instances(table, instances);
    orvane::logging::register_logging(table, root / "logs");
    orvane::register_store(table, *store);
    orvane::link_preview::register_link_preview(table, previews);
    orvane::register_emoji_cache(table, *emoji);
    orvane::desktop::register_desktop(table, desktop);
    orvane::register_updater(table, *updater);
  }
  ~World() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
};

World& world() {
  static World w;
  return w;
}

void check_answer(const std::string& name, const Answer& answer) {
  if (answer.ok()) return;
  const std::string& error = answer.error();
  // A refusal of the bridge names the command; a body's own error is any text, but never a
  // crash, a hang or an escaped exception.
  const bool not_found = error == "Command " + name + " not found";
  const bool invalid = error.rfind("invalid args `", 0) == 0;
  if (invalid && error.find("` for command `" + name + "`: ") == std::string::npos) std::abort();
  if (error.empty() && !not_found) std::abort();
}

void dispatch(const std::string& name, Json args) {
  int answers = 0;
  auto channels = [](const Json& handle) -> std::shared_ptr<orvane::Channel> {
    if (handle.at("__channel__").get<std::int64_t>() % 2 == 0) return std::make_shared<RecordingChannel>();
    return nullptr;
  };
  world().table.dispatch(
      name, std::move(args), "main",
      [&](Answer answer) {
        ++answers;
        check_answer(name, answer);
      },
      [](std::function<void()> task) { task(); }, channels);
  if (answers != 1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto specs = orvane::command_specs();
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  Json parsed = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return 0;

  if (data[0] < 0xF0) {
    dispatch(std::string(specs[data[0] % specs.size()].name), std::move(parsed));
    return 0;
  }
  // A whole message: the name must be a string; absent arguments read as no keys.
  if (!parsed.is_object()) return 0;
  auto cmd = parsed.find("cmd");
  if (cmd == parsed.end() || !cmd->is_string()) return 0;
  auto args = parsed.find("args");
  dispatch(cmd->get<std::string>(), args == parsed.end() ? Json::object() : *args);
  return 0;
}
