// The arguments of the event and window operations as the host reads them.
#include "platform/host_arguments.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace nuvik::platform {
namespace {

using nlohmann::json;

// These are the base window.create arguments. update merges extra over them, replacing keys of the
// same name, so window_of({{"width", 0}}) changes only the width from 420.
json window_of(json extra = json::object()) {
  json args = {{"label", "chat-7"},
               {"title", "Chat"},
               {"url", "/chat?uid=7"},
               {"width", 420},
               {"height", 520}};
  args.update(extra);
  return args;
}

// The reader returns an optional Result, empty for an op it does not handle. The check emit &&
// *emit needs both a handled op and a successful read.
TEST(EventArguments, EachOperationReadsItsOwn) {
  auto emit = read_event_arguments("event.emit", {{"event", "a"}, {"payload", {{"n", 1}}}});
  ASSERT_TRUE(emit && *emit);
  EXPECT_EQ(emit->value().op, EventOp::emit);
  EXPECT_EQ(emit->value().event, "a");
  EXPECT_EQ(emit->value().payload, json({{"n", 1}}));

  auto to = read_event_arguments("event.emit_to", {{"event", "a"}, {"label", "main"}});
  ASSERT_TRUE(to && *to);
  EXPECT_EQ(to->value().label, "main");
  // An absent payload reads as JSON null.
  EXPECT_TRUE(to->value().payload.is_null());

  auto listen = read_event_arguments("event.listen", {{"event", "a"}, {"target", "chat-7"}});
  ASSERT_TRUE(listen && *listen);
  EXPECT_EQ(listen->value().target, "chat-7");
  auto untargeted = read_event_arguments("event.listen", {{"event", "a"}, {"target", nullptr}});
  ASSERT_TRUE(untargeted && *untargeted);
  // A null target reads as no target.
  EXPECT_FALSE(untargeted->value().target);

  auto unlisten = read_event_arguments("event.unlisten", {{"id", 7U}});
  ASSERT_TRUE(unlisten && *unlisten);
  EXPECT_EQ(unlisten->value().id, 7U);

  // An unknown event op gives no Result at all.
  EXPECT_FALSE(read_event_arguments("event.other", json::object()));
}

// Each message starts with the op name and names the argument that failed.
TEST(EventArguments, RefusalsNameTheArgument) {
  struct Case {
    std::string op;
    json args;
    std::string message;
  };
  // An id of -1 or 1.5 is refused, so the id must be a whole number that is not negative.
  const std::vector<Case> cases = {
      {"event.emit", json::object(), "event.emit: \"event\" must be a non-empty text"},
      {"event.emit", {{"event", ""}}, "event.emit: \"event\" must be a non-empty text"},
      {"event.listen", {{"event", 5}}, "event.listen: \"event\" must be a non-empty text"},
      {"event.emit_to", {{"event", "a"}}, "event.emit_to: \"label\" must be a text"},
      {"event.unlisten", {{"id", -1}}, "event.unlisten: \"id\" must be a listener id"},
      {"event.unlisten", {{"id", 1.5}}, "event.unlisten: \"id\" must be a listener id"},
  };
  for (const Case& c : cases) {
    auto read = read_event_arguments(c.op, c.args);
    ASSERT_TRUE(read && !*read) << c.op << " " << c.args;
    EXPECT_EQ(read->error().message, c.message);
  }
}

// Fault: the payload was read with json::value(), which throws for arguments that are not an
// object; the exception left the signal handler and ended the host.
TEST(EventArguments, ArgumentsThatAreNotAnObjectAreRefusedNotThrown) {
  // JSON null is left out of this list on purpose: it passes the object check and fails later, on
  // "event".
  for (const json& args : {json(5), json("x"), json::array({1}), json(true)}) {
    for (const char* op : {"event.emit", "event.emit_to", "event.listen", "event.unlisten"}) {
      std::optional<Result<EventArguments>> read;
      EXPECT_NO_THROW(read = read_event_arguments(op, args)) << op << " " << args;
      ASSERT_TRUE(read && !*read) << op << " " << args;
      EXPECT_EQ(read->error().message, std::string(op) + ": the arguments must be an object");
    }
  }
  // Null arguments get the missing-event message, not the arguments-must-be-an-object one.
  auto null_args = read_event_arguments("event.emit", json());
  ASSERT_TRUE(null_args && !*null_args);
  EXPECT_EQ(null_args->error().message, "event.emit: \"event\" must be a non-empty text");
}

// An absent label, a null label, and null arguments all target the caller.
TEST(WindowArguments, TheTargetIsTheCallerUnlessALabelIsGiven) {
  EXPECT_FALSE(read_window_arguments("window.show", json::object()).value().label);
  EXPECT_FALSE(read_window_arguments("window.show", {{"label", nullptr}}).value().label);
  EXPECT_FALSE(read_window_arguments("window.show", json()).value().label);
  EXPECT_EQ(read_window_arguments("window.show", {{"label", "main"}}).value().label, "main");
  auto refused = read_window_arguments("window.show", {{"label", 7}});
  ASSERT_FALSE(refused);
  // Unlike the other window refusals, this message has no op prefix.
  EXPECT_EQ(refused.error().message, "\"label\" must be a window label");
}

// critical is true only for the text "critical". A null or absent kind means false, and any other
// text is refused.
TEST(WindowArguments, AttentionIsCriticalOrNothing) {
  EXPECT_TRUE(read_window_arguments("window.request_user_attention", {{"kind", "critical"}})
                  .value()
                  .critical);
  EXPECT_FALSE(
      read_window_arguments("window.request_user_attention", {{"kind", nullptr}}).value().critical);
  EXPECT_FALSE(
      read_window_arguments("window.request_user_attention", json::object()).value().critical);
  auto refused = read_window_arguments("window.request_user_attention", {{"kind", "info"}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message,
            "window.request_user_attention: \"kind\" is \"critical\" or null");
}

// Fault: "kind" was read with json::value(), which throws for arguments that are not an object.
TEST(WindowArguments, ArgumentsThatAreNotAnObjectAreRefusedNotThrown) {
  for (const char* op : {"window.request_user_attention", "window.monitor_from_point",
                         "window.create", "window.show", "window.list"}) {
    // The Result starts as an error so it can be assigned inside EXPECT_NO_THROW. ASSERT_FALSE
    // then sees the reader's own error, which the message check confirms.
    Result<WindowArguments> read = make_error("unset");
    EXPECT_NO_THROW(read = read_window_arguments(op, json::array({1}))) << op;
    ASSERT_FALSE(read) << op;
    EXPECT_EQ(read.error().message, std::string(op) + ": the arguments must be an object");
  }
}

// A minHeight of 400.9 is read as 400, so fractional sizes are cut down to a whole number of
// pixels.
TEST(WindowArguments, CreateReadsTheDefinition) {
  auto read = read_window_arguments(
      "window.create", window_of({{"resizable", false}, {"minWidth", 360}, {"minHeight", 400.9}}));
  ASSERT_TRUE(read) << read.error().message;
  const auto& definition = *read.value().definition;
  EXPECT_EQ(definition.label, "chat-7");
  EXPECT_EQ(definition.title, "Chat");
  EXPECT_EQ(definition.url, "/chat?uid=7");
  EXPECT_EQ(definition.width, 420);
  EXPECT_EQ(definition.height, 520);
  EXPECT_FALSE(definition.resizable);
  EXPECT_EQ(definition.min_width, 360);
  EXPECT_EQ(definition.min_height, 400);

  auto plain = read_window_arguments("window.create", window_of());
  ASSERT_TRUE(plain);
  EXPECT_TRUE(plain.value().definition->resizable);
  // When resizable and minWidth are absent, resizable defaults to true and there is no minimum
  // width.
  EXPECT_FALSE(plain.value().definition->min_width);

  auto no_title = read_window_arguments("window.create", window_of({{"title", nullptr}}));
  ASSERT_FALSE(no_title);
  // title must be text, and null is refused.
  EXPECT_EQ(no_title.error().message, "window.create: \"title\" must be a text");
}

// Fault: sizes were converted with get<int>(), so 2^32 + 420 became 420 and was accepted, and a
// number beyond int (1e300) was an undefined conversion.
TEST(WindowArguments, SizesOutOfIntRangeAreRefusedNotWrapped) {
  // 4294967716 is 2^32 + 420. 16385 is one past the 16384 that is accepted below. 0.5 is refused
  // even though 400.9 is accepted as 400.
  const std::vector<json> sizes = {
      json(4294967716ULL), json(1e300),
      json(-1e300),        json(0),
      json(-420),          json(16385),
      json(0.5),           json(std::numeric_limits<double>::infinity())};
  // width and height share one message, while minWidth has its own.
  for (const json& size : sizes) {
    for (const char* name : {"width", "height"}) {
      auto read = read_window_arguments("window.create", window_of({{name, size}}));
      ASSERT_FALSE(read) << name << " " << size;
      EXPECT_EQ(read.error().message,
                "window.create: \"width\" and \"height\" must be sizes in pixels");
    }
    auto min = read_window_arguments("window.create", window_of({{"minWidth", size}}));
    ASSERT_FALSE(min) << size;
    EXPECT_EQ(min.error().message, "window.create: \"minWidth\" must be a size in pixels");
  }
  // 16384 is accepted, so the upper bound includes it.
  EXPECT_TRUE(read_window_arguments("window.create", window_of({{"width", 16384}})));
}

// Fault: "resizable" was read with json::value(…, true), which throws for a value that is not a
// boolean.
TEST(WindowArguments, ResizableThatIsNotABooleanIsRefusedNotThrown) {
  // A text, a number, or an object as resizable is refused. Null is accepted and keeps the default
  // true.
  for (const json& value : {json("yes"), json(1), json::object()}) {
    Result<WindowArguments> read = make_error("unset");
    EXPECT_NO_THROW(read =
                        read_window_arguments("window.create", window_of({{"resizable", value}})));
    ASSERT_FALSE(read) << value;
    EXPECT_EQ(read.error().message, "window.create: \"resizable\" must be a boolean");
  }
  auto null_value = read_window_arguments("window.create", window_of({{"resizable", nullptr}}));
  ASSERT_TRUE(null_value);
  EXPECT_TRUE(null_value.value().definition->resizable);
}

// Fault: the point was converted with get<int>(), undefined for numbers beyond int.
TEST(WindowArguments, AMonitorPointOutOfIntRangeIsRefused) {
  // 10.7 is read as 10, and negative coordinates are allowed.
  auto read = read_window_arguments("window.monitor_from_point", {{"x", 10.7}, {"y", -20}});
  ASSERT_TRUE(read);
  EXPECT_EQ(read.value().point->x, 10);
  EXPECT_EQ(read.value().point->y, -20);
  // 2147483648 is one past the int maximum and -2147483649 one below the int minimum. The text "1"
  // is refused with the same message.
  for (const json& bad : {json(1e300), json(2147483648LL), json(-2147483649LL), json("1")}) {
    auto refused = read_window_arguments("window.monitor_from_point", {{"x", bad}, {"y", 0}});
    ASSERT_FALSE(refused) << bad;
    EXPECT_EQ(refused.error().message,
              "window.monitor_from_point: \"x\" and \"y\" must be numbers");
  }
}

}  // namespace
}  // namespace nuvik::platform
