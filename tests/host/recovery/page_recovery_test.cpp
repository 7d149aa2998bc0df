#include "platform/page_recovery.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace nuvik::platform {
namespace {

using namespace std::chrono_literals;

std::string steps_text(const std::vector<RecoveryStep>& steps) {
  std::string text;
  for (const auto& step : steps) {
    text += (text.empty() ? "" : " ") +
            std::string(step.action == PageRecovery::reload ? "+" : "-") + step.label;
  }
  return text;
}

TEST(PlanRecovery, TheMainWindowReloadsAfterTheOthersHaveClosed) {
  struct Case {
    std::vector<std::string> ended;
    std::string plan;
  };
  const std::vector<Case> cases = {
      {{"main"}, "+main"},
      {{"chat-2", "group-x", "main", "start-group-chat"},
       "-chat-2 -group-x -start-group-chat +main"},
      // Without the main window every window comes back by itself.
      {{"chat-2", "group-x"}, "+chat-2 +group-x"},
      {{}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(steps_text(plan_recovery(c.ended, "main")), c.plan);
  }
}

TEST(RecoveryReport, NamesTheReasonAndBothLists) {
  struct Case {
    ProcessEnd end;
    std::vector<std::string> ended;
    std::string report;
  };
  const std::vector<Case> cases = {
      {ProcessEnd::crashed,
       {"main"},
       "the pages' process crashed; loading again: main; closing: none"},
      {ProcessEnd::memory_limit,
       {"chat-2", "group-x", "main"},
       "the pages' process went over its memory limit; loading again: main; closing: chat-2, "
       "group-x"},
      {ProcessEnd::ended_by_host,
       {"chat-2", "chat-3"},
       "the pages' process was ended by the host; loading again: chat-2, chat-3; closing: none"},
      {ProcessEnd::crashed, {}, "the pages' process crashed; loading again: none; closing: none"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(recovery_report(c.end, plan_recovery(c.ended, "main")), c.report);
  }
}

TEST(RecoveryPacer, WaitsLongerForEachEndThatFollowsClosely) {
  RecoveryPacer pacer;
  auto now = RecoveryPacer::Clock::time_point{} + 1h;
  std::vector<std::chrono::milliseconds> waits;
  for (int i = 0; i < 8; ++i) {
    waits.push_back(pacer.next_wait(now));
    now += waits.back() + 2s;  // the pages end again two seconds after they came back
  }
  EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{0ms, 1s, 2s, 4s, 8s, 16s, 30s, 30s}));
  // After a calm minute the next recovery comes at once again.
  now += RecoveryPacer::kCalmAfter;
  EXPECT_EQ(pacer.next_wait(now), 0ms);
}

}  // namespace
}  // namespace nuvik::platform
