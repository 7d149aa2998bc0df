// Worker threads for the host's asynchronous operations. Tasks run in the order they were
// queued on whichever worker is free; their answers go back to the main thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace nuvik::platform {

class TaskRuntime {
 public:
  explicit TaskRuntime(std::size_t workers = 2);
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;
  ~TaskRuntime();  // finishes every task already queued, then joins the workers

  void spawn(std::function<void()> task);
  // Finishes every task already queued and stops the workers; later spawns run inline.
  void drain();

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> workers_;
  bool stopping_ = false;
};

}  // namespace nuvik::platform
