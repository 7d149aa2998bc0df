#include "shell/context_thread.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <cerrno>
#include <cstring>

namespace nuvik::shell {
namespace {

TEST(ContextThread, RunsTheBuildOnAnExactly8MiBStack) {
  std::size_t observed = 0;
  auto built = build_context_on_thread([&observed]() -> Result<platform::AppContext> {
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &observed);
    pthread_attr_destroy(&attributes);
    // Seven MiB of locals would overflow an ordinary 1 MiB main-thread stack.
    volatile char deep[7 * 1024 * 1024];
    deep[0] = 1;
    deep[sizeof(deep) - 1] = deep[0];
    return platform::AppContext{};
  });
  EXPECT_TRUE(std::holds_alternative<platform::AppContext>(built));
  EXPECT_EQ(observed, 8'388'608U);
}

TEST(ContextThread, ReportsTheSystemErrorWhenTheThreadCannotStart) {
  bool built_anything = false;
  auto refuse = [](pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) { return EAGAIN; };
  auto result = build_context_on_thread(
      [&built_anything]() -> Result<platform::AppContext> {
        built_anything = true;
        return platform::AppContext{};
      },
      kContextStackSize, refuse);
  ASSERT_TRUE(std::holds_alternative<ContextError>(result));
  const auto& error = std::get<ContextError>(result);
  EXPECT_EQ(error.kind, ContextFailure::thread_not_created);
  EXPECT_EQ(error.message, std::strerror(EAGAIN));
  EXPECT_FALSE(built_anything);
}

TEST(ContextThread, TheFailingThreadWritesItsOwnReportWithItsSourceLocation) {
  testing::internal::CaptureStderr();
  auto result = build_context_on_thread(
      []() -> Result<platform::AppContext> { return make_error("bad constant"); });
  const std::string report = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(std::holds_alternative<ContextError>(result));
  EXPECT_EQ(std::get<ContextError>(result).kind, ContextFailure::build_failed);
  EXPECT_NE(report.find("thread 'context' failed at"), std::string::npos) << report;
  EXPECT_NE(report.find("context_thread_test.cpp:"), std::string::npos) << report;
  EXPECT_NE(report.find("bad constant"), std::string::npos) << report;
}

}  // namespace
}  // namespace nuvik::shell
