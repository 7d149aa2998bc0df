// Atomic replacement: a write that fails at any point leaves the old file whole and no
// temporary file behind; one that succeeds replaces the whole content with a 0600 file.
#include "platform/files/atomic_write.hpp"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace nuvik::files_test {
namespace {

namespace fs = std::filesystem;
using platform::files::AtomicFile;
using platform::files::write_atomically;
using platform::files::WriteSteps;

constexpr std::string_view kOld = "the old content, which must survive whole";
constexpr std::string_view kNew = "the new content";

// Steps that write at most `budget` bytes in all, then fail with `error`.
WriteSteps failing_after(std::size_t budget, int error) {
  WriteSteps steps = WriteSteps::system();
  auto left = std::make_shared<std::size_t>(budget);
  auto real_write = steps.write;
  steps.write = [left, error, real_write](int fd, const char* data, std::size_t size) -> ssize_t {
    if (*left == 0) {
      errno = error;
      return -1;
    }
    const std::size_t now = std::min(size, *left);
    const ssize_t written = real_write(fd, data, now);
    *left -= static_cast<std::size_t>(written);
    return written;
  };
  return steps;
}

struct FailureCase {
  std::string what;
  std::function<WriteSteps()> steps;
};

std::vector<FailureCase> failure_cases() {
  return {
      {"no byte written", [] { return failing_after(0, ENOSPC); }},
      {"some bytes written", [] { return failing_after(4, EIO); }},
      {"a write that makes no progress",
       [] {
         WriteSteps steps = WriteSteps::system();
         steps.write = [](int, const char*, std::size_t) -> ssize_t { return 0; };
         return steps;
       }},
      {"every byte written, the sync fails",
       [] {
         WriteSteps steps = WriteSteps::system();
         steps.sync = [](int) {
           errno = EIO;
           return -1;
         };
         return steps;
       }},
      {"every byte written and synced, the rename fails",
       [] {
         WriteSteps steps = WriteSteps::system();
         steps.rename = [](int, const char*, const char*) {
           errno = EXDEV;
           return -1;
         };
         return steps;
       }},
  };
}

TEST(AtomicWrite, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  for (const FailureCase& c : failure_cases()) {
    TempDir tmp;
    const fs::path target = tmp.path() / "settings.json";
    write_file(target, kOld);

    auto result = write_atomically(target, std::string(kNew).append(kNew).append(kNew), c.steps());
    EXPECT_FALSE(result.ok()) << c.what;
    EXPECT_EQ(read_file(target), kOld) << c.what;
    EXPECT_EQ(names_in(tmp.path()), std::set<std::string>{"settings.json"}) << c.what;
  }
}

TEST(AtomicWrite, AFailedFirstWriteCreatesNothing) {
  for (const FailureCase& c : failure_cases()) {
    TempDir tmp;
    auto result = write_atomically(tmp.path() / "new.json", kNew, c.steps());
    EXPECT_FALSE(result.ok()) << c.what;
    EXPECT_TRUE(names_in(tmp.path()).empty()) << c.what;
  }
}

TEST(AtomicWrite, AFailedStepNamesTheFileAndTheSystemError) {
  TempDir tmp;
  const fs::path target = tmp.path() / "a.json";
  auto result = write_atomically(target, kNew, failing_after(0, ENOSPC));
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error().message.find("No space left on device"), std::string::npos);
  EXPECT_NE(result.error().message.find(target.string()), std::string::npos);
}

