#include "updater/restart.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace orvane::updater {

ProcessRestarter::ProcessRestarter(std::vector<std::string> arguments, std::function<void()> end_process,
                                   std::chrono::seconds grace)
    : m_arguments(std::move(arguments)), m_end_process(std::move(end_process)), m_grace(grace) {}

Status ProcessRestarter::restart(const std::filesystem::path& program) {
  if (auto s = start_after_exit(program, m_arguments); !s) return s;
  m_end_process();
  std::this_thread::sleep_for(m_grace);
  return make_error("the application did not exit for the restart; the new version starts when it does");
}

Status start_after_exit(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  // Everything the child needs is prepared before fork: between fork and exec a child of a
  // multi-threaded process may only make async-signal-safe calls.
  std::string path = program.string();
  std::vector<std::string> args;
  args.push_back(path);
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // This process keeps the write end open until it ends; the waiter sees end-of-file then.
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return make_error(std::string("cannot start the new version: ") + std::strerror(errno));

  pid_t pid = ::fork();
  if (pid < 0) {
    int err = errno;
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    return make_error(std::string("cannot start the new version: ") + std::strerror(err));
  }
  if (pid == 0) {
    ::close(pipe_fds[1]);
    // Its own process group, so a signal aimed at the old process's group does not end it.
    ::setpgid(0, 0);
    char byte;
    while (true) {
      ssize_t n = ::read(pipe_fds[0], &byte, 1);
      if (n == 0 || (n < 0 && errno != EINTR)) break;
    }
    // Hand the new program only the standard streams; close-on-exec descriptors (the instance
    // lock among them) close at exec anyway, this also drops any that were inherited without it.
    ::syscall(SYS_close_range, 3U, ~0U, 0U);
    // The new program starts with no signal blocked, whatever the calling worker thread blocked.
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(argv[0], argv.data(), environ);
    ::_exit(127);
  }
  ::close(pipe_fds[0]);
  // The write end stays open (close-on-exec) for the rest of this process's life.
  return {};
}

}  // namespace orvane::updater
