#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/grant_table.hpp"
#include "platform/grants.hpp"
#include "platform/operation_names.hpp"

namespace nuvik::config {
namespace {

using platform::Caller;
using platform::check_access;
using platform::GrantTable;
using platform::is_builtin_operation;

// What each kind of window may call, as the pages need it.
constexpr std::string_view kEvents[] = {"event.emit", "event.emit_to", "event.listen",
                                        "event.unlisten"};
constexpr std::string_view kWindowQueries[] = {"window.title",
                                               "window.theme",
                                               "window.scale_factor",
                                               "window.inner_position",
                                               "window.outer_position",
                                               "window.inner_size",
                                               "window.outer_size",
                                               "window.is_fullscreen",
                                               "window.is_minimized",
                                               "window.is_maximized",
                                               "window.is_focused",
                                               "window.is_decorated",
                                               "window.is_resizable",
                                               "window.is_maximizable",
                                               "window.is_minimizable",
                                               "window.is_closable",
                                               "window.is_visible",
                                               "window.is_enabled",
                                               "window.is_always_on_top",
                                               "window.current_monitor",
                                               "window.primary_monitor",
                                               "window.available_monitors",
                                               "window.monitor_from_point",
                                               "window.cursor_position",
                                               "window.list",
                                               "window.toggle_maximize"};
constexpr std::string_view kMainOnly[] = {"window.show",
                                          "window.set_focus",
                                          "window.request_user_attention",
                                          "window.destroy",
                                          "window.create",
                                          "webview.list",
                                          "path.app_data_dir",
                                          "path.join",
                                          "fs.exists",
                                          "fs.mkdir",
                                          "fs.read_text_file",
                                          "fs.read_file",
                                          "fs.write_text_file",
                                          "fs.write_file",
                                          "fs.open",
                                          "fs.write"};
constexpr std::string_view kFileOperations[] = {
    "fs.exists",          "fs.mkdir",      "fs.read_text_file", "fs.read_file",
    "fs.write_text_file", "fs.write_file", "fs.open",           "fs.write"};
constexpr std::string_view kGroupOnly[] = {"window.close"};
// Every window but the start-group-chat window plays sounds.
constexpr std::string_view kSounds[] = {"sound.play"};

std::vector<std::string> all_operations() {
  std::vector<std::string> all;
  for (const std::span<const std::string_view> list :
       {std::span<const std::string_view>(kEvents),
        std::span<const std::string_view>(kWindowQueries),
        std::span<const std::string_view>(kMainOnly), std::span<const std::string_view>(kGroupOnly),
        std::span<const std::string_view>(kSounds)}) {
    all.insert(all.end(), list.begin(), list.end());
  }
  return all;
}

bool contains(std::span<const std::string_view> list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

class GrantTableTest : public testing::Test {
 protected:
  void SetUp() override {
    auto built = build_grant_table();
    ASSERT_TRUE(built.ok()) << built.error().message;
    table_ = std::move(built).value();
  }

  bool allowed(std::string_view operation, std::string_view label, bool own_pages = true) {
    return check_access(table_, operation, Caller{label, label, own_pages}).ok();
  }

  GrantTable table_;
};

TEST_F(GrantTableTest, HoldsExactlyTheFortyEightOperationsInNameOrder) {
  std::vector<std::string> names;
  for (const auto& [name, entries] : table_.operations) {
    names.push_back(name);
    EXPECT_FALSE(entries.empty()) << name;
  }
  EXPECT_EQ(names.size(), 48U);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  auto expected = all_operations();
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
}

// The grants name the host's operations through its one table of names: nothing missing, nothing
// the host would not know.
TEST_F(GrantTableTest, GrantsEveryOperationOfTheHostAndNoOther) {
  std::vector<std::string> granted;
  for (const auto& row : table_.operations) {
    granted.push_back(row.first);
  }
  std::vector<std::string> known(platform::ops::kAllOperations.begin(),
                                 platform::ops::kAllOperations.end());
  std::sort(known.begin(), known.end());
  EXPECT_EQ(granted, known);
}

TEST_F(GrantTableTest, EveryOperationForEveryKindOfWindow) {
  struct Window {
    const char* label;
    bool main;
    bool chat;
    bool group;
    bool sounds;
  };
  const Window windows[] = {
      {"main", true, false, false, true},    {"chat-7", false, true, false, true},
      {"group-x", false, false, true, true}, {"start-group-chat", false, false, true, false},
      {"other", false, false, false, false},
  };
  for (const auto& window : windows) {
    for (const auto& operation : all_operations()) {
      const bool shared = contains(kEvents, operation) || contains(kWindowQueries, operation);
      const bool expected = (shared && (window.main || window.chat || window.group)) ||
                            (window.main && contains(kMainOnly, operation)) ||
                            (window.group && contains(kGroupOnly, operation)) ||
                            (window.sounds && contains(kSounds, operation));
      EXPECT_EQ(allowed(operation, window.label), expected)
          << operation << " from " << window.label;
    }
  }
}

TEST_F(GrantTableTest, SpotChecks) {
  struct Case {
    const char* label;
    const char* operation;
    bool allowed;
  };
  const Case cases[] = {
      {"chat-7", "event.emit", true},
      {"chat-7", "event.listen", true},
      {"chat-7", "window.is_focused", true},
      {"chat-7", "window.show", false},
      {"chat-7", "window.set_focus", false},
      {"chat-7", "window.close", false},
      {"chat-7", "fs.read_text_file", false},
      {"group-x", "event.emit", true},
      {"group-x", "window.close", true},
      {"group-x", "window.show", false},
      {"group-x", "fs.read_text_file", false},
      {"start-group-chat", "window.close", true},
      {"start-group-chat", "window.set_focus", false},
      {"main", "window.destroy", true},
      {"main", "window.create", true},
      {"main", "fs.write_file", true},
      {"main", "window.close", false},
      {"main", "window.set_size", false},
      {"main", "window.hide", false},
      {"main", "window.minimize", false},
      {"main", "window.maximize", false},
      {"main", "window.set_position", false},
      {"main", "window.set_title", false},
      {"main", "webview.close", false},
      {"main", "menu.new", false},
      {"main", "tray.new", false},
      {"main", "path.resolve", false},
      {"main", "fs.remove", false},
      {"group-x", "window.set_size", false},
      {"chat-7", "window.set_size", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(allowed(c.operation, c.label), c.allowed) << c.operation << " from " << c.label;
  }
}

TEST_F(GrantTableTest, PagesNotOfTheApplicationGetNothing) {
  for (const auto& operation : all_operations()) {
    for (const char* label : {"main", "chat-7", "group-x", "start-group-chat"}) {
      EXPECT_FALSE(allowed(operation, label, false)) << operation << " from " << label;
    }
  }
}

TEST_F(GrantTableTest, OnlyTheWindowLabelCounts) {
  // No entry names web-view labels, so a web view labelled "main" in another window gets nothing.
  EXPECT_FALSE(check_access(table_, "window.show", Caller{"chat-7", "main", true}).ok());
  EXPECT_TRUE(check_access(table_, "window.show", Caller{"main", "chat-7", true}).ok());
}

TEST_F(GrantTableTest, ARefusalNamesTheOperationAndTheWindow) {
  for (const char* operation : {"window.show", "window.set_size", "no.such"}) {
    auto refused = check_access(table_, operation, Caller{"chat-7", "chat-7", true});
    ASSERT_FALSE(refused.ok()) << operation;
    EXPECT_NE(refused.error().message.find(operation), std::string::npos);
    EXPECT_NE(refused.error().message.find("chat-7"), std::string::npos);
  }
}

TEST_F(GrantTableTest, AnAllowedCallGetsOneEntryPerGrantingSet) {
  for (const char* label : {"main", "chat-7", "group-x"}) {
    auto entries = check_access(table_, "event.emit", Caller{label, label, true});
    ASSERT_TRUE(entries.ok()) << label;
    ASSERT_EQ(entries.value().size(), 1U) << label;
    EXPECT_FALSE(entries.value()[0]->scope.has_value());
  }
  const auto& row = *std::find_if(table_.operations.begin(), table_.operations.end(),
                                  [](const auto& r) { return r.first == "event.emit"; });
  EXPECT_EQ(row.second.size(), 3U);
  for (const auto& entry : row.second) {
    EXPECT_TRUE(entry.webview_labels.empty());
    EXPECT_TRUE(entry.own_pages_only);
  }
}

TEST_F(GrantTableTest, FileOperationsCarryTheAppDataScope) {
  ASSERT_EQ(table_.scopes.size(), 6U);
  for (const auto& scope : table_.scopes) {
    ASSERT_EQ(scope.allow.size(), 1U);
    EXPECT_EQ(scope.allow[0].path, "$APPDATA/**");
    EXPECT_TRUE(scope.deny.empty());
  }
  std::vector<std::size_t> indexes;
  for (const auto& operation : kFileOperations) {
    auto entries = check_access(table_, operation, Caller{"main", "main", true});
    ASSERT_TRUE(entries.ok()) << operation;
    ASSERT_EQ(entries.value().size(), 1U);
    const auto scope = entries.value()[0]->scope;
    ASSERT_TRUE(scope.has_value()) << operation;
    ASSERT_LT(*scope, table_.scopes.size()) << operation;
    indexes.push_back(*scope);
  }
  // The byte write and its streamed form share one record; every other permission has its own.
  EXPECT_EQ(indexes[5], indexes[6]);
  EXPECT_EQ(indexes[5], indexes[7]);
  EXPECT_EQ(std::set<std::size_t>(indexes.begin(), indexes.end()).size(), 6U);
  for (const auto& operation : all_operations()) {
    if (contains(kFileOperations, operation)) {
      continue;
    }
    auto entries = check_access(table_, operation, Caller{"main", "main", true});
    if (entries) {
      EXPECT_FALSE(entries.value()[0]->scope.has_value()) << operation;
    }
  }
}

TEST(BuiltinOperation, FacilityNamesAreBuiltinAndEverythingElseIsACommand) {
  for (const auto& operation : all_operations()) {
    EXPECT_TRUE(is_builtin_operation(operation)) << operation;
  }
  for (const char* name : {"window.hide", "window.set_size", "webview.close", "menu.new",
                           "tray.set_icon", "image.from_bytes", "path.resolve", "fs.remove",
                           "app.version", "resources.close", "event.anything"}) {
    EXPECT_TRUE(is_builtin_operation(name)) << name;
  }
  for (const char* name : {"open_url", "Open_url", "open_url ", "", "window", "fs", "Window.show",
                           "xwindow.show", " window.show", "plugin:window|show"}) {
    EXPECT_FALSE(is_builtin_operation(name)) << name;
  }
}

}  // namespace
}  // namespace nuvik::config
