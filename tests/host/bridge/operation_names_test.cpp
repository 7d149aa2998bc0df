// The host's one table of operation names.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

#include "platform/operation_names.hpp"

namespace nuvik::platform {
namespace {

TEST(Operations, EveryNameIsUniqueAndOfABuiltinFacility) {
  std::set<std::string_view> seen;
  for (std::string_view name : ops::kAllOperations) {
    EXPECT_TRUE(seen.insert(name).second) << name << " is listed twice";
    EXPECT_TRUE(is_builtin_operation(name)) << name;
    const auto dot = name.find('.');
    ASSERT_NE(dot, std::string_view::npos) << name;
    EXPECT_GT(name.size(), dot + 1) << name;
    EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyz_.", 0), std::string_view::npos)
        << name;
  }
  EXPECT_EQ(seen.size(), 48U);
}

TEST(Operations, EachGroupHoldsOnlyItsFacility) {
  const auto all_start_with = [](const auto& group, std::string_view prefix) {
    return std::all_of(group.begin(), group.end(),
                       [prefix](std::string_view name) { return name.starts_with(prefix); });
  };
  EXPECT_TRUE(all_start_with(ops::kEventOperations, ops::kEventPrefix));
  EXPECT_TRUE(all_start_with(ops::kWindowActions, ops::kWindowPrefix));
  EXPECT_TRUE(all_start_with(ops::kWindowQueries, ops::kWindowPrefix));
  EXPECT_TRUE(all_start_with(ops::kWebviewOperations, ops::kWebviewPrefix));
  EXPECT_TRUE(all_start_with(ops::kSoundOperations, ops::kSoundPrefix));
  for (std::string_view name : ops::kFileOperations) {
    EXPECT_TRUE(name.starts_with(ops::kFsPrefix) || name.starts_with(ops::kPathPrefix)) << name;
  }
}

}  // namespace
}  // namespace nuvik::platform
