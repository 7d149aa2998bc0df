// A group of host operations that pages may call, contributed to the host at start-up.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "embedded/table.hpp"
#include "platform/page_call.hpp"
#include "platform/task_runtime.hpp"

namespace nuvik::platform {

// What the host lends its facilities once it runs.
struct HostServices {
  std::filesystem::path app_data_dir;  // the user's data folder joined with the identifier
  TaskRuntime* tasks = nullptr;
  std::function<void(std::function<void()>)> post_to_main;  // runs the function on the main loop
  const embedded::Table* assets = nullptr;                  // the application's embedded files
};

class Facility {
 public:
  Facility() = default;
  Facility(const Facility&) = delete;
  Facility& operator=(const Facility&) = delete;
  Facility(Facility&&) = delete;
  Facility& operator=(Facility&&) = delete;
  virtual ~Facility() = default;

  [[nodiscard]] virtual std::string_view name() const = 0;
  [[nodiscard]] virtual std::vector<std::string_view> operations() const = 0;
  // Called once on the main thread before the first call.
  virtual void attach(const HostServices& services) = 0;
  // Called on the main thread for a call already granted; answers through `call.reply`.
  virtual void call(PageCall call) = 0;
};

}  // namespace nuvik::platform
