// The task runtime: every task runs; drain and the destructor finish what is queued.
#include "platform/task_runtime.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace nuvik::files_test {
namespace {

using platform::TaskRuntime;

TEST(TaskRuntime, EveryTaskRuns) {
  for (const std::size_t workers : {0U, 1U, 2U, 8U}) {
    std::atomic<int> count{0};
    TaskRuntime runtime(workers);
    for (int i = 0; i < 1000; ++i) {
      runtime.spawn([&count] { ++count; });
    }
    runtime.drain();
    EXPECT_EQ(count.load(), 1000) << workers;
  }
}

TEST(TaskRuntime, OneWorkerRunsTasksInTheirOrder) {
  std::vector<int> order;
  {
    TaskRuntime runtime(1);
    for (int i = 0; i < 100; ++i) {
      runtime.spawn([&order, i] { order.push_back(i); });  // one worker: no race
    }
  }
  ASSERT_EQ(order.size(), 100U);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
  }
}

TEST(TaskRuntime, TasksRunOffTheSpawningThread) {
  std::thread::id ran_on;
  TaskRuntime runtime(2);
  runtime.spawn([&ran_on] { ran_on = std::this_thread::get_id(); });
  runtime.drain();
  EXPECT_NE(ran_on, std::this_thread::get_id());
}

TEST(TaskRuntime, DrainFinishesTheQueuedTasksBeforeItReturns) {
  for (const std::size_t workers : {1U, 3U}) {
    TaskRuntime runtime(workers);
    std::promise<void> gate;
    const std::shared_future<void> opened = gate.get_future().share();
    for (std::size_t i = 0; i < workers; ++i) {
      runtime.spawn([opened] { opened.wait(); });  // every worker held
    }
    std::atomic<int> count{0};
    for (int i = 0; i < 200; ++i) {
      runtime.spawn([&count] { ++count; });
    }
    // Opens the gate only once drain has begun: from then on a spawn runs inline.
    std::atomic<bool> draining{false};
    std::thread opener([&] {
      const auto me = std::this_thread::get_id();
      while (!draining) {
        runtime.spawn([&draining, me] {
          if (std::this_thread::get_id() == me) {
            draining = true;
          }
        });
        std::this_thread::yield();
      }
      gate.set_value();
    });
    runtime.drain();
    EXPECT_EQ(count.load(), 200) << workers;
    opener.join();
  }
}

TEST(TaskRuntime, TheDestructorRunsEveryQueuedTask) {
  std::atomic<int> count{0};
  std::promise<void> gate;
  std::thread opener;
  {
    TaskRuntime runtime(1);
    runtime.spawn([opened = gate.get_future().share()] { opened.wait(); });
    for (int i = 0; i < 500; ++i) {
      runtime.spawn([&count] { ++count; });
    }
    opener = std::thread([&gate] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // not asserted
      gate.set_value();
    });
  }
  EXPECT_EQ(count.load(), 500);
  opener.join();
}

TEST(TaskRuntime, ASpawnAfterDrainRunsInline) {
  TaskRuntime runtime(2);
  runtime.drain();
  std::thread::id ran_on;
  runtime.spawn([&ran_on] { ran_on = std::this_thread::get_id(); });
  EXPECT_EQ(ran_on, std::this_thread::get_id());
  runtime.drain();  // a second drain does nothing
}

TEST(TaskRuntime, ATaskSpawnedByAQueuedTaskDuringDrainStillRuns) {
  std::atomic<int> count{0};
  {
    TaskRuntime runtime(1);
    for (int i = 0; i < 50; ++i) {
      runtime.spawn([&runtime, &count] { runtime.spawn([&count] { ++count; }); });
    }
    runtime.drain();
    EXPECT_EQ(count.load(), 50);
  }
}

}  // namespace
}  // namespace nuvik::files_test
