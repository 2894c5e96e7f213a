#pragma once
// A fixed set of worker threads that run task command bodies off the main thread. Jobs run in the
// order they were queued, several at once. On shutdown queued jobs are dropped and running ones get
// up to two seconds to finish; a job that hangs must not keep the process from exiting, so the
// threads are detached and end on their own once the queue is closed.

#include <cstddef>
#include <functional>
#include <memory>

namespace orvane::shell {

class WorkerPool {
 public:
  explicit WorkerPool(std::size_t threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues a job; returns false once the pool has been shut down (the job is dropped).
  bool submit(std::function<void()> job);

 private:
  struct Queue;
  std::shared_ptr<Queue> m_queue;
};

}  // namespace orvane::shell
