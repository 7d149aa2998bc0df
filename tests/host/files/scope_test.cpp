// The file scope: lexical checks, component-wise containment, symbolic links, rules.
#include "platform/files/scope.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace nuvik::files_test {
namespace {

namespace fs = std::filesystem;
using platform::ScopeRecord;
using platform::files::resolve_in_scope;
using namespace std::string_literals;

const ScopeRecord* app_data_scope() {
  static const ScopeRecord kRecord{{{"$APPDATA/**"}}, {}};
  return &kRecord;
}

class Scope : public testing::Test {
 protected:
  void SetUp() override {
    share_ = tmp_.path() / "share";
    data_ = share_ / "im.nuvik";
    outside_ = tmp_.path() / "outside";
    fs::create_directories(data_ / "Nuvik" / "history");
    fs::create_directories(share_ / "im.nuvik2");
    fs::create_directories(outside_);
    write_file(outside_ / "secret.txt", "secret");
    write_file(data_ / "Nuvik" / "settings.json", "{}");
    fs::create_directory_symlink(outside_, data_ / "to_outside_dir");
    fs::create_symlink(outside_ / "secret.txt", data_ / "to_outside_file");
    fs::create_directory_symlink("../../outside", data_ / "relative_out");
    fs::create_symlink(outside_ / "not-yet", data_ / "dangling_out");
    fs::create_directory_symlink(data_ / "Nuvik", data_ / "to_inside");
    fs::create_symlink("Nuvik/settings.json", data_ / "settings_link");
    fs::create_symlink("Nuvik/not-yet.json", data_ / "dangling_in");
  }

  [[nodiscard]] std::string data(const std::string& rest = "") const {
    return data_.string() + rest;
  }

