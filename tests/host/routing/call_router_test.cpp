// Call routing without a toolkit: a page's call goes to the commands, a facility or the host's
// own operations, after the origin and grant checks, against windows and a facility of the test's.
#include "platform/call_router.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace nuvik::platform {
namespace {

using nlohmann::json;

constexpr const char* kOwnPage = "nuvik://localhost/";

// Windows that only record what was done to them.
class RecordingWindows final : public WindowControl {
 public:
  [[nodiscard]] std::vector<std::string> labels() const override {
    return {open_.begin(), open_.end()};
  }
  [[nodiscard]] bool has(std::string_view label) const override {
    return open_.contains(std::string(label));
  }
  Result<void> open(const WindowDefinition& definition) override {
    if (!open_.insert(definition.label).second) {
      return make_error("a window labelled \"" + definition.label + "\" already exists");
    }
    log.push_back("open " + definition.label + " " + definition.url + " " +
                  std::to_string(definition.width) + "x" + std::to_string(definition.height));
    return {};
  }
  std::optional<Result<json>> query(std::string_view op, std::string_view label,
                                    const WindowArguments& /*args*/) override {
    if (op == "window.title") {
      return Result<json>(json("title of " + std::string(label)));
    }
    if (op == "window.toggle_maximize") {
      log.push_back("toggle " + std::string(label));
      return Result<json>(json(nullptr));
    }
    return std::nullopt;
  }
  void show(std::string_view label) override { log.push_back("show " + std::string(label)); }
  void focus(std::string_view label) override { log.push_back("focus " + std::string(label)); }
  void request_close(std::string_view label) override {
    log.push_back("close " + std::string(label));
  }
  void destroy(std::string_view label) override { log.push_back("destroy " + std::string(label)); }
  void request_attention(std::string_view label, bool critical) override {
    log.push_back("attention " + std::string(label) + (critical ? " critical" : " none"));
  }

  std::vector<std::string> log;

 private:
  std::set<std::string> open_{"chat-7", "group-1", "main"};
};

class RecordingFacility final : public Facility {
 public:
  explicit RecordingFacility(std::vector<std::string_view> operations,
                             std::vector<std::string>& log)
      : operations_(std::move(operations)), log_(log) {}

  [[nodiscard]] std::string_view name() const override { return "recording"; }
  [[nodiscard]] std::vector<std::string_view> operations() const override { return operations_; }
  void attach(const HostServices& /*services*/) override {}
  void call(PageCall call) override {
    log_.push_back("facility " + call.name + " from " + call.window_label + " (" +
                   call.webview_label + ", " + call.origin + ", " +
                   std::to_string(call.scopes.size()) + " scope)");
    last_scopes = call.scopes;
    call.reply.resolve("facility");
  }

  std::vector<const ScopeRecord*> last_scopes;

