#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "commands/command_table.hpp"
#include "commands/link_pace.hpp"
#include "commands/open_url.hpp"
#include "recording_opener.hpp"

namespace nuvik::commands {
namespace {

using nlohmann::json;
using testing_support::RecordingOpener;

struct Answer {
  bool answered = false;
  bool resolved = false;
  std::string text;  // JSON text when resolved, the error text when rejected
};

platform::PageCall make_call(std::string name, json args, Answer& answer,
                             std::string window_label = "main") {
  platform::PageCall call;
  call.name = std::move(name);
  call.args = std::move(args);
  call.window_label = window_label;
  call.webview_label = std::move(window_label);
  call.origin = "nuvik://localhost";
  call.reply = platform::Reply([&answer](bool resolved, std::string text) {
    answer = Answer{true, resolved, std::move(text)};
  });
  return call;
}

class CommandTableTest : public testing::Test {
 protected:
  // Runs one call through the table; `known` is what the table reported.
  Answer run(std::string name, json args, bool* known = nullptr,
             std::string window_label = "main") {
    Answer answer;
    auto call = make_call(std::move(name), std::move(args), answer, std::move(window_label));
    const bool handled = handler_(call);
    if (known != nullptr) {
      *known = handled;
    }
    EXPECT_EQ(call.reply.answered(), handled);
    // Taken before `call` goes away: an unanswered call rejects itself when dropped.
    Answer seen = answer;
    return seen;
  }

