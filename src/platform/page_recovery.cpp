#include "platform/page_recovery.hpp"

#include <algorithm>

namespace nuvik::platform {

std::vector<RecoveryStep> plan_recovery(const std::vector<std::string>& ended_labels,
                                        std::string_view main_label) {
  const bool main_ended =
      std::find(ended_labels.begin(), ended_labels.end(), main_label) != ended_labels.end();
  std::vector<RecoveryStep> steps;
  steps.reserve(ended_labels.size());
  for (const std::string& label : ended_labels) {
    const bool reload = !main_ended || label == main_label;
    steps.push_back({label, reload ? PageRecovery::reload : PageRecovery::close});
  }
  // Windows close before the main window loads again, so that nothing it opens meets them.
  std::stable_partition(steps.begin(), steps.end(), [](const RecoveryStep& step) {
    return step.action == PageRecovery::close;
  });
  return steps;
}

std::chrono::milliseconds RecoveryPacer::next_wait(Clock::time_point now) {
  std::chrono::milliseconds wait{0};
  if (last_ && now - *last_ < kCalmAfter) {
    wait = std::min(kLongestWait, std::max(kFirstWait, last_wait_ * 2));
  }
  last_ = now + wait;
  last_wait_ = wait;
  return wait;
}

std::string_view describe(ProcessEnd end) {
  switch (end) {
    case ProcessEnd::crashed:
      return "crashed";
    case ProcessEnd::memory_limit:
      return "went over its memory limit";
    case ProcessEnd::ended_by_host:
      return "was ended by the host";
  }
  return "ended";
}

std::string recovery_report(ProcessEnd end, const std::vector<RecoveryStep>& steps) {
  std::string reloaded;
  std::string closed;
  for (const auto& step : steps) {
    std::string& list = step.action == PageRecovery::reload ? reloaded : closed;
    list += (list.empty() ? "" : ", ") + step.label;
  }
  return "the pages' process " + std::string(describe(end)) +
         "; loading again: " + (reloaded.empty() ? "none" : reloaded) +
         "; closing: " + (closed.empty() ? "none" : closed);
}

}  // namespace nuvik::platform
