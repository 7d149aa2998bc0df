// The helpers every argument reader shares: the member of a JSON value and the error text of an
// operation.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/json_member.hpp"
#include "base/with_op.hpp"

namespace nuvik::base {
namespace {

using nlohmann::json;

// member returns a member only when the value is an object holding that exact key. Key case
// matters, the lookup does not descend into nested objects, an empty key works, and a member whose
// value is null still counts as found.
TEST(JsonMember, OnlyAnObjectHasMembers) {
  struct Case {
    json value;
    std::string key;
    // An empty expected means member must return nullptr.
    std::optional<json> expected;  // none: no member
  };
  const std::vector<Case> cases = {
      {json{{"path", "/a"}}, "path", json("/a")},
      {json{{"path", "/a"}}, "Path", std::nullopt},
      {json{{"path", nullptr}}, "path", json(nullptr)},
      {json{{"", 1}}, "", json(1)},
      {json::object(), "path", std::nullopt},
      {json::array({"path"}), "path", std::nullopt},
      {json("path"), "path", std::nullopt},
      {json(nullptr), "path", std::nullopt},
      {json(7), "path", std::nullopt},
      {json{{"nested", {{"path", 1}}}}, "path", std::nullopt},
  };
  for (const auto& c : cases) {
    const json* found = member(c.value, c.key);
    if (!c.expected) {
      EXPECT_EQ(found, nullptr) << c.value.dump() << " [" << c.key << "]";
      continue;
    }
    // ASSERT stops the case here, so *found is never read through a null pointer.
    ASSERT_NE(found, nullptr) << c.value.dump() << " [" << c.key << "]";
    EXPECT_EQ(*found, *c.expected) << c.value.dump() << " [" << c.key << "]";
  }
}

TEST(JsonMember, PointsIntoTheValueItself) {
  const json value{{"text", "hello"}};
  // Comparing addresses shows the result points at the member inside value.
  EXPECT_EQ(member(value, "text"), &value["text"]);
}

TEST(WithOp, PrefixesTheOperationName) {
  EXPECT_EQ(with_op("fs.write", "the write is no longer open"),
            "fs.write: the write is no longer open");
  // The ": " separator appears even when either side is empty.
  EXPECT_EQ(with_op("", "text"), ": text");
  EXPECT_EQ(with_op("sound.play", ""), "sound.play: ");
}

}  // namespace
}  // namespace nuvik::base