  RecordingOpener opener_;
  platform::CommandHandler handler_ = make_command_handler(opener_);
};

TEST_F(CommandTableTest, OpensTheLinkAndResolvesWithNull) {
  bool known = false;
  auto answer = run("open_url", {{"url", "https://example.com/"}}, &known);
  EXPECT_TRUE(known);
  EXPECT_TRUE(answer.resolved);
  EXPECT_EQ(answer.text, "null");
  EXPECT_EQ(opener_.opened, std::vector<std::string>{"https://example.com/"});
}

TEST_F(CommandTableTest, OtherNamesAreUnknownAndLeftUnanswered) {
  const std::vector<std::string> names = {"open_url ", " open_url",  "Open_url",
                                          "OPEN_URL",  "open_ur",    "open_urll",
                                          "",          "event.emit", std::string("open_url\0", 9)};
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    bool known = true;
    auto answer = run(name, {{"url", "https://example.com/"}}, &known);
    EXPECT_FALSE(known);
    EXPECT_FALSE(answer.answered);
  }
  EXPECT_TRUE(opener_.opened.empty());
}

TEST_F(CommandTableTest, RejectsAMissingOrMistypedUrlArgument) {
  struct Case {
    json args;
    const char* text;
  };
  const Case cases[] = {
      {json::object(), "open_url: argument \"url\" is missing"},
      {{{"URL", "https://x"}}, "open_url: argument \"url\" is missing"},
      {{{"url", 42}}, "open_url: argument \"url\" must be a string, not a number"},
      {{{"url", 4.5}}, "open_url: argument \"url\" must be a string, not a number"},
      {{{"url", nullptr}}, "open_url: argument \"url\" must be a string, not null"},
      {{{"url", true}}, "open_url: argument \"url\" must be a string, not a boolean"},
      {{{"url", json::array({"https://x"})}},
       "open_url: argument \"url\" must be a string, not an array"},
      {{{"url", {{"href", "https://x"}}}},
       "open_url: argument \"url\" must be a string, not an object"},
      {json::array({"https://x"}),
       "open_url: argument \"url\" is missing: the arguments are an array, not an object"},
      {json("https://x"),
       "open_url: argument \"url\" is missing: the arguments are a string, not an object"},
      {json(nullptr),
       "open_url: argument \"url\" is missing: the arguments are null, not an object"},
      {json(7), "open_url: argument \"url\" is missing: the arguments are a number, not an object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.dump());
    bool known = false;
    auto answer = run("open_url", c.args, &known);
    EXPECT_TRUE(known);
    EXPECT_TRUE(answer.answered);
    EXPECT_FALSE(answer.resolved);
    EXPECT_EQ(answer.text, c.text);
  }
  EXPECT_TRUE(opener_.opened.empty());
}

TEST_F(CommandTableTest, IgnoresKeysBesideUrl) {
  auto answer =
      run("open_url", {{"target", "_blank"}, {"url", "https://x/"}, {"url2", 5}, {"u", nullptr}});
  EXPECT_TRUE(answer.resolved);
  EXPECT_EQ(opener_.opened, std::vector<std::string>{"https://x/"});
}

TEST_F(CommandTableTest, RejectionsOfTheBodyReachThePage) {
  auto refused = run("open_url", {{"url", "ftp://x"}});
  EXPECT_FALSE(refused.resolved);
  EXPECT_EQ(refused.text, "Only http(s) URLs are allowed");
  EXPECT_TRUE(opener_.opened.empty());

  opener_.failure = "Operation not supported";
  auto failed = run("open_url", {{"url", "https://x/"}});
  EXPECT_FALSE(failed.resolved);
  EXPECT_EQ(failed.text, "Operation not supported");
}

TEST_F(CommandTableTest, EveryWindowGetsTheSameAnswer) {
  for (const char* label : {"main", "chat-7", "group-x", "start-group-chat", "other"}) {
    SCOPED_TRACE(label);
    auto answer = run("open_url", {{"url", "https://x/"}}, nullptr, label);
    EXPECT_TRUE(answer.resolved);
    EXPECT_EQ(answer.text, "null");
  }
  EXPECT_EQ(opener_.opened.size(), 5U);
}

TEST(LinkPaceTest, OpensAFewLinksAtOnceForEachWindowThenOneASecond) {
  RecordingOpener opener;
  auto now = std::chrono::steady_clock::time_point{};
  auto pace = std::make_shared<LinkPace>([&now] { return now; });
  auto handler = make_command_handler(opener, pace);
  auto open = [&handler](const std::string& window) {
    Answer answer;
    auto call = make_call("open_url", {{"url", "https://example.com/"}}, answer, window);
    handler(call);
    Answer seen = answer;
    return seen;
  };

  std::vector<Answer> flood;
  for (int i = 0; i < 100; ++i) {
    flood.push_back(open("chat-2"));
  }
  const auto opened = std::count_if(flood.begin(), flood.end(),
                                    [](const Answer& answer) { return answer.resolved; });
  EXPECT_EQ(opened, LinkPace::kBurst);
  EXPECT_EQ(flood.back().text, std::string(kTooManyLinks));
  // Each window has its own.
  EXPECT_TRUE(open("chat-3").resolved);

  now += LinkPace::kRefill - std::chrono::milliseconds(1);
  EXPECT_FALSE(open("chat-2").resolved);
  now += std::chrono::milliseconds(1);
  EXPECT_TRUE(open("chat-2").resolved);
  EXPECT_FALSE(open("chat-2").resolved);

  // After a quiet while the window has its few at once again, and no more.
  now += 100 * LinkPace::kRefill;
  int again = 0;
  for (int i = 0; i < 2 * LinkPace::kBurst; ++i) {
    again += open("chat-2").resolved ? 1 : 0;
  }
  EXPECT_EQ(again, LinkPace::kBurst);
  EXPECT_EQ(opener.opened.size(), static_cast<std::size_t>(2 * LinkPace::kBurst + 2));
  // A link that would not open anyway uses nothing up.
  now += 100 * LinkPace::kRefill;
  for (int i = 0; i < 100; ++i) {
    Answer refused;
    auto call = make_call("open_url", {{"url", "file:///etc/passwd"}}, refused, "chat-2");
    handler(call);
  }
  EXPECT_TRUE(open("chat-2").resolved);
}

TEST(LinkPaceTest, APersonClickingLinksNeverMeetsIt) {
  auto now = std::chrono::steady_clock::time_point{};
  LinkPace pace([&now] { return now; });
  for (int i = 0; i < 200; ++i) {
    // A link every other second, and three at once now and then.
    for (int click = 0; click < (i % 10 == 0 ? 3 : 1); ++click) {
      ASSERT_TRUE(pace.take("chat-2")) << i;
    }
    now += std::chrono::milliseconds(2'000);
  }
}

TEST(AppCommandHandler, KnowsOpenUrlAndNothingElse) {
  // Neither call reaches the system's opener.
  Answer unknown;
  auto other = make_call("open_file", {{"url", "https://x/"}}, unknown);
  EXPECT_FALSE(app_command_handler(other));
  EXPECT_FALSE(unknown.answered);

  Answer refused;
  auto call = make_call("open_url", {{"url", "file:///etc/passwd"}}, refused);
  EXPECT_TRUE(app_command_handler(call));
  EXPECT_FALSE(refused.resolved);
  EXPECT_EQ(refused.text, "Only http(s) URLs are allowed");
}

}  // namespace
}  // namespace nuvik::commands
