// The host platform: native windows, the web view, the page bridge and the event loop.
// The backend (GTK 3 + WebKitGTK on Linux) sits behind this face.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "platform/app_context.hpp"
#include "platform/facility.hpp"
#include "platform/page_call.hpp"

namespace nuvik::platform {

using SetupHook = std::function<Result<void>()>;

enum class HostFailure {
  run,    // the event loop, the task runtime or a facility could not be set up
  setup,  // a window of the context could not be created
};

struct HostError {
  HostFailure kind;
  std::string message;
};

struct HostSettings {
  std::vector<std::unique_ptr<Facility>> facilities;
  SetupHook setup;
  CommandHandler commands;
};

// Ends when the last window is gone (success) or when start-up of the host fails.
using HostRun = std::function<std::optional<HostError>(HostSettings, AppContext)>;

// The host on this platform's own backend (the backend provides it).
std::optional<HostError> run_platform_host(HostSettings settings, AppContext context);

class HostBuilder {
 public:
  static HostBuilder with_defaults();

  HostBuilder& register_facility(std::unique_ptr<Facility> facility);
  HostBuilder& setup(SetupHook hook);
  HostBuilder& command_handler(CommandHandler handler);

  // Runs the host until the last window is gone; nothing on success.
  std::optional<HostError> run(AppContext context) &&;

  // The backend that `run` starts: run_platform_host, or one of a test's.
  HostBuilder& backend(HostRun run);

 private:
  HostSettings settings_;
  HostRun backend_;
};

}  // namespace nuvik::platform
