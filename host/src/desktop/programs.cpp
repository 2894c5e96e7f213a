/*
 * Starts child processes and sees that each one is waited for, since an ended child stays a zombie
 * until then. Both entry points go through spawn; run_program then polls the child until its
 * deadline, while launch_program leaves the wait to a detached thread. find_program does its own
 * PATH search, which settings_program_for uses to pick an installed program without starting it.
 */
#include "desktop/programs.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <thread>

extern char** environ;

namespace orvane::desktop {

namespace {

struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_init(&attr);
    // The child starts with default signal handling and an empty mask, whatever this process set.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    // The mask and the default set take effect only with these flags; otherwise blocked and
    // ignored signals would carry over into the new program.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
};

Result<pid_t> spawn(const std::vector<std::string>& argv) {
  if (argv.empty() || argv.front().empty()) return make_error("no program to run");
  std::vector<char*> args;
  // The pointers refer into argv's own strings, so argv must stay unchanged until posix_spawnp
  // returns. The list must end with a null pointer.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  SpawnSetup setup;
  pid_t pid = 0;
  // posix_spawnp returns the error number instead of setting errno, hence strerror(rc).
  int rc = posix_spawnp(&pid, args[0], &setup.actions, &setup.attr, args.data(), environ);
  if (rc != 0) return make_error("failed to start " + argv.front() + ": " + std::strerror(rc));
  return pid;
}

// An exit code of 3 stays 3, and death by SIGKILL (9) gives 128 + 9 = 137.
int exit_status(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

std::optional<std::filesystem::path> find_program(const std::string& name) {
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string::npos) {
    if (::access(name.c_str(), X_OK) == 0) return std::filesystem::path(name);
    return std::nullopt;
  }
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    auto colon = rest.find(':');
    std::string dir(rest.substr(0, colon));
    // Empty entries are skipped, so "/a::/b" tries /a and /b but not the current directory.
    if (!dir.empty()) {
      std::filesystem::path candidate = std::filesystem::path(dir) / name;
      std::error_code ec;
      // A directory can carry the execute bit too, so access alone would not do.
      if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

Result<std::optional<int>> run_program(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
  auto pid = spawn(argv);
  if (!pid) return make_error(pid.error());
  auto deadline = std::chrono::steady_clock::now() + timeout;
  auto pause = std::chrono::milliseconds(2);
  for (;;) {
    int status = 0;
    // The child is checked before the deadline, so even a zero timeout gets one look. An
    // interrupted call falls through and is tried again after the pause.
    pid_t done = ::waitpid(*pid, &status, WNOHANG);
    if (done == *pid) return std::optional<int>(exit_status(status));
    if (done < 0 && errno != EINTR) return make_error(std::string("waiting for ") + argv.front() + " failed: " + std::strerror(errno));
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(*pid, SIGKILL);
      // The killed child must still be reaped. Its status is dropped, even if it ended by itself
      // just before the kill.
      while (::waitpid(*pid, &status, 0) < 0 && errno == EINTR) {
      }
      return std::optional<int>();
    }
    std::this_thread::sleep_for(pause);
    // The pause grows 2, 4, 8, 16, 32, 50 ms: short programs are noticed quickly and long ones
    // cost few wake-ups, but a timeout may be noticed about 50 ms late.
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
}

Status launch_program(const std::vector<std::string>& argv) {
  auto pid = spawn(argv);
  if (!pid) return make_error(pid.error());
  // The pid is copied into the thread because the local result is gone when this function returns.
  std::thread([child = *pid] {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return Status::success();
}

std::optional<std::vector<std::string>> settings_program_for(SettingsPane pane) {
  struct Candidate {
    SettingsPane pane;
    std::vector<std::string> argv;
  };
  // Order is preference: the first installed entry for the pane wins.
  static const std::vector<Candidate> candidates = {
      {SettingsPane::Notifications, {"gnome-control-center", "notifications"}},
      {SettingsPane::Notifications, {"systemsettings", "kcm_notifications"}},
      {SettingsPane::Notifications, {"xfce4-notifyd-config"}},
      {SettingsPane::Camera, {"gnome-control-center", "camera"}},
      {SettingsPane::Microphone, {"gnome-control-center", "microphone"}},
      {SettingsPane::Microphone, {"pavucontrol", "--tab=4"}},
  };
  for (const auto& c : candidates) {
    if (c.pane == pane && find_program(c.argv.front())) return c.argv;
  }
  return std::nullopt;
}

}  // namespace orvane::desktop
