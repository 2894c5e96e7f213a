// A database file that is not a database, and who may read the store's files.
#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>

#include <regex>
#include <sstream>

#include "support.hpp"

namespace store_test {
namespace {

using orvane::test_support::read_file;
using orvane::test_support::write_file;

// Collects what the store logs while it lives.
class LogCapture {
 public:
  // The old default logger is saved in the initialiser list, before the body replaces it. The sink
  // keeps a reference to m_out, so this object must outlive each use of the logger it installs.
  LogCapture() : m_previous(spdlog::default_logger()) {
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(m_out);
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("orvane", sink));
  }
  // Putting the old logger back here stops later log calls from reaching the sink, whose stream
  // dies with this object.
  ~LogCapture() { spdlog::set_default_logger(m_previous); }
  std::size_t count(const std::string& part) const {
    const std::string text = m_out.str();
    std::size_t n = 0;
    // The search resumes one character after each hit, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

 private:
  std::ostringstream m_out;
  std::shared_ptr<spdlog::logger> m_previous;
};

// Finds the copies the store kept of a damaged file. The name must be the original one followed by
// ".damaged-", eight digits, T, six digits and Z, with an optional "-" and number after it.
std::vector<fs::path> set_aside(const fs::path& dir, const std::string& name) {
  std::vector<fs::path> out;
  // Dots in the file name are escaped first, so "app_storage.sqlite3" matches only a real dot
  // there. The match covers the whole name, which leaves out the live database and its -wal and
  // -shm files.
  const std::regex form(std::regex_replace(name, std::regex(R"(\.)"), R"(\.)") + R"(\.damaged-\d{8}T\d{6}Z(-\d+)?)");
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (std::regex_match(entry.path().filename().string(), form)) out.push_back(entry.path());
  }
  return out;
}

// Gives the permission bits alone, without the file type. A path that cannot be examined yields 0,
// which differs from the 0600 and 0700 expected below.
mode_t mode_of(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 0777;
}

TEST(DamagedDatabase, IsSetAsideOnceAndTheStoreStartsAfresh) {
  struct Case {
    const char* name;
    bool profile;  // the instance's own key-value file instead of the shared accounts file
    std::string garbage;
  } cases[] = {
      {"accounts file of garbage", false, std::string(4096, 'Z')},
      {"accounts file of a few bytes", false, "not a db"},
      {"instance key-value file of garbage", true, std::string(8192, '\x7f')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto profile = instance_profile(dir.path(), 2);
    const fs::path folder = c.profile ? *profile.profile_dir : dir.path();
    const std::string name = c.profile ? "app_storage.sqlite3" : "remembered_accounts.sqlite3";
    fs::create_directories(folder);
    write_file(folder / name, c.garbage);
    // Made anew for each case and before its first Store, so the count at the end covers the three
    // runs of this case only.
    LogCapture log;

    // Run 0 meets the garbage; runs 1 and 2 must open the fresh database it left behind and set
    // nothing aside.
    for (int run = 0; run < 3; ++run) {
      Store store(file_key_options(dir.path(), c.profile ? std::optional(profile) : std::nullopt));
      auto entries = store.list_auth_storage_entries();
      ASSERT_TRUE(entries) << entries.error();
      auto accounts = store.list_remembered_accounts();
      ASSERT_TRUE(accounts) << accounts.error();
      ASSERT_TRUE(store.set_auth_storage_value("run" + std::to_string(run), "v"));
      ASSERT_TRUE(store.upsert_remembered_account({"u" + std::to_string(run), "p", {}, {}, {}}));
      // The counts grow by one per run, from 1 to 3. A run that started afresh again would lose
      // the earlier rows and fall short.
      EXPECT_EQ(store.list_auth_storage_entries()->size(), static_cast<std::size_t>(run + 1));
      EXPECT_EQ(store.list_remembered_accounts()->size(), static_cast<std::size_t>(run + 1));
    }
    // The damaged file is kept, once, as it was; and said so once.
    auto aside = set_aside(folder, name);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(read_file(aside[0]), c.garbage);
    EXPECT_EQ(mode_of(aside[0]), 0600u);
    EXPECT_EQ(log.count("is damaged"), 1u);
  }
}

TEST(StoreFiles, AreReadableByTheUserAlone) {
  TempDir dir;
  // Under this mask, files would usually come out as 0644 and directories as 0755, so the strict
  // modes checked below have to come from the store itself.
  const mode_t previous = ::umask(022);
  // A data directory and an accounts file that an earlier version left open to others.
  fs::create_directories(dir / "data");
  ::chmod((dir / "data").c_str(), 0755);
  {
    // This store closes before the file's mode is loosened, so the stores opened later meet an
    // existing file that others can read.
    Store early(file_key_options(dir / "data"));
    ASSERT_TRUE(early.upsert_remembered_account({"a", "p", {}, {}, {}}));
  }
  ::chmod((dir / "data" / "remembered_accounts.sqlite3").c_str(), 0644);

  const auto profile = instance_profile(dir / "data", 3);
  // Both stores stay open until the test ends. SQLite normally deletes the -wal and -shm files
  // when the last connection closes, and their modes are checked below.
  Store shared(file_key_options(dir / "data"));
  Store own(file_key_options(dir / "data", profile));
  ASSERT_TRUE(shared.upsert_remembered_account({"b", "p", {}, {}, {}}));
  ASSERT_TRUE(shared.set_auth_storage_value("k", "v"));
  ASSERT_TRUE(own.set_auth_storage_value("k", "v"));
  ::umask(previous);

  const fs::path data = dir / "data";
  const fs::path folders[] = {data, *profile.profile_dir};
  for (const auto& folder : folders) EXPECT_EQ(mode_of(folder), 0700u) << folder;
  const fs::path files[] = {data / "remembered_accounts.sqlite3", data / "remembered_accounts.sqlite3-wal",
                            data / "remembered_accounts.sqlite3-shm", *profile.profile_dir / "app_storage.sqlite3",
                            *profile.profile_dir / "app_storage.sqlite3-wal",
                            *profile.profile_dir / "app_storage.sqlite3-shm"};
  for (const auto& file : files) {
    ASSERT_TRUE(fs::exists(file)) << file;
    EXPECT_EQ(mode_of(file), 0600u) << file;
  }
}

}  // namespace
}  // namespace store_test
