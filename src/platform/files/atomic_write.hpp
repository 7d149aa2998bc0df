// Replacing a file as a whole: the new bytes go to a temporary file beside it, which is synced
// and renamed over the target, so the target holds either its old or its new content.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace nuvik::platform::files {

// The system calls that write and publish the data; tests replace them to fail on demand.
struct WriteSteps {
  std::function<ssize_t(int fd, const char* data, std::size_t size)> write;
  std::function<int(int fd)> sync;
  std::function<int(int dir_fd, const char* from, const char* to)> rename;

  static WriteSteps system();
};

// An unfinished replacement of one file. Until `commit` succeeds the target is untouched; the
// temporary file (".<name>.tmp-<random>", mode 0600) is removed when the object goes away
// unfinished or when a step fails.
class AtomicFile {
 public:
  // The target's folder must exist.
  static Result<AtomicFile> create(const std::filesystem::path& target,
                                   WriteSteps steps = WriteSteps::system());

  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&& other) noexcept;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();

  Result<void> append(std::string_view bytes);
  // Syncs the data, renames it over the target and syncs the folder.
  Result<void> commit();

  [[nodiscard]] const std::filesystem::path& target() const { return target_; }

 private:
  AtomicFile() = default;
  Result<void> fail(int error, std::string_view what);
  void discard();

  std::filesystem::path target_;
  std::string name_;       // the target's name in its folder
  std::string temp_name_;  // the temporary file's name in the same folder
  WriteSteps steps_;
  int dir_fd_ = -1;
  int fd_ = -1;
  bool failed_ = false;
};

// Replaces `target` with `bytes` as a whole.
Result<void> write_atomically(const std::filesystem::path& target, std::string_view bytes,
                              WriteSteps steps = WriteSteps::system());

}  // namespace nuvik::platform::files
