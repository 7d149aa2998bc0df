#include "shell/run_shell.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <string>

namespace nuvik::shell {
namespace {

struct Outcome {
  int exit_code;
  std::string report;
};

Outcome run_with(const ShellDependencies& dependencies) {
  testing::internal::CaptureStderr();
  const int code = run_shell(dependencies);
  return {code, testing::internal::GetCapturedStderr()};
}

platform::HostRun host_that(std::optional<platform::HostError> outcome, int* runs) {
  return [outcome, runs](platform::HostSettings, platform::AppContext) {
    ++*runs;
    return outcome;
  };
}

TEST(RunShell, EachStartUpFailureEndsWith101AndItsReport) {
  struct Case {
    const char* name;
    bool thread_fails;
    bool build_fails;
    std::optional<platform::HostError> host_outcome;
    const char* report;
    int host_runs;
  };
  const Case cases[] = {
      {"thread", true, false, std::nullopt,
       "unable to create thread with 8MiB stack: Resource temporarily unavailable", 0},
      {"context", false, true, std::nullopt, "creating the application context failed", 0},
      {"run", false, false, platform::HostError{platform::HostFailure::run, "no display"},
       "running the application failed: no display", 1},
      {"window", false, false, platform::HostError{platform::HostFailure::setup, "no window"},
       "setting up the application failed: no window", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int host_runs = 0;
    ShellDependencies dependencies;
    if (c.thread_fails) {
      dependencies.create_thread = [](pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) {
        return EAGAIN;
      };
    }
    if (c.build_fails) {
      dependencies.build_context = []() -> Result<platform::AppContext> {
        return make_error("unparsable constant");
      };
    }
    dependencies.host_backend = host_that(c.host_outcome, &host_runs);
    const Outcome outcome = run_with(dependencies);
    EXPECT_EQ(outcome.exit_code, 101);
    EXPECT_NE(outcome.report.find(c.report), std::string::npos) << outcome.report;
    EXPECT_EQ(host_runs, c.host_runs);
  }
}

TEST(RunShell, HandsTheHostItsFacilityCommandsAndContext) {
  platform::HostSettings seen;
  std::string first_window;
  ShellDependencies dependencies;
  dependencies.host_backend = [&](platform::HostSettings settings, platform::AppContext context) {
    first_window = context.config.windows.at(0).label;
    seen = std::move(settings);
    return std::optional<platform::HostError>{};
  };
  const Outcome outcome = run_with(dependencies);
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.report, "");
  ASSERT_EQ(seen.facilities.size(), 2U);
  EXPECT_EQ(seen.facilities[0]->name(), "fs");
  EXPECT_EQ(seen.facilities[1]->name(), "sound");
  ASSERT_TRUE(seen.setup);
  EXPECT_TRUE(seen.setup().ok());
  EXPECT_TRUE(seen.commands);
  EXPECT_EQ(first_window, "main");
}

TEST(RunShell, TheProgramWithoutADisplayEndsWith101) {
  const std::string command =
      std::string("env -u DISPLAY -u WAYLAND_DISPLAY '") + NUVIK_BINARY + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  std::array<char, 512> chunk{};
  while (std::fgets(chunk.data(), chunk.size(), pipe) != nullptr) {
    output += chunk.data();
  }
  const int status = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status)) << output;
  EXPECT_EQ(WEXITSTATUS(status), 101) << output;
  EXPECT_NE(output.find("running the application failed"), std::string::npos) << output;
}

}  // namespace
}  // namespace nuvik::shell
