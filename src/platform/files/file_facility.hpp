// File operations for pages, confined to the application's data folder.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/facility.hpp"

namespace nuvik::platform::files {

// Existence tests, folder creation and the path operations answer on the main thread; reads and
// writes run on the task runtime and answer through the main loop. Streamed writes ("fs.open",
// then "fs.write" until done) left unfinished are removed when the facility goes away.
class FileFacility final : public Facility {
 public:
  FileFacility();
  FileFacility(const FileFacility&) = delete;
  FileFacility& operator=(const FileFacility&) = delete;
  FileFacility(FileFacility&&) = delete;
  FileFacility& operator=(FileFacility&&) = delete;
  ~FileFacility() override;

  [[nodiscard]] std::string_view name() const override { return "fs"; }
  [[nodiscard]] std::vector<std::string_view> operations() const override;
  void attach(const HostServices& services) override;
  void call(PageCall call) override;

  struct State;  // shared with the tasks and answers still on their way

 private:
  HostServices services_;
  std::shared_ptr<State> state_;
};

}  // namespace nuvik::platform::files
