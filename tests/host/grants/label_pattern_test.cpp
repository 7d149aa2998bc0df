#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "config/grant_table.hpp"
#include "platform/grants.hpp"

namespace nuvik::platform {
namespace {

TEST(LabelPattern, MatchesTheWholeLabelWithStarAsAnyRun) {
  struct Case {
    const char* pattern;
    const char* label;
    bool matches;
  };
  const Case cases[] = {
      {"chat-*", "chat-7", true},
      {"chat-*", "chat-", true},
      {"chat-*", "chat-*", true},
      {"chat-*", "Chat-7", false},
      {"chat-*", "chat7", false},
      {"chat-*", "xchat-7", false},
      {"chat-*", "chat", false},
      {"chat-*", "", false},
      {"main", "main", true},
      {"main", "mainx", false},
      {"main", "main ", false},
      {"main", " main", false},
      {"main", "Main", false},
      {"main", "", false},
      {"", "", true},
      {"", "main", false},
      {"*", "", true},
      {"*", "anything at all", true},
      {"**", "x", true},
      {"*-chat", "group-chat", true},
      {"*-chat", "-chat", true},
      {"*-chat", "group-chatx", false},
      {"a*b*c", "abc", true},
      {"a*b*c", "aXbYc", true},
      {"a*b*c", "abcbc", true},
      {"a*b*c", "acb", false},
      {"a*b*c", "abcd", false},
      {"a*a*a", "aaaa", true},
      {"a*a*a", "aa", false},
      {"group-*-x", "group--x", true},
      {"group-*-x", "group-1-2-x", true},
      {"group-*-x", "group-1-2-y", false},
      // Only "*" is special.
      {"chat-?", "chat-7", false},
      {"chat-?", "chat-?", true},
      {"chat-[0-9]", "chat-5", false},
      {"chat-[0-9]", "chat-[0-9]", true},
      {"chat-\\*", "chat-\\x", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " / " + c.label);
    EXPECT_EQ(label_matches(c.pattern, c.label), c.matches);
  }
}

// The grant sets whose entries allow "event.emit" (which every set grants) for `label`, named
// by their patterns.
std::set<std::string> sets_matching(std::string_view label) {
  auto table = config::build_grant_table();
  EXPECT_TRUE(table.ok());
  std::set<std::string> names;
  auto entries = check_access(table.value(), "event.emit", Caller{label, label, true});
  if (!entries) {
    return names;
  }
  for (const auto* entry : entries.value()) {
    std::string name;
    for (const auto& pattern : entry->window_labels) {
      name += (name.empty() ? "" : "|") + pattern;
    }
    names.insert(name);
  }
  return names;
}

TEST(LabelPattern, EachLabelFallsIntoItsGrantSet) {
  struct Case {
    const char* label;
    std::set<std::string> sets;
  };
  const std::set<std::string> none;
  const std::set<std::string> main_set{"main"};
  const std::set<std::string> chat_set{"chat-*"};
  const std::set<std::string> group_set{"group-*|start-group-chat"};
  const Case cases[] = {
      {"main", main_set},
      {"chat-7", chat_set},
      {"chat-", chat_set},
      {"chat-abc-def", chat_set},
      {"group-abc", group_set},
      {"group-", group_set},
      {"start-group-chat", group_set},
      {"Chat-7", none},
      {"chat7", none},
      {"xchat-7", none},
      {"mainx", none},
      {"main ", none},
      {"Main", none},
      {"Group-abc", none},
      {"start-group-chat-2", none},
      {"start-group-cha", none},
      {"other", none},
      {"", none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(sets_matching(c.label), c.sets);
  }
}

}  // namespace
}  // namespace nuvik::platform
