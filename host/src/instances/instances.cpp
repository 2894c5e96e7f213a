/*
 * Claims one of the numbered instance slots through file locks and reports which one this process
 * holds. acquire tries the lock files in order and returns a state object that owns the locked
 * descriptor; the registry takes that object over, and the command reads the profile through it.
 * The registry and the state each guard their data with a mutex, always taken in that order.
 */
#include "instances/instances.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "core/app_dirs.hpp"
#include "core/command_list.hpp"

namespace orvane {

namespace fs = std::filesystem;

namespace {

std::string errno_text(int err) { return std::system_category().message(err); }

// Slot 1 is "default" and slot 2 is "instance-2"; the id also names the lock file and the profile
// folder.
std::string slot_id(int slot) { return slot == 1 ? std::string("default") : "instance-" + std::to_string(slot); }

}  // namespace

AppInstanceState::AppInstanceState(AppInstanceProfile profile, int lock_fd)
    : m_profile(std::move(profile)), m_lock_fd(lock_fd) {}

AppInstanceState::~AppInstanceState() {
  // Closing the descriptor releases the lock. The file stays on disk, so its presence does not
  // mean the slot is taken.
  if (m_lock_fd >= 0) ::close(m_lock_fd);
}

AppInstanceProfile AppInstanceState::profile() const {
  std::lock_guard lock(m_mutex);
  return m_profile;
}

Result<std::unique_ptr<AppInstanceState>> AppInstanceState::acquire(const Result<fs::path>& data_dir_result) {
  if (!data_dir_result.ok()) return make_error("resolve app data dir failed: " + data_dir_result.error());
  const fs::path& data_dir = data_dir_result.value();

  std::error_code ec;
  fs::create_directories(data_dir, ec);
  if (ec) return make_error("create app data dir failed: " + ec.message());

  const fs::path lock_dir = data_dir / "instances";
  int held_fd = -1;
  int held_slot = 0;
  for (int slot = 1; slot <= kMaxAppInstances; ++slot) {
    fs::create_directories(lock_dir, ec);
    if (ec) return make_error("create instance lock dir failed: " + ec.message());

    const fs::path lock_path = lock_dir / (slot_id(slot) + ".lock");
    // Close-on-exec: a child started by this process (a restart after an update, an opener) must
    // not inherit the descriptor, or the slot would stay taken after this process ends.
    const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return make_error("open instance lock failed: " + errno_text(errno));
    // LOCK_NB makes a taken slot fail at once instead of waiting for its holder. With slots 1 and
    // 3 held elsewhere, the loop stops at 2.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      held_fd = fd;
      held_slot = slot;
      break;
    }
    ::close(fd);
  }
  if (held_fd < 0) {
    return make_error("已达到最多 " + std::to_string(kMaxAppInstances) +
                      " 个桌面端多开实例，请关闭不需要的窗口后重试");
  }

  AppInstanceProfile profile{slot_id(held_slot), std::nullopt, std::nullopt};
  // Slot 1 gets no folders of its own, and its two paths stay empty.
  if (held_slot != 1) {
    fs::path profile_dir = data_dir / kProfilesDirName / profile.id;
    fs::path webview_dir = profile_dir / "webview";
    // Creating the webview folder creates the profile folder above it as well. On failure the
    // descriptor has to be closed by hand, because no state object owns it yet.
    fs::create_directories(webview_dir, ec);
    if (ec) {
      ::close(held_fd);
      return make_error("create instance profile dir failed: " + ec.message());
    }
    profile.profile_dir = std::move(profile_dir);
    profile.webview_data_dir = std::move(webview_dir);
  }
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<AppInstanceState>(new AppInstanceState(std::move(profile), held_fd));
}

void AppInstanceRegistry::manage(std::unique_ptr<AppInstanceState> state) {
  std::lock_guard lock(m_mutex);
  // Replacing a state that is already held destroys it and so frees its slot.
  m_state = std::move(state);
}

std::optional<AppInstanceProfile> AppInstanceRegistry::current_profile() const {
  std::lock_guard lock(m_mutex);
  if (!m_state) return std::nullopt;
  return m_state->profile();
}

Json app_instance_profile_json(const std::optional<AppInstanceProfile>& profile) {
  if (!profile) return Json{{"id", "default"}, {"isDefault", true}};
  return Json{{"id", profile->id}, {"isDefault", profile->is_default()}};
}

void register_instances(CommandTable& table, const AppInstanceRegistry& registry) {
  // The profile is looked up at each call, so the command can be defined before manage has run;
  // until then it answers with the default profile.
  define_command<"get_app_instance_profile">(table, [&registry]() -> Answer {
    return app_instance_profile_json(registry.current_profile());
  });
}

}  // namespace orvane
