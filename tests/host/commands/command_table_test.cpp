#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/command_table.hpp"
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
