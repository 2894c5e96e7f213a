/*
 * Checks that every running copy of the program gets its own numbered slot, guarded by an
 * exclusive flock on a file under `instances`, and that the slot decides which profile directories
 * it uses. Forked helper processes stand in for other copies: they lock chosen files first, then
 * the test calls `acquire` and compares the slot, directories or error it gets. Each helper must
 * hold its locks before `acquire` runs, so its constructor waits for a signal over a pipe. The
 * last test reads the same state through the command table, as a page would.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "instances/instances.hpp"
#include "test_support.hpp"

extern char** environ;

namespace orvane {
namespace {

namespace fs = std::filesystem;

using test_support::make_temp_dir;

// Slot 1 is "default" and there is no "instance-1"; slot 2 gives "instance-2". These must match
// the names `acquire` locks, or a holder would block nothing.
std::string id_of(int slot) { return slot == 1 ? std::string("default") : "instance-" + std::to_string(slot); }

// Another process that holds the locks of the chosen slots until it is told to go (or killed).
class LockHolder {
 public:
  // Returns only once the child has its locks or has failed. A later holder's child inherits the
  // write end of an earlier holder's release pipe, so end holders in reverse order of creation;
  // otherwise the earlier child sees no end of file and `end` waits on it.
  LockHolder(const fs::path& data_dir, const std::vector<int>& slots) {
    int ready[2];
    int release[2];
    EXPECT_EQ(::pipe(ready), 0);
    EXPECT_EQ(::pipe(release), 0);
    fs::create_directories(data_dir / "instances");
    m_pid = ::fork();
    if (m_pid == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      for (int slot : slots) {
        const std::string path = (data_dir / "instances" / (id_of(slot) + ".lock")).string();
        // The descriptor is left open on purpose: the flock lasts as long as the open file, here
        // until the child exits.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0666);
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) ::_exit(2);
      }
      char byte = 1;
      if (::write(ready[1], &byte, 1) != 1) ::_exit(3);
      // Blocks until the test closes its end of the pipe or ends.
      while (::read(release[0], &byte, 1) > 0) {
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    m_release_fd = release[1];
    char byte = 0;
    // A child that exits early closes the last write end, so this read gives 0 instead of hanging.
    EXPECT_EQ(::read(ready[0], &byte, 1), 1) << "lock holder failed to take its locks";
    ::close(ready[0]);
  }

  ~LockHolder() { end(); }

  // Closing the pipe ends the child's read loop. Waiting for its exit guarantees the locks are
  // gone on return, and the reset pid makes a second call, such as the destructor's, do nothing.
  void end() {
    if (m_pid <= 0) return;
    ::close(m_release_fd);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
  }

 private:
  pid_t m_pid = -1;
  int m_release_fd = -1;
};

struct SlotCase {
  const char* what;
  std::vector<int> held;
  const char* expected_id;  // nullptr: the slot-limit error
};

TEST(AppInstances, TakesTheLowestFreeSlot) {
  std::vector<int> all;
  for (int i = 1; i <= kMaxAppInstances; ++i) all.push_back(i);
  const SlotCase cases[] = {
      {"nothing held", {}, "default"},
      {"default held", {1}, "instance-2"},
      {"slots 1 and 3 held", {1, 3}, "instance-2"},
      {"slot 2 held only", {2}, "default"},
      {"1 to 19 held", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, "instance-20"},
      {"all 20 held", all, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path data = make_temp_dir() / "data";
    LockHolder holder(data, c.held);
    auto state = AppInstanceState::acquire(data);
    if (c.expected_id == nullptr) {
      ASSERT_FALSE(state.ok());
      EXPECT_EQ(state.error(), "已达到最多 20 个桌面端多开实例，请关闭不需要的窗口后重试");
      continue;
    }
    ASSERT_TRUE(state.ok()) << state.error();
    const AppInstanceProfile profile = (*state)->profile();
    EXPECT_EQ(profile.id, c.expected_id);
    EXPECT_TRUE(fs::exists(data / "instances" / (profile.id + ".lock")));
    // The default slot has no directories of its own, and not even the parent `profiles` folder
    // may appear.
    if (profile.is_default()) {
      EXPECT_FALSE(profile.profile_dir.has_value());
      EXPECT_FALSE(profile.webview_data_dir.has_value());
      EXPECT_FALSE(fs::exists(data / "profiles"));
    } else {
      EXPECT_EQ(profile.profile_dir, data / "profiles" / profile.id);
      EXPECT_EQ(profile.webview_data_dir, data / "profiles" / profile.id / "webview");
      EXPECT_TRUE(fs::is_directory(*profile.webview_data_dir));
    }
  }
}

TEST(AppInstances, SlotOfAnEndedProcessIsTakenAgainWithItsProfile) {
  const fs::path data = make_temp_dir();
  // Two holders, so slot 2 can be freed while slot 1 stays taken; with both free, `acquire` would
  // give "default".
  LockHolder first(data, {1});
  LockHolder second(data, {2});
  fs::create_directories(data / "profiles" / "instance-2" / "webview");
  std::ofstream(data / "profiles" / "instance-2" / "marker") << "kept";
  second.end();
  auto state = AppInstanceState::acquire(data);
  ASSERT_TRUE(state.ok()) << state.error();
  EXPECT_EQ((*state)->profile().id, "instance-2");
  EXPECT_TRUE(fs::exists(data / "profiles" / "instance-2" / "marker"));
}

TEST(AppInstances, ReleasesTheSlotWhenDestroyedAndChildrenDoNotInheritIt) {
  const fs::path data = make_temp_dir();
  auto state = AppInstanceState::acquire(data);
  ASSERT_TRUE(state.ok()) << state.error();
  EXPECT_EQ((*state)->profile().id, "default");

  // A program started by this process must not keep the slot after this process lets it go.
  pid_t child = -1;
  char arg0[] = "sleep";
  char arg1[] = "30";
  char* argv[] = {arg0, arg1, nullptr};
  // The sleeper outlives the `acquire` calls below. Had it inherited the lock's descriptor, slot 1
  // would stay locked and the last call would get "instance-2".
  ASSERT_EQ(::posix_spawnp(&child, "sleep", nullptr, nullptr, argv, environ), 0);

  {
    // Within one process a second open of the lock file is refused too: the next slot is used.
    auto second = AppInstanceState::acquire(data);
    ASSERT_TRUE(second.ok()) << second.error();
    EXPECT_EQ((*second)->profile().id, "instance-2");
  }
  state = AppInstanceState::acquire(Result<fs::path>(make_error("unused")));  // drops the first state
  auto again = AppInstanceState::acquire(data);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ((*again)->profile().id, "default");
}

TEST(AppInstances, ErrorsNameTheFailedStep) {
  const fs::path root = make_temp_dir();
  std::ofstream(root / "plain-file") << "x";

  auto unresolved = AppInstanceState::acquire(Result<fs::path>(make_error("no home directory")));
  ASSERT_FALSE(unresolved.ok());
  EXPECT_EQ(unresolved.error(), "resolve app data dir failed: no home directory");

  auto under_file = AppInstanceState::acquire(root / "plain-file" / "data");
  ASSERT_FALSE(under_file.ok());
  EXPECT_EQ(under_file.error().rfind("create app data dir failed: ", 0), 0U) << under_file.error();

  // A default lock file that cannot be opened stops the search although later slots are free.
  const fs::path data = root / "data";
  // A directory in place of the lock file makes opening it for writing fail even for root, unlike
  // permission bits.
  fs::create_directories(data / "instances" / "default.lock");
  auto unopenable = AppInstanceState::acquire(data);
  ASSERT_FALSE(unopenable.ok());
  EXPECT_EQ(unopenable.error(), "open instance lock failed: Is a directory");

  // The profile directory cannot be made: the slot is freed again.
  const fs::path data2 = root / "data2";
  // With slot 1 held the search reaches slot 2, whose profile path is a plain file.
  LockHolder holder(data2, {1});
  fs::create_directories(data2 / "profiles");
  std::ofstream(data2 / "profiles" / "instance-2") << "x";
  auto no_profile = AppInstanceState::acquire(data2);
  ASSERT_FALSE(no_profile.ok());
  EXPECT_EQ(no_profile.error().rfind("create instance profile dir failed: ", 0), 0U) << no_profile.error();
  // Opened without O_CREAT, so this also proves that `acquire` had created the lock file before it
  // failed.
  const int fd = ::open((data2 / "instances" / "instance-2.lock").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  ::close(fd);
}

TEST(AppInstances, ProfileCommandAnswersIdAndIsDefault) {
  const fs::path data = make_temp_dir();
  AppInstanceRegistry registry;
  CommandTable table;
  register_instances(table, registry);

  // `value` is read as soon as `dispatch` returns, so the command has to answer within the call.
  auto ask = [&] {
    Json value;
    table.dispatch("get_app_instance_profile", Json::object(), "main",
                   [&](Answer a) { value = a.value(); }, {});
    return value.dump();
  };
  EXPECT_EQ(ask(), R"({"id":"default","isDefault":true})");  // before the setup hook

  // Holding slot 1 forces an id that differs from the answer given before any state was
  // registered.
  LockHolder holder(data, {1});
  auto state = AppInstanceState::acquire(data);
  ASSERT_TRUE(state.ok()) << state.error();
  registry.manage(std::move(state.value()));
  EXPECT_EQ(ask(), R"({"id":"instance-2","isDefault":false})");
}

}  // namespace
}  // namespace orvane
