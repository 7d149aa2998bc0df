#include "platform/files/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/files/text_decode.hpp"

namespace nuvik::platform::files {
namespace {

constexpr mode_t kFolderMode = 0700;
constexpr std::size_t kReadChunk = std::size_t{64} * 1024;

Error system_error(int error, const std::filesystem::path& path) {
  return make_error(std::generic_category().message(error) + ": " + path.string());
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { ::close(fd_); }

 private:
  int fd_;
};

// Creates one folder; true when it was made here, false when a folder was there already.
Result<bool> make_one(const std::filesystem::path& path) {
  if (::mkdir(path.c_str(), kFolderMode) == 0) {
    if (::chmod(path.c_str(), kFolderMode) != 0) {
      return system_error(errno, path);
    }
    return true;
  }
  const int error = errno;
  if (error != EEXIST) {
    return system_error(error, path);
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return system_error(ENOTDIR, path);
  }
  return false;
}

}  // namespace

Result<bool> path_exists(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    return true;
  }
  const int error = errno;
  if (error == ENOENT || error == ENOTDIR) {
    return false;
  }
  return system_error(error, path);
}

Result<void> make_directory(const std::filesystem::path& path, bool recursive) {
  if (!recursive) {
    auto made = make_one(path);
    if (!made) {
      return made.error();
    }
    if (!made.value()) {
      return system_error(EEXIST, path);
    }
    return {};
  }
  // Find the deepest folder that is there, then make the rest from the top down.
  std::vector<std::filesystem::path> missing;
  for (std::filesystem::path at = path; !at.empty(); at = at.parent_path()) {
    struct stat info {};
    if (::stat(at.c_str(), &info) == 0) {
      if (!S_ISDIR(info.st_mode)) {
        return system_error(ENOTDIR, at);
      }
      break;
    }
    if (errno != ENOENT) {
      return system_error(errno, at);
    }
    missing.push_back(at);
    if (at == at.parent_path()) {
      break;
    }
  }
  std::reverse(missing.begin(), missing.end());
  for (const auto& folder : missing) {
    if (auto made = make_one(folder); !made) {
      return made.error();
    }
  }
  return {};
}

Result<std::string> read_bytes(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return system_error(errno, path);
  }
  const Descriptor owner(fd);

  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    return system_error(errno, path);
  }
  if (S_ISDIR(info.st_mode)) {
    return system_error(EISDIR, path);
  }
  std::string bytes;
  if (S_ISREG(info.st_mode) && info.st_size > 0) {
    bytes.reserve(static_cast<std::size_t>(info.st_size));
  }
  std::array<char, kReadChunk> chunk{};
  for (;;) {
    const ssize_t got = ::read(fd, chunk.data(), chunk.size());
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return system_error(errno, path);
    }
    if (got == 0) {
      return bytes;
    }
    bytes.append(chunk.data(), static_cast<std::size_t>(got));
  }
}

Result<std::string> read_text(const std::filesystem::path& path) {
  auto bytes = read_bytes(path);
  if (!bytes) {
    return bytes.error();
  }
  return decode_utf8_text(bytes.value());
}

std::string join_segments(std::span<const std::string> segments) {
  std::string out;
  for (const std::string& segment : segments) {
    if (segment.empty()) {
      continue;
    }
    if (out.empty()) {
      out = segment;
      continue;
    }
    std::string_view rest = segment;
    while (!rest.empty() && rest.front() == '/') {
      rest.remove_prefix(1);
    }
    if (rest.empty()) {
      continue;
    }
    while (out.size() > 1 && out.back() == '/') {
      out.pop_back();
    }
    if (out.back() != '/') {
      out += '/';
    }
    out += rest;
  }
  return out;
}

}  // namespace nuvik::platform::files
