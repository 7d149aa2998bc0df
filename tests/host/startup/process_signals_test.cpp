// The host's start-up under a file-size limit: a write past it must fail as a write, the way a
// full disk does, and leave the process running.
#include "shell/process_signals.hpp"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/files/atomic_write.hpp"

namespace nuvik::shell {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kOld = "{\"kept\": true}";

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Exit codes of the child: 0 the write failed as a write, 1 it succeeded, 2 no limit set.
int write_past_the_limit(const fs::path& target) {
  ignore_file_size_signal();
  const rlimit size{64, 64};
  if (::setrlimit(RLIMIT_FSIZE, &size) != 0) {
    return 2;
  }
  const auto written = platform::files::write_atomically(target, std::string(4096, 'x'));
  if (written.ok()) {
    return 1;
  }
  return written.error().message.find("File too large") != std::string::npos ? 0 : 3;
}

TEST(ProcessSignals, AWritePastTheFileSizeLimitFailsAndTheProcessLives) {
  std::string pattern = (fs::temp_directory_path() / "nuvik-fsize-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  const fs::path target = dir / "settings.json";
  std::ofstream(target, std::ios::binary) << kOld;

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::_exit(write_past_the_limit(target));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read_all(target), kOld);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace nuvik::shell
