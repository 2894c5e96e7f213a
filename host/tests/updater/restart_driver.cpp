// Plays the running app for the restart test: holds the instance lock (close-on-exec, as the app
// does), checks and installs an update with the real restarter, and ends itself when asked to.
//
//   updater_restart_driver <manifest url> <extra CA file> <public key> <installed program> <lock file>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include <nlohmann/json.hpp>

#include "updater/desktop_updater.hpp"

using namespace orvane::updater;

int main(int argc, char** argv) {
  if (argc != 6) return 64;
  int lock_fd = ::open(argv[5], O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock_fd < 0 || ::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
    std::cerr << "driver: cannot take the instance lock\n";
    return 65;
  }
  UpdaterSettings settings;
  settings.current_version = "1.4.3";
  settings.public_key = argv[3];
  settings.installed_program = argv[4];
  settings.https.extra_ca_file = argv[2];
  PendingDesktopUpdate pending;
  ProcessRestarter restarter({"--restarted", "from-1.4.3"}, [] {
    std::fflush(nullptr);
    ::_exit(0);
  });
  DesktopUpdater updater(settings, pending, restarter);

  auto found = updater.check(argv[1]);
  if (!found) {
    std::cerr << "driver: check failed: " << found.error() << "\n";
    return 1;
  }
  auto installed = updater.install([](const nlohmann::json& message) { std::cout << message.dump() << "\n"; });
  std::cerr << "driver: install came back: " << (installed ? "success" : installed.error()) << "\n";
  return 2;
}