  TempDir tmp_;
  fs::path share_;
  fs::path data_;
  fs::path outside_;
};

struct Case {
  std::string what;
  std::string path;
  std::optional<std::string> resolved;  // none: refused
};

TEST_F(Scope, PathsInsideAndOutsideTheDataFolder) {
  const std::vector<const ScopeRecord*> scopes = {app_data_scope()};
  const std::string settings = data("/Nuvik/settings.json");
  const std::vector<Case> cases = {
      {"a file inside", settings, settings},
      {"a missing file inside", data("/Nuvik/history/2024-01-01.json"),
       data("/Nuvik/history/2024-01-01.json")},
      {"below a missing folder", data("/a/b/c.json"), data("/a/b/c.json")},
      {"the folder itself", data(), data()},
      {"the folder with a trailing slash", data("/"), data()},
      {"its parent", share_.string(), std::nullopt},
      {"a file in its parent", share_.string() + "/x.json", std::nullopt},
      {"a sibling with a longer name", share_.string() + "/im.nuvik2", std::nullopt},
      {"inside that sibling", share_.string() + "/im.nuvik2/x.json", std::nullopt},
      {"a name that only starts like it", data("x/y"), std::nullopt},
      {"the root", "/", std::nullopt},
      {"a \"..\" step leaving", data("/../im.nuvik2/x"), std::nullopt},
      {"a \"..\" step staying inside", data("/Nuvik/../Nuvik/settings.json"), std::nullopt},
      {"a trailing \"..\"", data("/Nuvik/.."), std::nullopt},
      {"a NUL", data("/Nuvik/settings.json\0.txt"s), std::nullopt},
      {"a relative path", "Nuvik/settings.json", std::nullopt},
      {"a relative path into it", "./share/im.nuvik/x", std::nullopt},
      {"an empty path", "", std::nullopt},
      {"\"..\" as part of a name", data("/Nuvik/a..b.json"), data("/Nuvik/a..b.json")},
      {"a name of dots", data("/Nuvik/.../x"), data("/Nuvik/.../x")},
      {"doubled slashes", data("//Nuvik//settings.json"), settings},
      {"\".\" steps", data("/./Nuvik/./settings.json"), settings},
      {"a link to a folder outside", data("/to_outside_dir"), std::nullopt},
      {"below a link to a folder outside", data("/to_outside_dir/secret.txt"), std::nullopt},
      {"a relative link leaving", data("/relative_out/secret.txt"), std::nullopt},
      {"a link to a file outside", data("/to_outside_file"), std::nullopt},
      {"a dangling link to outside", data("/dangling_out"), std::nullopt},
      {"a link to a folder inside", data("/to_inside/settings.json"), settings},
      {"a link to a file inside", data("/settings_link"), settings},
      {"a dangling link inside", data("/dangling_in"), data("/Nuvik/not-yet.json")},
  };
  for (const Case& c : cases) {
    auto result = resolve_in_scope(scopes, c.path, data_);
    if (c.resolved) {
      ASSERT_TRUE(result.ok()) << c.what << ": " << result.error().message;
      EXPECT_EQ(result.value(), fs::path(*c.resolved)) << c.what;
    } else {
      EXPECT_FALSE(result.ok()) << c.what << " was allowed as " << result.value();
    }
  }
}

TEST_F(Scope, RefusalsNameTheReason) {
  const std::vector<const ScopeRecord*> scopes = {app_data_scope()};
  const std::vector<std::pair<std::string, std::string>> cases = {
      {data("/a/../b"), "\"..\""},
      {"relative", "not absolute"},
      {data("/a\0b"s), "NUL"},
      {share_.string() + "/im.nuvik2/x", "outside"},
      {data("/to_outside_dir/x"), "symbolic link"},
  };
  for (const auto& [path, reason] : cases) {
    auto result = resolve_in_scope(scopes, path, data_);
    ASSERT_FALSE(result.ok()) << path;
    EXPECT_NE(result.error().message.find(reason), std::string::npos)
        << path << ": " << result.error().message;
  }
}

TEST_F(Scope, WithoutScopesEverythingIsRefused) {
  const std::vector<std::vector<const ScopeRecord*>> none = {{}, {nullptr}};
  for (const auto& scopes : none) {
    EXPECT_FALSE(resolve_in_scope(scopes, data("/Nuvik/settings.json"), data_).ok());
    EXPECT_FALSE(resolve_in_scope(scopes, data(), data_).ok());
  }
}

TEST_F(Scope, RulesAllowWhatTheySayAndDenyRulesWin) {
  const ScopeRecord only_history{{{"$APPDATA/Nuvik/history/**"}}, {}};
  const ScopeRecord settings_file{{{"$APPDATA/Nuvik/settings.json"}}, {}};
  const ScopeRecord all_but_history{{{"$APPDATA/**"}}, {{"$APPDATA/Nuvik/history/**"}}};
  const ScopeRecord other_variable{{{"$HOME/**"}}, {}};
  struct RuleCase {
    const ScopeRecord* record;
    std::string path;
    bool allowed;
  };
  const std::vector<RuleCase> cases = {
      {&only_history, data("/Nuvik/history"), true},
      {&only_history, data("/Nuvik/history/a/b.json"), true},
      {&only_history, data("/Nuvik/settings.json"), false},
      {&only_history, data("/Nuvik/history2/a.json"), false},
      {&settings_file, data("/Nuvik/settings.json"), true},
      {&settings_file, data("/Nuvik/settings.json/x"), false},
      {&settings_file, data("/Nuvik"), false},
      {&all_but_history, data("/Nuvik/settings.json"), true},
      {&all_but_history, data("/Nuvik/history"), false},
      {&all_but_history, data("/Nuvik/history/a.json"), false},
      {&all_but_history, data("/to_inside/history/a.json"), false},
      {&other_variable, data("/Nuvik/settings.json"), false},
  };
  for (const RuleCase& c : cases) {
    EXPECT_EQ(resolve_in_scope({c.record}, c.path, data_).ok(), c.allowed)
        << c.record->allow.front().path << " " << c.path;
  }
  // Any one record that allows the path is enough.
  EXPECT_TRUE(
      resolve_in_scope({&settings_file, &only_history}, data("/Nuvik/history/a"), data_).ok());
}

TEST_F(Scope, TheDataFolderMayItselfLieBehindALink) {
  const fs::path linked_share = tmp_.path() / "linked-share";
  fs::create_directory_symlink(share_, linked_share);
  const fs::path linked_data = linked_share / "im.nuvik";
  const std::vector<const ScopeRecord*> scopes = {app_data_scope()};

  auto inside =
      resolve_in_scope(scopes, (linked_data / "Nuvik/settings.json").string(), linked_data);
  ASSERT_TRUE(inside.ok()) << inside.error().message;
  EXPECT_EQ(inside.value(), data_ / "Nuvik/settings.json");
  EXPECT_FALSE(resolve_in_scope(scopes, (linked_share / "im.nuvik2/x").string(), linked_data).ok());
  EXPECT_FALSE(
      resolve_in_scope(scopes, (linked_data / "to_outside_dir").string(), linked_data).ok());
}

// Fault: after a missing step the remaining steps were no longer checked, so a link whose
// target went back up with ".." reached a link leading out, unchecked.
TEST_F(Scope, ALinkPastAMissingStepCannotLeadOut) {
  fs::create_symlink("missing/../to_outside_dir", data_ / "past_missing");
  fs::create_symlink("missing/../Nuvik", data_ / "past_missing_in");
  const std::vector<const ScopeRecord*> scopes = {app_data_scope()};
  EXPECT_FALSE(resolve_in_scope(scopes, data("/past_missing/secret.txt"), data_).ok());
  EXPECT_FALSE(resolve_in_scope(scopes, data("/past_missing"), data_).ok());
  auto inside = resolve_in_scope(scopes, data("/past_missing_in/settings.json"), data_);
  ASSERT_TRUE(inside.ok()) << inside.error().message;
  EXPECT_EQ(inside.value(), data_ / "Nuvik/settings.json");
}

TEST_F(Scope, ALinkLoopIsRefused) {
  fs::create_symlink(data_ / "loop_b", data_ / "loop_a");
  fs::create_symlink(data_ / "loop_a", data_ / "loop_b");
  EXPECT_FALSE(resolve_in_scope({app_data_scope()}, data("/loop_a/x"), data_).ok());
}

}  // namespace
}  // namespace nuvik::files_test
