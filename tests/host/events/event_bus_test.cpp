// Who hears what on the event bus: pages stand for themselves by an address of the test's.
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

struct Page {
  std::string window;
};

class EventBusTest : public ::testing::Test {
 protected:
  EventBusTest()
      : bus_([this](PageHandle page, std::uint64_t id, const std::string& record) {
          heard_.push_back({static_cast<Page*>(page)->window, id, json::parse(record)});
        }) {}

  struct Heard {
    std::string window;
    std::uint64_t id;
    json record;
  };

  std::uint64_t listen(Page& page, const std::string& event,
                       std::optional<std::string> target = std::nullopt) {
    auto id = bus_.listen(&page, page.window, event, std::move(target));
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

  Page main_{"main"};
  Page chat_{"chat-2"};
  Page other_chat_{"chat-3"};
  EventBus bus_;
  std::vector<Heard> heard_;
};

TEST_F(EventBusTest, AnEventToOneWindowReachesThatWindowOnlyWhateverTargetOthersName) {
  listen(main_, "chat:recv");                  // no target
  listen(other_chat_, "chat:recv", "chat-2");  // names another window
  listen(chat_, "chat:recv");                  // the window itself
  listen(chat_, "chat:recv", "chat-2");        // the window itself, targeted
  listen(chat_, "chat:recv", "chat-3");        // its own window, another target
  bus_.emit_to("chat-2", "chat:recv", {{"body", "hi"}}, "main");
  EXPECT_EQ(heard_by(), (std::vector<std::string>{"chat-2", "chat-2"}));

  bus_.emit_to_all("chat:recv", nullptr, "main");
  EXPECT_EQ(heard_by().size(), 5U);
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
  bus_.forget(&main_);
  EXPECT_FALSE(bus_.has_targeted_listener("host:close-requested", "main"));
}

TEST_F(EventBusTest, APageRemovesOnlyItsOwnListenersAndHoldsABoundedNumber) {
  const auto id = listen(chat_, "chat:recv");
  EXPECT_FALSE(bus_.unlisten(&other_chat_, id));
  EXPECT_TRUE(bus_.unlisten(&chat_, id));
  EXPECT_FALSE(bus_.unlisten(&chat_, id));

  for (std::size_t i = 0; i < EventBus::kMaxListenersPerPage; ++i) {
    ASSERT_TRUE(bus_.listen(&chat_, "chat-2", "e" + std::to_string(i), std::nullopt).ok());
  }
  auto refused = bus_.listen(&chat_, "chat-2", "one more", std::nullopt);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().message.find("at most 1000 listeners"), std::string::npos);
  // Other pages are not limited by it, and the page gets room again as it lets go.
  EXPECT_TRUE(bus_.listen(&main_, "main", "x", std::nullopt).ok());
  bus_.forget(&chat_);
  EXPECT_TRUE(bus_.listen(&chat_, "chat-2", "x", std::nullopt).ok());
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
