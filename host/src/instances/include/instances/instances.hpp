#pragma once
// App instance slots: up to 20 copies of the program run side by side, each holding one slot from
// start-up to its end and working in that slot's profile. A slot is an exclusive, non-blocking
// flock on <data>/instances/<id>.lock; the kernel drops it when the process ends, however it ends.

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/command.hpp"
#include "core/result.hpp"

namespace orvane {

inline constexpr int kMaxAppInstances = 20;

struct AppInstanceProfile {
  std::string id;                                        // "default" or "instance-<n>", n in 2..20
  std::optional<std::filesystem::path> profile_dir;       // <data>/profiles/<id>; none for "default"
  std::optional<std::filesystem::path> webview_data_dir;  // <profile_dir>/webview; none for "default"

  bool is_default() const { return id == "default"; }
};

// The slot this process holds: its profile and the open, locked lock file. Destroying it closes the
// file and so frees the slot; the app keeps it for the life of the process.
class AppInstanceState {
 public:
  // Takes the lowest free slot under `data_dir` (which the app resolves; an error there is answered
  // as "resolve app data dir failed: {}"). Errors, {} being the system's text:
  //   "create app data dir failed: {}", "create instance lock dir failed: {}",
  //   "open instance lock failed: {}" (later slots are not tried),
  //   "已达到最多 20 个桌面端多开实例，请关闭不需要的窗口后重试",
  //   "create instance profile dir failed: {}".
  static Result<std::unique_ptr<AppInstanceState>> acquire(const Result<std::filesystem::path>& data_dir);

  ~AppInstanceState();
  AppInstanceState(const AppInstanceState&) = delete;
  AppInstanceState& operator=(const AppInstanceState&) = delete;

  AppInstanceProfile profile() const;  // a copy; any thread

 private:
  AppInstanceState(AppInstanceProfile profile, int lock_fd);

  mutable std::mutex m_mutex;
  AppInstanceProfile m_profile;
  int m_lock_fd;
};

// Where the command bodies find the slot once the setup hook has taken it. Created before the
// command table is built; `manage` is called once by the setup hook.
class AppInstanceRegistry {
 public:
  void manage(std::unique_ptr<AppInstanceState> state);
  std::optional<AppInstanceProfile> current_profile() const;  // nothing before `manage`; any thread

 private:
  mutable std::mutex m_mutex;
  std::unique_ptr<AppInstanceState> m_state;
};

// {"id": ..., "isDefault": ...}; {"id":"default","isDefault":true} when no slot is held yet.
Json app_instance_profile_json(const std::optional<AppInstanceProfile>& profile);

// Defines `get_app_instance_profile`. `registry` must outlive the table.
void register_instances(CommandTable& table, const AppInstanceRegistry& registry);

}  // namespace orvane
