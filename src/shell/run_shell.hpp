// Process start-up: builds the host, the application context and runs the event loop.
#pragma once

#include "config/build_app_context.hpp"
#include "platform/host.hpp"
#include "shell/context_thread.hpp"

namespace nuvik::shell {

inline constexpr int kStartupFailureExitCode = 101;

// What start-up uses from outside; tests replace parts of it to simulate failures.
struct ShellDependencies {
  ContextBuilder build_context = config::build_app_context;
  ThreadCreate create_thread = pthread_create;
  platform::HostRun host_backend;  // empty: the platform's own
};

// Returns the process's exit code: 0 once the last window is gone, 101 on a start-up failure.
int run_shell(const ShellDependencies& dependencies = {});

int app_main();

}  // namespace nuvik::shell
