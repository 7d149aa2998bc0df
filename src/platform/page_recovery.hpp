// What the host does when the process behind its pages ends (a crash, a kill, a memory limit):
// which windows come back, and how soon.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nuvik::platform {

enum class PageRecovery {
  reload,  // the page loads again where it was
  close,   // the window goes away
};

struct RecoveryStep {
  std::string label;
  PageRecovery action;
};

// The main window reloads: it signs in again by itself. The other windows live on what the main
// window tells them as they start, and it is not back yet, so they close; what they showed is
// kept on disk and comes back when they are opened again. Without a main window, every window
// reloads.
std::vector<RecoveryStep> plan_recovery(const std::vector<std::string>& ended_labels,
                                        std::string_view main_label);

// Spaces recoveries that follow each other closely, so that pages that end the process as soon
// as they load do not keep the machine busy: the first comes at once, each one within
// `kCalmAfter` of the last waits twice as long as that one did, up to `kLongestWait`.
class RecoveryPacer {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kFirstWait{1'000};
  static constexpr std::chrono::milliseconds kLongestWait{30'000};
  static constexpr std::chrono::milliseconds kCalmAfter{60'000};

  // The wait before a recovery that is due at `now`.
  std::chrono::milliseconds next_wait(Clock::time_point now);

 private:
  std::optional<Clock::time_point> last_;
  std::chrono::milliseconds last_wait_{0};
};

// The reason for the log line, in words.
enum class ProcessEnd { crashed, memory_limit, ended_by_host };
std::string_view describe(ProcessEnd end);

// The log line of a recovery, without the program's name: why the process ended, and which
// windows load again and which close ("none" for an empty list).
std::string recovery_report(ProcessEnd end, const std::vector<RecoveryStep>& steps);

}  // namespace nuvik::platform
