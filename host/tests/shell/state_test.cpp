/*
 * Checks a registry that keeps one shared object per type, and a worker pool that runs submitted
 * jobs on its own threads. The pool tests have no call to wait on, so they poll atomics that the
 * jobs set, for about five seconds at most.
 */
#include "shell/state.hpp"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "shell/worker_pool.hpp"

namespace orvane::shell {
namespace {

struct Flag {
  bool value = false;
};

TEST(StateRegistry, FirstRegistrationWins) {
  StateRegistry state;
  EXPECT_EQ(state.get<Flag>(), nullptr);
  EXPECT_TRUE(state.manage(std::make_shared<Flag>(Flag{true})));
  // The refused object holds false, so the true read back below shows that the first one stayed in
  // place.
  EXPECT_FALSE(state.manage(std::make_shared<Flag>(Flag{false})));
  ASSERT_NE(state.get<Flag>(), nullptr);
  EXPECT_TRUE(state.get<Flag>()->value);
  EXPECT_EQ(state.get<int>(), nullptr);
}

TEST(WorkerPool, RunsEveryJobOffTheCallingThread) {
  WorkerPool pool(4);
  std::atomic<int> done{0};
  std::atomic<bool> on_caller{false};
  auto caller = std::this_thread::get_id();
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(pool.submit([&] {
      if (std::this_thread::get_id() == caller) on_caller = true;
      ++done;
    }));
  }
  for (int i = 0; i < 500 && done < 100; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(done, 100);
  EXPECT_FALSE(on_caller);
}

TEST(WorkerPool, AJobThatThrowsDoesNotStopThePool) {
  // With a single worker, the second job can run only if that thread outlived the exception.
  WorkerPool pool(1);
  std::atomic<bool> ran{false};
  pool.submit([] { throw std::runtime_error("boom"); });
  pool.submit([&] { ran = true; });
  for (int i = 0; i < 500 && !ran; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace orvane::shell
