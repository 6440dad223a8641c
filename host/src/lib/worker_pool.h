#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace brisle::host {

// A fixed set of threads that run the asynchronous commands, so that file
// input and output, the font scan and dialogs waiting for the user never
// block the GUI thread. Tasks still queued at destruction are run first.
class WorkerPool {
 public:
  explicit WorkerPool(unsigned threadCount);
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  ~WorkerPool();

  void post(std::function<void()> task);

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace brisle::host