 private:
  std::vector<std::string_view> operations_;
  std::vector<std::string>& log_;
};

// Main may do everything; chat windows use events; group windows may also close themselves.
GrantTable test_grants() {
  GrantTable table;
  table.scopes = {ScopeRecord{{ScopeRule{"$APPDATA/**"}}, {}}, ScopeRecord{}};
  const auto grant = [&table](const std::string& op, std::vector<std::string> labels,
                              std::optional<std::size_t> scope = std::nullopt) {
    auto row = std::find_if(table.operations.begin(), table.operations.end(),
                            [&op](const auto& entry) { return entry.first == op; });
    if (row == table.operations.end()) {
      table.operations.emplace_back(op, std::vector<GrantEntry>{});
      row = std::prev(table.operations.end());
    }
    row->second.push_back(GrantEntry{std::move(labels), {}, true, scope});
  };
  for (const char* op : {"event.emit", "event.emit_to", "event.listen", "event.unlisten"}) {
    grant(op, {"main", "chat-*"});
  }
  for (const char* op :
       {"window.list", "window.title", "window.toggle_maximize", "window.show", "window.set_focus",
        "window.close", "window.destroy", "window.request_user_attention", "window.create",
        "window.hide", "webview.list", "event.bogus"}) {
    grant(op, {"main"});
  }
  grant("window.close", {"group-*"});
  grant("fs.exists", {"main"}, 0);
  grant("fs.read_text_file", {"main"});
  std::sort(table.operations.begin(), table.operations.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  return table;
}

struct Answer {
  int count = 0;
  bool resolved = false;
  std::string text;
};

class CallRouterTest : public testing::Test {
 protected:
  CallRouterTest()
      : bus_([this](std::string_view window, std::uint64_t id, const std::string& record) {
          delivered_.push_back(std::string(window) + " #" + std::to_string(id) + " " + record);
        }),
        facility_({"fs.exists", "fs.read_text_file"}, log_),
        router_(grants_, rules_, bus_, windows_, [this](PageCall& call) {
          if (call.name != "open_url") {
            return false;
          }
          log_.push_back("command " + call.name + " from " + call.window_label);
          call.reply.resolve(nullptr);
          return true;
        }) {
    EXPECT_TRUE(router_.add_facility(facility_).ok());
  }

  Answer call(const std::string& caller, std::string_view address, const std::string& op,
              const json& args = json::object()) {
    Answer answer;
    router_.route(caller, address, op, args, Reply([&answer](bool resolved, std::string text) {
                    ++answer.count;
                    answer.resolved = resolved;
                    answer.text = std::move(text);
                  }));
    return answer;
  }

  // Everything the windows, the facility and the commands were asked to do, then forgotten.
  std::vector<std::string> done() {
    std::vector<std::string> all = windows_.log;
    all.insert(all.end(), log_.begin(), log_.end());
    windows_.log.clear();
    log_.clear();
    return all;
  }

  GrantTable grants_ = test_grants();
  NavigationRules rules_;
  std::vector<std::string> delivered_;
  std::vector<std::string> log_;
  EventBus bus_;
  RecordingWindows windows_;
  RecordingFacility facility_;
  CallRouter router_;
};

struct Case {
  std::string caller;
  std::string address;
  std::string op;
  json args;
  bool resolved;
  std::string text;  // the JSON answer, or the refusal
  std::vector<std::string> done;
};

Case answered(std::string caller, std::string op, json args, std::string answer,
              std::vector<std::string> done = {}) {
  return Case{.caller = std::move(caller),
              .address = kOwnPage,
              .op = std::move(op),
              .args = std::move(args),
              .resolved = true,
              .text = std::move(answer),
              .done = std::move(done)};
}

Case refused(std::string caller, std::string op, json args, std::string why,
             std::string address = kOwnPage) {
  return Case{.caller = std::move(caller),
              .address = std::move(address),
              .op = std::move(op),
              .args = std::move(args),
              .resolved = false,
              .text = std::move(why),
              .done = {}};
}

std::string not_allowed(const std::string& op, const std::string& window) {
  return "operation \"" + op + "\" is not allowed for window \"" + window + "\"";
}

TEST_F(CallRouterTest, EachCallIsAnsweredOnceByWhatItNames) {
  const std::string foreign(kNotOwnPage);
  const json none = json::object();
  const std::vector<Case> cases = {
      // Only the application's own pages are answered, commands included.
      refused("main", "window.list", none, foreign, "https://example.com/"),
      refused("main", "window.list", none, foreign, ""),
      refused("main", "window.list", none, foreign, "about:blank"),
      refused("main", "window.list", none, foreign, "nuvik://localhost:8080/"),
      refused("chat-7", "open_url", {{"url", "https://x"}}, foreign, "https://evil.example/"),
      answered("main", "window.list", none, R"(["chat-7","group-1","main"])"),
      // Other names are the application's commands, which need no grant.
      answered("chat-7", "open_url", {{"url", "https://x"}}, "null",
               {"command open_url from chat-7"}),
      answered("other", "open_url", none, "null", {"command open_url from other"}),
      refused("chat-7", "frobnicate", none, R"(unknown command "frobnicate")"),
      refused("chat-7", "", none, R"(unknown command "")"),
      // The host's operations need a grant for the calling window, known to the host or not.
      refused("chat-7", "window.show", {{"label", "main"}}, not_allowed("window.show", "chat-7")),
      refused("main", "menu.new", none, not_allowed("menu.new", "main")),
      refused("other", "event.emit", {{"event", "x"}}, not_allowed("event.emit", "other")),
      refused("chat-7", "fs.exists", {{"path", "/x"}}, not_allowed("fs.exists", "chat-7")),
      // A facility gets its granted calls, with the scopes of the grants that allowed them.
      answered("main", "fs.exists", {{"path", "/x"}}, R"("facility")",
               {"facility fs.exists from main (main, nuvik://localhost, 1 scope)"}),
      answered("main", "fs.read_text_file", none, R"("facility")",
               {"facility fs.read_text_file from main (main, nuvik://localhost, 0 scope)"}),
      // Events: pages never send the host's own events.
      refused("main", "event.emit", {{"event", "host:close-requested"}},
              R"(event.emit: "host:close-requested" is the host's own event)"),
      refused("main", "event.emit_to", {{"event", "host:window-focus"}, {"label", "chat-7"}},
              R"(event.emit_to: "host:window-focus" is the host's own event)"),
      refused("main", "event.emit", {{"event", ""}},
              R"(event.emit: "event" must be a non-empty text)"),
      refused("main", "event.bogus", none, R"("event.bogus" is not available)"),
      answered("main", "event.emit", {{"event", "chat:send"}}, "[]"),
      // Windows: the one named, else the caller's own.
      answered("main", "window.show", {{"label", "chat-7"}}, "null", {"show chat-7"}),
      answered("main", "window.show", none, "null", {"show main"}),
      answered("main", "window.show", {{"label", nullptr}}, "null", {"show main"}),
      answered("main", "window.show", nullptr, "null", {"show main"}),
      refused("main", "window.show", {{"label", "chat-9"}}, R"(no window is labelled "chat-9")"),
      refused("main", "window.show", {{"label", 7}}, R"("label" must be a window label)"),
      refused("main", "window.show", 5, "window.show: the arguments must be an object"),
      answered("main", "window.set_focus", {{"label", "group-1"}}, "null", {"focus group-1"}),
      answered("main", "window.destroy", {{"label", "chat-7"}}, "null", {"destroy chat-7"}),
      answered("main", "window.request_user_attention", {{"label", "chat-7"}, {"kind", "critical"}},
               "null", {"attention chat-7 critical"}),
      answered("main", "window.request_user_attention", {{"label", "chat-7"}, {"kind", nullptr}},
               "null", {"attention chat-7 none"}),
      refused("main", "window.request_user_attention", {{"kind", "loud"}},
              R"(window.request_user_attention: "kind" is "critical" or null)"),
      // A page closes its own window only.
      answered("group-1", "window.close", none, "null", {"close group-1"}),
      answered("group-1", "window.close", {{"label", "group-1"}}, "null", {"close group-1"}),
      refused("group-1", "window.close", {{"label", "main"}}, "a page closes only its own window"),
      refused("main", "window.close", {{"label", "chat-7"}}, "a page closes only its own window"),
      // Questions go to the backend; what neither it nor the host knows is not available.
      answered("main", "window.title", {{"label", "chat-7"}}, R"("title of chat-7")"),
      answered("main", "window.toggle_maximize", none, "null", {"toggle main"}),
      refused("main", "window.hide", none, R"("window.hide" is not available)"),
      answered("main", "webview.list", none,
               R"([{"label":"chat-7","windowLabel":"chat-7"},)"
               R"({"label":"group-1","windowLabel":"group-1"},)"
               R"({"label":"main","windowLabel":"main"}])"),
      // Creating a window; the list has it from then on.
      refused("main", "window.create", {{"label", "chat-8"}},
              R"(window.create: "title" must be a text)"),
      refused("main", "window.create",
              {{"label", "main"}, {"title", "T"}, {"url", "/"}, {"width", 1}, {"height", 1}},
              R"(a window labelled "main" already exists)"),
      answered(
          "main", "window.create",
          {{"label", "chat-8"}, {"title", "T"}, {"url", "/chat"}, {"width", 300}, {"height", 400}},
          "null", {"open chat-8 /chat 300x400"}),
      answered("main", "window.list", none, R"(["chat-7","chat-8","group-1","main"])"),
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caller + " at \"" + c.address + "\": " + c.op + " " + c.args.dump());
    const Answer answer = call(c.caller, c.address, c.op, c.args);
    EXPECT_EQ(answer.count, 1);
    EXPECT_EQ(answer.resolved, c.resolved);
    EXPECT_EQ(answer.text, c.text);
    EXPECT_EQ(done(), c.done);
  }
}

TEST_F(CallRouterTest, AFacilityGetsTheGrantsOwnScopeRecords) {
  ASSERT_TRUE(call("main", kOwnPage, "fs.exists", {{"path", "/x"}}).resolved);
  ASSERT_EQ(facility_.last_scopes.size(), 1U);
  EXPECT_EQ(facility_.last_scopes[0], &grants_.scopes[0]);
}

TEST_F(CallRouterTest, EventsReachTheListenersOfTheirWindowsWithTheSendersLabel) {
  const Answer listened = call("chat-7", kOwnPage, "event.listen", {{"event", "chat:recv"}});
  ASSERT_TRUE(listened.resolved) << listened.text;
  const std::string id = listened.text;

  EXPECT_EQ(call("main", kOwnPage, "event.emit_to",
                 {{"event", "chat:recv"}, {"label", "chat-7"}, {"payload", {{"body", "hi"}}}})
                .text,
            R"(["chat-7"])");
  ASSERT_EQ(delivered_.size(), 1U);
  // A window that does not listen for it, or no window of that label: handed to nobody.
  EXPECT_EQ(
      call("main", kOwnPage, "event.emit_to", {{"event", "chat:recv"}, {"label", "main"}}).text,
      "[]");
  EXPECT_EQ(
      call("main", kOwnPage, "event.emit_to", {{"event", "chat:recv"}, {"label", "chat-9"}}).text,
      "[]");
  ASSERT_EQ(delivered_.size(), 1U);
  EXPECT_EQ(delivered_[0], "chat-7 #" + id + R"( {"event":"chat:recv","payload":{"body":"hi"},)" +
                               R"("id":)" + id + R"(,"sender":"main"})");

  // An event to all windows answers the windows that heard it.
  EXPECT_EQ(call("main", kOwnPage, "event.emit", {{"event", "chat:recv"}}).text, R"(["chat-7"])");
  delivered_.clear();

  // Only the window that listens removes its listener.
  EXPECT_EQ(call("main", kOwnPage, "event.unlisten", {{"id", std::stoull(id)}}).text, "false");
  EXPECT_EQ(call("chat-7", kOwnPage, "event.unlisten", {{"id", std::stoull(id)}}).text, "true");
  delivered_.clear();
  call("main", kOwnPage, "event.emit", {{"event", "chat:recv"}});
  EXPECT_TRUE(delivered_.empty());
}

TEST_F(CallRouterTest, DevelopmentBuildsAnswerTheServersPages) {
  rules_.dev_server_origin = "http://127.0.0.1:5173";
  EXPECT_TRUE(call("main", "http://127.0.0.1:5173/", "window.list").resolved);
  EXPECT_TRUE(call("main", kOwnPage, "window.list").resolved);
  EXPECT_EQ(call("main", "about:blank", "window.list").text, kNotOwnPage);
  EXPECT_EQ(call("main", "http://127.0.0.1:51730/", "window.list").text, kNotOwnPage);
}

TEST_F(CallRouterTest, AnOperationOfferedByTwoFacilitiesIsRefused) {
  std::vector<std::string> log;
  RecordingFacility second({"fs.write", "fs.exists"}, log);
  auto added = router_.add_facility(second);
  ASSERT_FALSE(added.ok());
  EXPECT_EQ(added.error().message, R"(the operation "fs.exists" is registered twice)");
}

TEST_F(CallRouterTest, WithoutCommandsEveryOtherNameIsUnknown) {
  CallRouter bare(grants_, rules_, bus_, windows_, CommandHandler{});
  Answer answer;
  bare.route("main", kOwnPage, "open_url", json::object(),
             Reply([&answer](bool resolved, std::string text) {
               ++answer.count;
               answer.resolved = resolved;
               answer.text = std::move(text);
             }));
  EXPECT_EQ(answer.count, 1);
  EXPECT_FALSE(answer.resolved);
  EXPECT_EQ(answer.text, R"(unknown command "open_url")");
}

}  // namespace
}  // namespace nuvik::platform
