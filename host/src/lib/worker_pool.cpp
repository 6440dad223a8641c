/*
 * Runs posted tasks in queue order on a fixed set of threads that share one locked queue.
 */
#include "lib/worker_pool.h"

namespace brisle::host {

WorkerPool::WorkerPool(unsigned threadCount) {
  if (threadCount == 0) threadCount = 1;
  for (unsigned i = 0; i < threadCount; ++i)
    threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, so a worker between its check and its sleep cannot miss the wake-up.
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_)
    thread.join();
}

void WorkerPool::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void WorkerPool::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      // An empty queue here means the pool is stopping; remaining tasks are run before that.
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // Runs without the lock, so tasks may post more.
    task();
  }
}

}  // namespace brisle::host
