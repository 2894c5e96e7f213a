#pragma once
// Restarting into the freshly installed program.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace orvane::updater {

// Starts the installed program in place of this process and ends this process. The real one does
// not come back on success; a test double records the request and returns success.
class Restarter {
 public:
  virtual ~Restarter() = default;
  virtual Status restart(const std::filesystem::path& program) = 0;
};

// Starts a small waiter that runs `program` with `arguments` (argv[1..]) as soon as this process
// has ended, then asks the app to end through `end_process`. The new program starts only after
// every file of the old one is closed, so it takes the same instance slot (its lock file is
// released when the old process ends; the lock descriptor is close-on-exec, so the waiter never
// carries it into the new program). `end_process` should end the process promptly (the app's
// orderly exit, or flushing logs and _exit); if the process is still alive `grace` later, restart
// answers an error, and the waiter still starts the new program whenever the process does end.
class ProcessRestarter final : public Restarter {
 public:
  ProcessRestarter(std::vector<std::string> arguments, std::function<void()> end_process,
                   std::chrono::seconds grace = std::chrono::seconds(30));
  Status restart(const std::filesystem::path& program) override;

 private:
  std::vector<std::string> m_arguments;
  std::function<void()> m_end_process;
  std::chrono::seconds m_grace;
};

// Starts the waiter described above and returns; the caller then ends the process.
Status start_after_exit(const std::filesystem::path& program, const std::vector<std::string>& arguments);

}  // namespace orvane::updater
