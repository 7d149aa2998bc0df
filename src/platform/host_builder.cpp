#include <utility>

#include "platform/host.hpp"

namespace nuvik::platform {

HostBuilder HostBuilder::with_defaults() {
  HostBuilder builder;
  builder.settings_.setup = [] { return Result<void>{}; };
  builder.settings_.commands = [](PageCall&) { return false; };
  return builder;
}

HostBuilder& HostBuilder::register_facility(std::unique_ptr<Facility> facility) {
  settings_.facilities.push_back(std::move(facility));
  return *this;
}

HostBuilder& HostBuilder::setup(SetupHook hook) {
  settings_.setup = std::move(hook);
  return *this;
}

HostBuilder& HostBuilder::command_handler(CommandHandler handler) {
  settings_.commands = std::move(handler);
  return *this;
}

HostBuilder& HostBuilder::backend(HostRun run) {
  backend_ = std::move(run);
  return *this;
}

std::optional<HostError> HostBuilder::run(AppContext context) && {
  if (!backend_) {
    return HostError{HostFailure::run, "no host backend was given"};
  }
  return backend_(std::move(settings_), std::move(context));
}

}  // namespace nuvik::platform
