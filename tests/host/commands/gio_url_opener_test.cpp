// The GIO opener against a fake default browser, each run in its own process with its own XDG
// folders.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef NUVIK_GIO_OPEN_PROBE
#error "NUVIK_GIO_OPEN_PROBE must name the probe program"
#endif

namespace nuvik::platform::gtk {
namespace {

namespace fs = std::filesystem;

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "nuvik-gio-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) {
      path_ = pattern;
    }
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    if (!path_.empty()) {
      std::error_code ignored;
      fs::remove_all(path_, ignored);
    }
  }
  [[nodiscard]] const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

struct ProbeOutcome {
  int exit_code = -1;
  std::string output;
};

// Runs the probe with `url` in `folder` and an environment of only the given variables.
ProbeOutcome run_probe(const std::string& url, const fs::path& folder,
                       const std::vector<std::string>& environment) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) {
    ADD_FAILURE() << "pipe failed";
    return {};
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());

  std::string program = NUVIK_GIO_OPEN_PROBE;
  std::string argument = url;
  std::vector<char*> argv = {program.data(), argument.data(), nullptr};
  std::vector<std::string> env_copy = environment;
  std::vector<char*> envp;
  envp.reserve(env_copy.size() + 1);
  for (auto& entry : env_copy) {
    envp.push_back(entry.data());
  }
  envp.push_back(nullptr);

  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_ends[1]);
  ProbeOutcome outcome;
  if (spawned != 0) {
    close(pipe_ends[0]);
    ADD_FAILURE() << "could not start " << program;
    return outcome;
  }
  char buffer[512];
  for (ssize_t got = 0; (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
    outcome.output.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipe_ends[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    outcome.exit_code = WEXITSTATUS(status);
  }
  return outcome;
}

class GioUrlOpenerTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(root_.path().empty()); }

  // Private XDG folders, system ones included, so no handler installed on the machine counts;
  // and a session bus address that leads nowhere, so GLib starts no bus of its own.
  [[nodiscard]] std::vector<std::string> environment() const {
    const auto& root = root_.path();
    for (const char* folder : {"home", "data", "config", "cache", "system-data", "system-config"}) {
      fs::create_directories(root / folder);
    }
    return {"HOME=" + (root / "home").string(),
            "XDG_DATA_HOME=" + (root / "data").string(),
            "XDG_CONFIG_HOME=" + (root / "config").string(),
            "XDG_CACHE_HOME=" + (root / "cache").string(),
            "XDG_DATA_DIRS=" + (root / "system-data").string(),
            "XDG_CONFIG_DIRS=" + (root / "system-config").string(),
            "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (root / "no-bus").string(),
            "PATH=/usr/bin:/bin"};
  }

  // A default browser for http and https that writes each argument, NUL-terminated, to
  // `arguments_file()` once it has them all.
  void install_fake_browser() const {
    const auto& root = root_.path();
    const auto script = root / "fakebrowser.sh";
    write_file(script,
               "#!/bin/sh\n"
               "out='" +
                   arguments_file().string() +
                   "'\n"
                   "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$out.part\"\n"
                   "mv \"$out.part\" \"$out\"\n");
    fs::permissions(script, fs::perms::owner_all);
    write_file(root / "data/applications/fakebrowser.desktop",
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=Fake browser\n"
               "Exec=" +
                   script.string() +
                   " %u\n"
                   "MimeType=x-scheme-handler/http;x-scheme-handler/https;\n");
    write_file(root / "config/mimeapps.list",
               "[Default Applications]\n"
               "x-scheme-handler/https=fakebrowser.desktop\n"
               "x-scheme-handler/http=fakebrowser.desktop\n");
  }

  [[nodiscard]] fs::path arguments_file() const { return root_.path() / "arguments"; }

  // The arguments the fake browser was started with; waits for them (not a timing check: a
  // generous limit only keeps a broken run from hanging).
  [[nodiscard]] std::vector<std::string> browser_arguments() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(arguments_file()) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ifstream file(arguments_file(), std::ios::binary);
    std::vector<std::string> arguments;
    for (std::string argument; std::getline(file, argument, '\0');) {
      arguments.push_back(argument);
    }
    return arguments;
  }

  TempFolder root_;
};

TEST_F(GioUrlOpenerTest, TheDefaultBrowserGetsTheLinkAsOneArgument) {
  install_fake_browser();
  const std::string url = "https://example.com/a?x=1&y=2'\"%^";
  const auto outcome = run_probe(url, root_.path(), environment());
  EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
  EXPECT_EQ(browser_arguments(), std::vector<std::string>{url});
}

TEST_F(GioUrlOpenerTest, ShellCharactersStartNothingElse) {
  install_fake_browser();
  const std::string url = "http://example.com/?semi=;$(touch pwned)`touch pwned`|pipe&star=*";
  const auto outcome = run_probe(url, root_.path(), environment());
  EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
  EXPECT_EQ(browser_arguments(), std::vector<std::string>{url});
  EXPECT_FALSE(fs::exists(root_.path() / "pwned"));  // the probe's working folder
}

TEST_F(GioUrlOpenerTest, WithoutAHandlerTheSystemsTextComesBack) {
  const auto outcome = run_probe("https://example.com/", root_.path(), environment());
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.output, "Operation not supported");
}

}  // namespace
}  // namespace nuvik::platform::gtk
