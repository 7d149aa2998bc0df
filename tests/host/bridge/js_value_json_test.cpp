// A page's message read from its JavaScript value: the same JSON as writing it out as text and
// parsing that, or a refusal where that would fail.
#include "platform/gtk/js_value_json.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/gtk/gobject_ptr.hpp"

namespace nuvik::platform::gtk {
namespace {

using nlohmann::json;

class JsValueJson : public ::testing::Test {
 protected:
  GObjectPtr<JSCValue> evaluate(const std::string& source) {
    return adopt(jsc_context_evaluate(context_.get(), source.c_str(), -1));
  }

  // What the bridge read before: the value as JSON text, parsed.
  json through_text(JSCValue* value) {
    GCharPtr text(jsc_value_to_json(value, 0));
    return json::parse(text.get());
  }

  GObjectPtr<JSCContext> context_ = adopt(jsc_context_new());
};

TEST_F(JsValueJson, GivesWhatTheJsonTextGave) {
  const std::vector<std::string> sources = {
      R"(({op: "event.listen", args: {event: "chat:history", target: null}, token: "ab12"}))",
      R"(({text: "line\n\"quoted\"\t\\ æøå 😀 \u0001", empty: ""}))",
      R"(({numbers: [0, -0, 1, -1, 1.5, -2.25, 2 ** 53 - 1, -(2 ** 53), 2 ** 63, 2 ** 64, -(2 ** 63), 1e20, 1e21, 1e-7]}))",
      R"(({odd: [NaN, Infinity, -Infinity, undefined, null, true, false]}))",
      R"(({skipped: undefined, kept: null, nested: {deeper: [[1, [2, {a: [3]}]], {}], none: []}}))",
      R"(({holes: [1, , 3], "key with \"quotes\"": 1, "ø": 2, 5: "five"}))",
      R"(({path: "/data/a\u0000/../../etc/passwd", "key\u0000with NUL": "b\u0000", tail: "\u0000"}))",
      R"(({when: new Date(0), map: new Map([[1, 2]]), boxed: new String("s"), flag: new Boolean(false)}))",
      R"(({bytes: new Uint8Array([1, 2, 255]), bare: Object.assign(Object.create(null), {a: 1})}))",
      R"(["top", "level", 1])",
      R"("a string")",
      R"(42)",
  };
  for (const std::string& source : sources) {
    GObjectPtr<JSCValue> value = evaluate(source);
    auto read = json_from_js_value(value.get());
    ASSERT_TRUE(read.has_value()) << source;
    // The text of both shows the number types too (1 and 1.0 differ).
    EXPECT_EQ(read->dump(), through_text(value.get()).dump()) << source;
  }
}

TEST_F(JsValueJson, CarriesALongTextWhole) {
  GObjectPtr<JSCValue> value =
      evaluate(R"(({path: "/x", text: "{\n  \"ü\": \"\\\\\"\n}".repeat(200000) + "😀"}))");
  auto read = json_from_js_value(value.get());
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, through_text(value.get()));
  EXPECT_EQ(read->at("text").get<std::string>().size(), 200000U * 16 + 4);
}

TEST_F(JsValueJson, RefusesWhatTheJsonTextCouldNotCarry) {
  const std::vector<std::string> sources = {
      R"(({text: "half a pair \uD83D"}))",
      R"(({list: ["\uDE00 alone"]}))",
      R"(({["\uD800"]: 1}))",
      R"((() => { const loop = {}; loop.self = loop; return {loop}; })())",
  };
  for (const std::string& source : sources) {
    GObjectPtr<JSCValue> value = evaluate(source);
    EXPECT_FALSE(json_from_js_value(value.get()).has_value()) << source;
  }
  // A refusal leaves nothing behind for the next message.
  GObjectPtr<JSCValue> next = evaluate(R"(({op: "window.list"}))");
  EXPECT_EQ(json_from_js_value(next.get()), json({{"op", "window.list"}}));
}

}  // namespace
}  // namespace nuvik::platform::gtk
