#include "platform/task_runtime.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

namespace nuvik::platform {

TaskRuntime::TaskRuntime(std::size_t workers) {
  const std::size_t count = std::max<std::size_t>(workers, 1);
  workers_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    try {
      workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      break;  // fewer workers; with none at all, spawn runs tasks inline
    }
  }
}

TaskRuntime::~TaskRuntime() {
  drain();
}

void TaskRuntime::spawn(std::function<void()> task) {
  if (!task) {
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    if (!stopping_ && !workers_.empty()) {
      queue_.push_back(std::move(task));
      ready_.notify_one();
      return;
    }
  }
  task();
}

void TaskRuntime::drain() {
  std::vector<std::thread> workers;
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    workers.swap(workers_);
  }
  ready_.notify_all();
  for (std::thread& worker : workers) {
    if (worker.get_id() == std::this_thread::get_id()) {
      worker.detach();  // drained from one of its own tasks: that worker ends on its own
    } else if (worker.joinable()) {
      worker.join();
    }
  }
}

void TaskRuntime::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) {
        return;  // stopping, and nothing is left
      }
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    try {
      task();
    } catch (...) {  // NOLINT(bugprone-empty-catch): a failing task must not end its worker
    }
  }
}

}  // namespace nuvik::platform
