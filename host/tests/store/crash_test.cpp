// A process killed in the middle of writing loses no write it had been answered for.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <set>

#include "support.hpp"

namespace store_test {
namespace {

std::string value_for(int i) { return "value-" + std::to_string(i) + std::string(static_cast<std::size_t>(i % 7) * 100, '.'); }

TEST(CrashSafety, AnsweredWritesSurviveSigkill) {
  TempDir dir;
  // Creates the key file before the child starts, as the app's setup would.
  ASSERT_TRUE(Store(file_key_options(dir.path())).load_key());

  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(fds[0]);
    Store store(file_key_options(dir.path()));
    for (int i = 0; i < 1000; ++i) {
      if (!store.set_auth_storage_value("key-" + std::to_string(i), value_for(i))) ::_exit(2);
      // Report the write only after the store answered it.
      if (::write(fds[1], &i, sizeof i) != sizeof i) ::_exit(3);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  std::set<int> answered;
  int i = 0;
  while (answered.size() < 400 && ::read(fds[0], &i, sizeof i) == sizeof i) answered.insert(i);
  ::kill(child, SIGKILL);
  // Writes answered between our last read and the kill are in the pipe still.
  while (::read(fds[0], &i, sizeof i) == sizeof i) answered.insert(i);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child finished before it was killed";
  ASSERT_GE(answered.size(), 400u);

  Store store(file_key_options(dir.path()));
  auto entries = store.list_auth_storage_entries();
  ASSERT_TRUE(entries) << entries.error();
  std::map<std::string, std::string> stored;
  for (auto& e : *entries) stored[e.key] = e.value;
  for (int n : answered) {
    auto it = stored.find("key-" + std::to_string(n));
    ASSERT_NE(it, stored.end()) << "answered write " << n << " is lost";
    EXPECT_EQ(it->second, value_for(n));
  }
  EXPECT_TRUE(store.set_auth_storage_value("after", "crash"));
}

}  // namespace
}  // namespace store_test
