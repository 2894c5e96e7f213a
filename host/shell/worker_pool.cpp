#include "shell/worker_pool.hpp"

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
  std::deque<std::function<void()>> jobs;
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
      }
      try {
        job();
      } catch (const std::exception& e) {
        spdlog::error("worker job failed: {}", e.what());
      } catch (...) {
        spdlog::error("worker job failed");
      }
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
  {
    std::lock_guard lock(m_queue->mutex);
    m_queue->closed = true;
    m_queue->jobs.clear();
  }
  m_queue->ready.notify_all();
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