// The real system call fails: a child process may write only `limit` bytes to any file.
TEST(AtomicWrite, TheFileSizeLimitStopsTheWriteAndTheOldFileSurvives) {
  for (const rlim_t limit : {rlim_t{0}, rlim_t{5}, rlim_t{40}}) {
    TempDir tmp;
    const fs::path target = tmp.path() / "history.json";
    write_file(target, kOld);
    const std::string bigger(4096, 'x');

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit size{limit, limit};
      if (::setrlimit(RLIMIT_FSIZE, &size) != 0) {
        ::_exit(2);
      }
      ::_exit(write_atomically(target, bigger).ok() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << limit;
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the write should have failed at " << limit;
    EXPECT_EQ(read_file(target), kOld) << limit;
    EXPECT_EQ(names_in(tmp.path()), std::set<std::string>{"history.json"}) << limit;
  }
}

TEST(AtomicWrite, ASuccessfulWriteReplacesTheWholeContentAsA0600File) {
  const ScopedUmask umask(0277);  // would leave 0400 without the explicit mode
  const std::vector<std::pair<std::string_view, std::string_view>> cases = {
      {kOld, kNew},
      {kNew, kOld},
      {kOld, ""},
      {"", std::string_view("with\0nul", 8)},
  };
  for (const auto& [before, after] : cases) {
    TempDir tmp;
    const fs::path target = tmp.path() / "settings.json";
    write_file(target, before);
    fs::permissions(target, fs::perms(0644));

    auto result = write_atomically(target, after);
    ASSERT_TRUE(result.ok()) << result.error().message;
    EXPECT_EQ(read_file(target), after);
    EXPECT_EQ(mode_of(target), 0600U);
    EXPECT_EQ(names_in(tmp.path()), std::set<std::string>{"settings.json"});
  }
}

TEST(AtomicWrite, ANewFileIsCreatedWith0600) {
  const ScopedUmask umask(0);
  TempDir tmp;
  const fs::path target = tmp.path() / "new.bin";
  ASSERT_TRUE(write_atomically(target, kNew).ok());
  EXPECT_EQ(read_file(target), kNew);
  EXPECT_EQ(mode_of(target), 0600U);
}

TEST(AtomicWrite, TheFolderMustExistAndTheTargetMustNotBeAFolder) {
  TempDir tmp;
  fs::create_directory(tmp.path() / "folder");
  const std::vector<fs::path> targets = {tmp.path() / "missing" / "a.json", tmp.path() / "folder"};
  for (const fs::path& target : targets) {
    EXPECT_FALSE(write_atomically(target, kNew).ok()) << target;
  }
  EXPECT_EQ(names_in(tmp.path()), std::set<std::string>{"folder"});
  EXPECT_TRUE(names_in(tmp.path() / "folder").empty());
}

TEST(AtomicWrite, ALongNameStillGetsATemporaryFile) {
  TempDir tmp;
  const fs::path target = tmp.path() / std::string(250, 'n');
  ASSERT_TRUE(write_atomically(target, kNew).ok());
  EXPECT_EQ(read_file(target), kNew);
  EXPECT_EQ(names_in(tmp.path()).size(), 1U);
}

TEST(AtomicFile, TheTargetChangesOnlyAtCommit) {
  TempDir tmp;
  const fs::path target = tmp.path() / "a.bin";
  write_file(target, kOld);
  auto file = AtomicFile::create(target);
  ASSERT_TRUE(file.ok()) << file.error().message;
  ASSERT_TRUE(file.value().append("one ").ok());
  ASSERT_TRUE(file.value().append("two").ok());
  EXPECT_EQ(read_file(target), kOld);
  auto names = names_in(tmp.path());
  ASSERT_EQ(names.size(), 2U);
  names.erase("a.bin");
  const std::string temp = *names.begin();
  EXPECT_TRUE(temp.starts_with(".a.bin.tmp-")) << temp;
  EXPECT_EQ(read_file(tmp.path() / temp), "one two");
  EXPECT_EQ(mode_of(tmp.path() / temp), 0600U);
  ASSERT_TRUE(file.value().commit().ok());
  EXPECT_EQ(read_file(target), "one two");
  EXPECT_EQ(names_in(tmp.path()), std::set<std::string>{"a.bin"});
  EXPECT_FALSE(file.value().append("more").ok());
}

TEST(AtomicFile, AnUnfinishedWriteIsRemovedWhenItGoesAway) {
  TempDir tmp;
  const fs::path target = tmp.path() / "a.bin";
  write_file(target, kOld);
  {
    auto file = AtomicFile::create(target);
    ASSERT_TRUE(file.ok());
    ASSERT_TRUE(file.value().append(kNew).ok());
    AtomicFile moved = std::move(file.value());
    EXPECT_EQ(names_in(tmp.path()).size(), 2U);
  }
  EXPECT_EQ(read_file(target), kOld);
  EXPECT_EQ(names_in(tmp.path()), std::set<std::string>{"a.bin"});
}

TEST(AtomicFile, AfterAFailedStepNothingMoreIsWritten) {
  TempDir tmp;
  const fs::path target = tmp.path() / "a.bin";
  write_file(target, kOld);
  auto file = AtomicFile::create(target, failing_after(3, EIO));
  ASSERT_TRUE(file.ok());
  EXPECT_FALSE(file.value().append(kNew).ok());
  EXPECT_FALSE(file.value().append("x").ok());
  EXPECT_FALSE(file.value().commit().ok());
  EXPECT_EQ(read_file(target), kOld);
  EXPECT_EQ(names_in(tmp.path()), std::set<std::string>{"a.bin"});
}

}  // namespace
}  // namespace nuvik::files_test
