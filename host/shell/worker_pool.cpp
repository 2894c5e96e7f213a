#include "shell/worker_pool.hpp"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include <spdlog/spdlog.h>

namespace orvane::shell {

struct WorkerPool::Queue {
  std::mutex mutex;
  std::condition_variable ready;
  std::condition_variable idle;
  std::deque<std::function<void()>> jobs;
  std::size_t active = 0;
  bool closed = false;

  void work() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex);
        ready.wait(lock, [&] { return closed || !jobs.empty(); });
        if (closed) return;
        job = std::move(jobs.front());
        jobs.pop_front();
        ++active;
      }
      try {
        job();
      } catch (const std::exception& e) {
        spdlog::error("worker job failed: {}", e.what());
      } catch (...) {
        spdlog::error("worker job failed");
      }
      job = nullptr;
      {
        std::lock_guard lock(mutex);
        --active;
      }
      idle.notify_all();
    }
  }
};

WorkerPool::WorkerPool(std::size_t threads) : m_queue(std::make_shared<Queue>()) {
  if (threads == 0) threads = 1;
  for (std::size_t i = 0; i < threads; ++i) {
    // Each thread keeps the queue alive through its own shared pointer.
    std::thread([queue = m_queue] { queue->work(); }).detach();
  }
}

WorkerPool::~WorkerPool() {
  std::deque<std::function<void()>> dropped;
  {
    std::unique_lock lock(m_queue->mutex);
    m_queue->closed = true;
    dropped.swap(m_queue->jobs);
    m_queue->ready.notify_all();
    // Jobs already running get a moment to finish, so that they do not outlive the objects they use
    // while the process is ending; a job that hangs is left behind.
    m_queue->idle.wait_for(lock, std::chrono::seconds(2), [&] { return m_queue->active == 0; });
  }
}

bool WorkerPool::submit(std::function<void()> job) {
  {
    std::lock_guard lock(m_queue->mutex);
    if (m_queue->closed) return false;
    m_queue->jobs.push_back(std::move(job));
  }
  m_queue->ready.notify_one();
  return true;
}

}  // namespace orvane::shell
