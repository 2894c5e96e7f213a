// Loading the sealing key in the background: uses of the key wait for the one load running and never
// start a keychain access of their own while it runs.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "support.hpp"

namespace store_test {
namespace {

using orvane::Result;
namespace sealing = orvane::sealing;

// A key loader that records who called it and holds each call until the test lets it go.
struct GatedLoader {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::thread::id> callers;
  int released = 0;
  std::vector<bool> outcomes;  // per call: succeed or fail; succeed once the list is used up

  Result<sealing::LoadedKey> load() {
    std::unique_lock lock(mutex);
    const std::size_t call = callers.size();
    callers.push_back(std::this_thread::get_id());
    changed.notify_all();
    changed.wait(lock, [&] { return released > static_cast<int>(call); });
    if (call < outcomes.size() && !outcomes[call]) return orvane::make_error("load sealing key failed: no keychain");
    sealing::LoadedKey loaded;
    loaded.key.bytes.fill(7);
    return loaded;
  }
  void release_one() {
    std::lock_guard lock(mutex);
    ++released;
    changed.notify_all();
  }
  void wait_for_calls(std::size_t n) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return callers.size() >= n; });
  }
  std::size_t calls() {
    std::lock_guard lock(mutex);
    return callers.size();
  }
};

StoreOptions gated_options(const fs::path& dir, GatedLoader& loader) {
  StoreOptions options = file_key_options(dir);
  options.key_loader = [&loader](const sealing::KeyOptions&) { return loader.load(); };
  return options;
}

TEST(KeyLoad, UsesDuringTheBackgroundLoadWaitForItInsteadOfLoadingThemselves) {
  TempDir dir;
  GatedLoader loader;
  Store store(gated_options(dir.path(), loader));
  store.begin_key_load();
  loader.wait_for_calls(1);
  EXPECT_NE(loader.callers[0], std::this_thread::get_id());

  auto sealed = std::async(std::launch::async, [&] { return store.seal_value("secret"); });
  EXPECT_EQ(sealed.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  loader.release_one();
  auto value = sealed.get();
  ASSERT_TRUE(value) << value.error();
  auto opened = store.unseal_value(*value);
  ASSERT_TRUE(opened);
  EXPECT_EQ(*opened, "secret");
  EXPECT_EQ(loader.calls(), 1u);

  store.begin_key_load();  // the key is there: nothing more to load
  store.finish_key_load();
  EXPECT_EQ(loader.calls(), 1u);
}

TEST(KeyLoad, AFailedBackgroundLoadIsTriedAgainByTheNextUse) {
  TempDir dir;
  GatedLoader loader;
  loader.outcomes = {false, true};
  Store store(gated_options(dir.path(), loader));
  store.begin_key_load();
  loader.release_one();
  store.finish_key_load();
  EXPECT_EQ(loader.calls(), 1u);

  loader.release_one();
  auto value = store.seal_value("again");
  ASSERT_TRUE(value) << value.error();
  EXPECT_EQ(loader.calls(), 2u);
  EXPECT_EQ(loader.callers[1], std::this_thread::get_id());
}

TEST(KeyLoad, TheStoreWaitsForALoadStillRunningWhenItEnds) {
  TempDir dir;
  GatedLoader loader;
  {
    Store store(gated_options(dir.path(), loader));
    store.begin_key_load();
    loader.wait_for_calls(1);
    std::thread([&loader] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      loader.release_one();
    }).detach();
  }
  EXPECT_EQ(loader.calls(), 1u);
}

TEST(KeyLoad, TheBackgroundLoadReadsTheRealKeyFile) {
  TempDir dir;
  Store store(file_key_options(dir.path()));
  store.begin_key_load();
  store.finish_key_load();
  EXPECT_TRUE(fs::exists(dir.path() / sealing::kKeyFileName));
  auto value = store.seal_value("v");
  ASSERT_TRUE(value);
  Store other(file_key_options(dir.path()));
  auto opened = other.unseal_value(*value);
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(*opened, "v");
}

}  // namespace
}  // namespace store_test
