// The page's message as JSON text: its operation and arguments, or the refusal.
#include "platform/bridge_message.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nuvik::platform {
namespace {

using nlohmann::json;

// The op text and the args object come out as sent.
TEST(BridgeMessage, ReadsTheOperationAndItsArguments) {
  auto message = parse_bridge_message(R"({"op":"event.emit","args":{"event":"x","payload":[1]}})");
  ASSERT_TRUE(message.ok()) << message.error().message;
  EXPECT_EQ(message.value().op, "event.emit");
  EXPECT_EQ(message.value().args, json({{"event", "x"}, {"payload", {1}}}));
}

// Only absent args become an empty object. A null or a number is kept as it is, so argument
// readers can receive non-objects.
TEST(BridgeMessage, MissingArgumentsAreAnEmptyObjectAndOthersStayAsSent) {
  EXPECT_EQ(parse_bridge_message(R"({"op":"window.list"})").value().args, json::object());
  EXPECT_EQ(parse_bridge_message(R"({"op":"window.list","args":null})").value().args, json());
  EXPECT_EQ(parse_bridge_message(R"({"op":"window.list","args":5})").value().args, json(5));
}

// Every refusal carries the same message: empty or non-JSON text, a non-object, an op that is
// missing or not a string, an unclosed object, and a lone 0xFF byte.
TEST(BridgeMessage, AMessageThatNamesNoOperationIsRefused) {
  const std::vector<std::string> refused = {
      "",
      "not json",
      "[]",
      R"("op")",
      R"({"args":{}})",
      R"({"op":7})",
      R"({"op":null})",
      R"({"op":"x")",
      "\xFF",
  };
  for (const std::string& text : refused) {
    auto message = parse_bridge_message(text);
    ASSERT_FALSE(message.ok()) << text;
    EXPECT_EQ(message.error().message, "a host call names its operation");
  }
}

// A token that is missing or is not a string reads as empty.
TEST(BridgeMessage, ReadsTheTokenOfTheBridgeScript) {
  EXPECT_EQ(parse_bridge_message(R"({"op":"x","token":"abc"})").value().token, "abc");
  EXPECT_EQ(parse_bridge_message(R"({"op":"x"})").value().token, "");
  EXPECT_EQ(parse_bridge_message(R"({"op":"x","token":5})").value().token, "");
}

// Each token is 32 lowercase hex characters, and two calls give different tokens.
TEST(BridgeToken, IsFreshHexEveryTime) {
  const std::string first = new_bridge_token();
  const std::string second = new_bridge_token();
  EXPECT_EQ(first.size(), 32U);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(first, second);
}

}  // namespace
}  // namespace nuvik::platform
