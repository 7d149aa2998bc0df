// Who hears what on the event bus: pages are known by the labels of their windows.
#include "platform/event_bus.hpp"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace nuvik::platform {
namespace {

using nlohmann::json;

class EventBusTest : public ::testing::Test {
 protected:
  EventBusTest()
      : bus_([this](std::string_view window, std::uint64_t id, const std::string& record) {
          heard_.push_back({std::string(window), id, json::parse(record)});
        }) {}

  struct Heard {
    std::string window;
    std::uint64_t id;
    json record;
  };

  std::uint64_t listen(const std::string& window, const std::string& event,
                       std::optional<std::string> target = std::nullopt) {
    auto id = bus_.listen(window, event, std::move(target));
    EXPECT_TRUE(id.ok());
    return id.ok() ? id.value() : 0;
  }

  // The windows that heard, in order.
  std::vector<std::string> heard_by() {
    std::vector<std::string> windows;
    for (const auto& heard : heard_) {
      windows.push_back(heard.window);
    }
    heard_.clear();
    return windows;
  }

  const std::string main_ = "main";
  const std::string chat_ = "chat-2";
  const std::string other_chat_ = "chat-3";
  EventBus bus_;
  std::vector<Heard> heard_;
};

TEST_F(EventBusTest, AnEventToOneWindowReachesThatWindowOnlyWhateverTargetOthersName) {
  listen(main_, "chat:recv");                  // no target
  listen(other_chat_, "chat:recv", "chat-2");  // names another window
  listen(chat_, "chat:recv");                  // the window itself
  listen(chat_, "chat:recv", "chat-2");        // the window itself, targeted
  listen(chat_, "chat:recv", "chat-3");        // its own window, another target
  EXPECT_TRUE(bus_.emit_to("chat-2", "chat:recv", {{"body", "hi"}}, "main"));
  EXPECT_EQ(heard_by(), (std::vector<std::string>{"chat-2", "chat-2"}));
  // Only the other window listens for this one: nobody in the window was handed it.
  EXPECT_FALSE(bus_.emit_to("chat-3", "chat:recv", {{"body", "hi"}}, "main"));
  EXPECT_TRUE(heard_by().empty());

  bus_.emit_to_all("chat:recv", nullptr, "main");
  EXPECT_EQ(heard_by().size(), 5U);
}

TEST_F(EventBusTest, AnEventToAllWindowsNamesTheWindowsThatHeardIt) {
  EXPECT_TRUE(bus_.emit_to_all("chat:send", nullptr, "chat-2").empty());
  listen(chat_, "chat:send");
  listen(main_, "chat:send");
  listen(main_, "chat:send", "main");
  listen(other_chat_, "chat:recv");
  EXPECT_EQ(bus_.emit_to_all("chat:send", nullptr, "chat-2"),
            (std::vector<std::string>{"chat-2", "main"}));
  bus_.forget(main_);
  EXPECT_EQ(bus_.emit_to_all("chat:send", nullptr, "chat-2"), (std::vector<std::string>{"chat-2"}));
}

TEST_F(EventBusTest, EveryRecordNamesItsSenderAsTheHostKnowsIt) {
  const auto id = listen(main_, "chat:send");
  bus_.emit_to_all("chat:send", {{"toUserId", 2}}, "chat-2");
  bus_.emit_to("main", "chat:send", {{"toUserId", 3}}, std::nullopt);
  ASSERT_EQ(heard_.size(), 2U);
  EXPECT_EQ(heard_[0].record, json({{"event", "chat:send"},
                                    {"payload", {{"toUserId", 2}}},
                                    {"id", id},
                                    {"sender", "chat-2"}}));
  EXPECT_TRUE(heard_[1].record.at("sender").is_null());
}

TEST_F(EventBusTest, TheCloseRequestWaitsOnlyForTheWindowsOwnListener) {
  listen(chat_, "host:close-requested", "main");
  EXPECT_FALSE(bus_.has_targeted_listener("host:close-requested", "main"));
  listen(main_, "host:close-requested", "main");
  EXPECT_TRUE(bus_.has_targeted_listener("host:close-requested", "main"));
  bus_.forget(main_);
  EXPECT_FALSE(bus_.has_targeted_listener("host:close-requested", "main"));
}

TEST_F(EventBusTest, APageRemovesOnlyItsOwnListenersAndHoldsABoundedNumber) {
  const auto id = listen(chat_, "chat:recv");
  EXPECT_FALSE(bus_.unlisten(other_chat_, id));
  EXPECT_TRUE(bus_.unlisten(chat_, id));
  EXPECT_FALSE(bus_.unlisten(chat_, id));

  for (std::size_t i = 0; i < EventBus::kMaxListenersPerPage; ++i) {
    ASSERT_TRUE(bus_.listen(chat_, "e" + std::to_string(i), std::nullopt).ok());
  }
  auto refused = bus_.listen(chat_, "one more", std::nullopt);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().message.find("at most 1000 listeners"), std::string::npos);
  // Other pages are not limited by it, and the page gets room again as it lets go.
  EXPECT_TRUE(bus_.listen(main_, "x", std::nullopt).ok());
  bus_.forget(chat_);
  EXPECT_TRUE(bus_.listen(chat_, "x", std::nullopt).ok());
}

TEST_F(EventBusTest, AWindowsPageThatGoesAwayTakesOnlyItsOwnListeners) {
  listen(main_, "presence");
  listen(chat_, "presence");
  listen(other_chat_, "presence");
  bus_.forget(chat_);
  bus_.emit_to_all("presence", 1, std::nullopt);
  EXPECT_EQ(heard_by(), (std::vector<std::string>{"main", "chat-3"}));
  bus_.forget("chat");  // no window is labelled so: nothing goes
  bus_.forget("");
  bus_.emit_to_all("presence", 2, std::nullopt);
  EXPECT_EQ(heard_by(), (std::vector<std::string>{"main", "chat-3"}));
}

TEST_F(EventBusTest, TheHostKeepsItsOwnEventNames) {
  for (const char* name : {"host:close-requested", "host:window-focus", "host:"}) {
    EXPECT_TRUE(EventBus::is_reserved(name)) << name;
  }
  for (const char* name : {"chat:send", "Host:close-requested", "hostile", ""}) {
    EXPECT_FALSE(EventBus::is_reserved(name)) << name;
  }
}

}  // namespace
}  // namespace nuvik::platform
