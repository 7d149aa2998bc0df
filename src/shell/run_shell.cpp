#include "shell/run_shell.hpp"

#include <cstdio>
#include <memory>

#include "commands/command_table.hpp"
#include "platform/files/file_facility.hpp"
#include "platform/sound/sound_facility.hpp"
#include "shell/process_signals.hpp"

namespace nuvik::shell {
namespace {

int fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "thread 'main' failed: %s: %s\n", what, detail.c_str());
  std::fflush(stderr);
  return kStartupFailureExitCode;
}

}  // namespace

int run_shell(const ShellDependencies& dependencies) {
  auto builder = platform::HostBuilder::with_defaults();
  builder.backend(dependencies.host_backend ? dependencies.host_backend
                                            : platform::HostRun(platform::run_platform_host));
  builder.register_facility(std::make_unique<platform::files::FileFacility>());
  builder.register_facility(std::make_unique<platform::sound::SoundFacility>(
      platform::sound::make_platform_player(platform::sound::sink_from_environment())));
  builder.setup([] { return Result<void>{}; });
  builder.command_handler(commands::app_command_handler);

  auto built = build_context_on_thread(dependencies.build_context, kContextStackSize,
                                       dependencies.create_thread);
  if (auto* error = std::get_if<ContextError>(&built)) {
    if (error->kind == ContextFailure::thread_not_created) {
      return fail("unable to create thread with 8MiB stack", error->message);
    }
    std::fprintf(stderr, "creating the application context failed\n");
    std::fflush(stderr);
    return kStartupFailureExitCode;
  }

  auto failure = std::move(builder).run(std::get<platform::AppContext>(std::move(built)));
  if (failure) {
    return fail(failure->kind == platform::HostFailure::run ? "running the application failed"
                                                            : "setting up the application failed",
                failure->message);
  }
  return 0;
}

int app_main() {
  ignore_file_size_signal();
  return run_shell();
}

}  // namespace nuvik::shell
