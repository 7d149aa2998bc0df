#include "platform/files/atomic_write.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <random>
#include <system_error>
#include <utility>

namespace nuvik::platform::files {
namespace {

constexpr int kNameAttempts = 16;
constexpr std::size_t kMaxNameInTemp = 200;  // keeps the temporary name under NAME_MAX

std::string system_message(int error) {
  return std::generic_category().message(error);
}

std::string random_suffix() {
  thread_local std::mt19937_64 generator{[] {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32U) | device();
  }()};
  static constexpr std::string_view kDigits = "0123456789abcdef";
  std::uint64_t value = generator();
  std::string out(12, '0');
  for (char& c : out) {
    c = kDigits[value & 0xFU];
    value >>= 4U;
  }
  return out;
}

int close_retrying(int fd) {
  // On Linux the descriptor is gone even when close reports EINTR; never close it twice.
  return ::close(fd) == 0 || errno == EINTR ? 0 : -1;
}

}  // namespace

WriteSteps WriteSteps::system() {
  WriteSteps steps;
  steps.write = [](int fd, const char* data, std::size_t size) { return ::write(fd, data, size); };
  steps.sync = [](int fd) { return ::fsync(fd); };
  steps.rename = [](int dir_fd, const char* from, const char* to) {
    return ::renameat(dir_fd, from, dir_fd, to);
  };
  return steps;
}

Result<AtomicFile> AtomicFile::create(const std::filesystem::path& target, WriteSteps steps) {
  const std::string shown = target.string();
  const std::string name = target.filename().string();
  if (name.empty() || name == "." || name == "..") {
    return make_error("Is a directory: " + shown);
  }
  AtomicFile file;
  file.target_ = target;
  file.name_ = name;
  file.steps_ = std::move(steps);
  const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
  file.dir_fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (file.dir_fd_ < 0) {
    return make_error(system_message(errno) + ": " + folder);
  }
  struct stat info {};
  if (::fstatat(file.dir_fd_, name.c_str(), &info, 0) == 0 && S_ISDIR(info.st_mode)) {
    return make_error("Is a directory: " + shown);
  }
  const std::string stem = "." + name.substr(0, kMaxNameInTemp) + ".tmp-";
  for (int attempt = 0; attempt < kNameAttempts && file.fd_ < 0; ++attempt) {
    std::string temp = stem + random_suffix();
    const int fd =
        ::openat(file.dir_fd_, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      file.fd_ = fd;
      file.temp_name_ = std::move(temp);
    } else if (errno != EEXIST) {
      return make_error(system_message(errno) + ": " + shown);
    }
  }
  if (file.fd_ < 0) {
    return make_error("no free temporary name beside " + shown);
  }
  if (::fchmod(file.fd_, 0600) != 0) {  // whatever the umask left
    const int error = errno;
    file.discard();
    return make_error(system_message(error) + ": " + shown);
  }
  return file;
}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : target_(std::move(other.target_)),
      name_(std::move(other.name_)),
      temp_name_(std::move(other.temp_name_)),
      steps_(std::move(other.steps_)),
      dir_fd_(std::exchange(other.dir_fd_, -1)),
      fd_(std::exchange(other.fd_, -1)),
      failed_(other.failed_) {
  other.temp_name_.clear();
}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
  if (this != &other) {
    discard();
    if (dir_fd_ >= 0) {
      close_retrying(dir_fd_);
    }
    target_ = std::move(other.target_);
    name_ = std::move(other.name_);
    temp_name_ = std::exchange(other.temp_name_, {});
    steps_ = std::move(other.steps_);
    dir_fd_ = std::exchange(other.dir_fd_, -1);
    fd_ = std::exchange(other.fd_, -1);
    failed_ = other.failed_;
  }
  return *this;
}

AtomicFile::~AtomicFile() {
  discard();
  if (dir_fd_ >= 0) {
    close_retrying(dir_fd_);
  }
}

void AtomicFile::discard() {
  if (fd_ >= 0) {
    close_retrying(fd_);
    fd_ = -1;
  }
  if (!temp_name_.empty() && dir_fd_ >= 0) {
    ::unlinkat(dir_fd_, temp_name_.c_str(), 0);
  }
  temp_name_.clear();
}

Result<void> AtomicFile::fail(int error, std::string_view what) {
  failed_ = true;
  discard();
  std::string message = system_message(error) + ": " + target_.string();
  if (!what.empty()) {
    message += " (";
    message += what;
    message += ")";
  }
  return make_error(std::move(message));
}

Result<void> AtomicFile::append(std::string_view bytes) {
  if (failed_ || fd_ < 0) {
    return make_error("the write to " + target_.string() + " is no longer open");
  }
  while (!bytes.empty()) {
    const ssize_t written = steps_.write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return fail(errno, "while writing");
    }
    if (written == 0) {
      return fail(EIO, "while writing");
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

Result<void> AtomicFile::commit() {
  if (failed_ || fd_ < 0) {
    return make_error("the write to " + target_.string() + " is no longer open");
  }
  if (steps_.sync(fd_) != 0) {
    return fail(errno, "while syncing");
  }
  const int fd = std::exchange(fd_, -1);
  if (close_retrying(fd) != 0) {
    return fail(errno, "while closing");
  }
  if (steps_.rename(dir_fd_, temp_name_.c_str(), name_.c_str()) != 0) {
    return fail(errno, "while renaming");
  }
  temp_name_.clear();  // it is the target now
  // Some file systems cannot sync a folder; the rename stands either way.
  if (::fsync(dir_fd_) != 0 && errno != EINVAL && errno != ENOTSUP) {
    const int error = errno;
    failed_ = true;
    return make_error(system_message(error) + ": " + target_.string() +
                      " (written, but its folder could not be synced)");
  }
  return {};
}

Result<void> write_atomically(const std::filesystem::path& target, std::string_view bytes,
                              WriteSteps steps) {
  auto file = AtomicFile::create(target, std::move(steps));
  if (!file) {
    return file.error();
  }
  if (auto appended = file.value().append(bytes); !appended) {
    return appended.error();
  }
  return file.value().commit();
}

}  // namespace nuvik::platform::files
