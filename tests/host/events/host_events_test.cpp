// The events the host sends a window's page about the window: the close request and the focus.
#include "platform/host_events.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace nuvik::platform {
namespace {

using nlohmann::json;

struct Listening {
  std::string window;
  std::string event;
  std::optional<std::string> target;
};

struct Heard {
  std::string window;
  json record;
};

TEST(HostEvents, AClosingWindowsPageDecidesOnlyWhenItListensForItsOwnRequest) {
  struct Case {
    std::vector<Listening> listeners;
    bool page_closes;
    std::vector<std::string> heard_by;
  };
  const std::string close(kCloseRequestedEvent);
  const std::vector<Case> cases = {
      {{}, false, {}},
      {{{"chat-7", close, "chat-7"}}, true, {"chat-7"}},
      {{{"chat-7", close, std::nullopt}}, false, {}},  // untargeted: the window closes at once
      {{{"chat-7", close, "main"}}, false, {}},        // waits for another window's request
      {{{"main", close, "chat-7"}}, false, {}},        // another window's page
      {{{"chat-7", "host:close", "chat-7"}}, false, {}},
      {{{"chat-7", close, "chat-7"}, {"chat-7", close, std::nullopt}, {"main", close, "main"}},
       true,
       {"chat-7", "chat-7"}},
  };
  for (const auto& c : cases) {
    std::vector<Heard> heard;
    EventBus bus([&heard](std::string_view window, std::uint64_t, const std::string& record) {
      heard.push_back({std::string(window), json::parse(record)});
    });
    for (const auto& listener : c.listeners) {
      ASSERT_TRUE(bus.listen(listener.window, listener.event, listener.target).ok());
    }
    EXPECT_EQ(offer_close_to_page(bus, "chat-7"), c.page_closes);
    std::vector<std::string> heard_by;
    for (const auto& one : heard) {
      heard_by.push_back(one.window);
      EXPECT_EQ(one.record.at("event"), close);
      EXPECT_TRUE(one.record.at("payload").is_null());
      EXPECT_TRUE(one.record.at("sender").is_null());  // the host's own
    }
    EXPECT_EQ(heard_by, c.heard_by);
  }
}

TEST(HostEvents, TheFocusGoesToTheWindowsOwnPage) {
  std::vector<Heard> heard;
  EventBus bus([&heard](std::string_view window, std::uint64_t, const std::string& record) {
    heard.push_back({std::string(window), json::parse(record)});
  });
  const std::string focus(kWindowFocusEvent);
  ASSERT_TRUE(bus.listen("main", focus, std::nullopt).ok());
  ASSERT_TRUE(bus.listen("chat-7", focus, std::nullopt).ok());
  tell_focus(bus, "chat-7", true);
  tell_focus(bus, "main", false);
  ASSERT_EQ(heard.size(), 2U);
  EXPECT_EQ(heard[0].window, "chat-7");
  EXPECT_EQ(heard[0].record.at("payload"), true);
  EXPECT_EQ(heard[1].window, "main");
  EXPECT_EQ(heard[1].record.at("payload"), false);
  EXPECT_TRUE(EventBus::is_reserved(kWindowFocusEvent));
  EXPECT_TRUE(EventBus::is_reserved(kCloseRequestedEvent));
}

TEST(HostEvents, APastedPictureGoesOnlyToAPageThatTakesPicturesForItsOwnWindow) {
  std::vector<Heard> heard;
  EventBus bus([&heard](std::string_view window, std::uint64_t, const std::string& record) {
    heard.push_back({std::string(window), json::parse(record)});
  });
  const std::string picture(kPastedPictureEvent);
  EXPECT_TRUE(EventBus::is_reserved(picture));
  EXPECT_FALSE(takes_pasted_pictures(bus, "chat-7"));
  ASSERT_TRUE(bus.listen("chat-7", picture, std::nullopt).ok());
  ASSERT_TRUE(bus.listen("chat-8", picture, "chat-7").ok());
  EXPECT_FALSE(takes_pasted_pictures(bus, "chat-7"));
  ASSERT_TRUE(bus.listen("chat-7", picture, "chat-7").ok());
  EXPECT_TRUE(takes_pasted_pictures(bus, "chat-7"));
  EXPECT_FALSE(takes_pasted_pictures(bus, "chat-8"));

  hand_pasted_picture(bus, "chat-7", "image/png", "iVBORw0K");
  ASSERT_EQ(heard.size(), 2U);  // both listeners of the window's page
  for (const auto& one : heard) {
    EXPECT_EQ(one.window, "chat-7");
    EXPECT_EQ(one.record.at("payload"), (json{{"type", "image/png"}, {"base64", "iVBORw0K"}}));
    EXPECT_TRUE(one.record.at("sender").is_null());
  }
}

}  // namespace
}  // namespace nuvik::platform
