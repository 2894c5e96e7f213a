// Stands in for a new version of the app in the restart tests: it records that it ran, with its
// process id, its arguments and whether it could take the instance lock the old process held.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  const char* marker = std::getenv("ORVANE_UPDATER_TEST_MARKER");
  const char* lock = std::getenv("ORVANE_UPDATER_TEST_LOCK");
  if (!marker) return 2;
  std::string lock_state = "none";
  if (lock) {
    int fd = ::open(lock, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    lock_state = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? "held" : "busy";
  }
  std::string args;
  for (int i = 1; i < argc; ++i) args += std::string(i > 1 ? " " : "") + argv[i];
  std::string temp = std::string(marker) + ".tmp";
  {
    std::ofstream out(temp);
    out << "pid=" << ::getpid() << "\nlock=" << lock_state << "\nargs=" << args << "\n";
  }
  ::rename(temp.c_str(), marker);
  return 0;
}
