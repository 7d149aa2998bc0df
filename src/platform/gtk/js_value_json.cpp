#include "platform/gtk/js_value_json.hpp"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/gtk/gobject_ptr.hpp"

namespace nuvik::platform::gtk {
namespace {

using nlohmann::json;

constexpr int kMaxDepth = 512;
constexpr double kTwoTo53 = 9007199254740992.0;

// What the walk needs to know of a string or an object; kept in the context it runs in.
constexpr const char* kKindName = "__nuvikJsonKind";
constexpr const char* kKindSource = R"js((value) => {
  if (typeof value === "string") return value.isWellFormed() ? 1 : 0;
  if (Array.isArray(value)) return 2;
  const prototype = Object.getPrototypeOf(value);
  if (prototype !== Object.prototype && prototype !== null) return 3;
  const keys = Object.keys(value);
  if (!keys.every((key) => key.isWellFormed())) return 0;
  return keys.some((key) => key.includes("\0")) ? 3 : 4;
})js";

enum class Kind : std::uint8_t { refused = 0, string = 1, array = 2, other_object = 3, plain = 4 };

struct GStrvFree {
  void operator()(gchar** list) const { g_strfreev(list); }
};

class Walk {
 public:
  explicit Walk(JSCContext* context) {
    kind_ = adopt(jsc_context_get_value(context, kKindName));
    if (!jsc_value_is_function(kind_.get())) {
      kind_ = adopt(jsc_context_evaluate(context, kKindSource, -1));
      jsc_context_set_value(context, kKindName, kind_.get());
    }
  }

  // Writes the value into `out`; false when the message cannot be carried as JSON.
  bool read(JSCValue* value, json& out, int depth) {
    if (depth > kMaxDepth) {
      return false;
    }
    if (jsc_value_is_null(value) || jsc_value_is_undefined(value)) {
      out = nullptr;
      return true;
    }
    if (jsc_value_is_boolean(value)) {
      out = jsc_value_to_boolean(value) != FALSE;
      return true;
    }
    if (jsc_value_is_number(value)) {
      return read_number(value, out);
    }
    switch (kind_of(value)) {
      case Kind::string:
        return read_string(value, out);
      case Kind::array:
        return read_array(value, out, depth);
      case Kind::plain:
        return read_object(value, out, depth);
      case Kind::other_object:
        return read_as_text(value, out);
      case Kind::refused:
        return false;
    }
    return false;
  }

 private:
  Kind kind_of(JSCValue* value) {
    GObjectPtr<JSCValue> kind =
        adopt(jsc_value_function_call(kind_.get(), JSC_TYPE_VALUE, value, G_TYPE_NONE));
    if (kind == nullptr || !jsc_value_is_number(kind.get())) {
      return Kind::refused;
    }
    const int code = jsc_value_to_int32(kind.get());
    return code >= 0 && code <= static_cast<int>(Kind::plain) ? static_cast<Kind>(code)
                                                              : Kind::refused;
  }

  // Integers that a double holds exactly as integers, fractions as doubles. Larger integers and
  // the values JSON has no number for go as their text would: that text rounds to the shortest
  // digits, and not to what the double holds.
  static bool read_number(JSCValue* value, json& out) {
    const double number = jsc_value_to_double(value);
    if (!std::isfinite(number)) {
      return read_as_text(value, out);
    }
    if (std::trunc(number) != number) {
      out = number;
    } else if (std::fabs(number) >= kTwoTo53) {
      return read_as_text(value, out);
    } else if (number >= 0) {
      out = static_cast<std::uint64_t>(number);
    } else {
      out = static_cast<std::int64_t>(number);
    }
    return true;
  }

  // Read with its length: a text may hold NUL characters, which must reach the checks whole.
  static bool read_string(JSCValue* value, json& out) {
    const GBytesPtr bytes(jsc_value_to_string_as_bytes(value));
    if (bytes == nullptr) {
      return false;
    }
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
    out = std::string(data == nullptr ? "" : data, size);
    return true;
  }

  bool read_array(JSCValue* value, json& out, int depth) {
    GObjectPtr<JSCValue> length = adopt(jsc_value_object_get_property(value, "length"));
    const auto count = static_cast<guint>(jsc_value_to_double(length.get()));
    out = json::array();
    for (guint index = 0; index < count; ++index) {
      GObjectPtr<JSCValue> item = adopt(jsc_value_object_get_property_at_index(value, index));
      json element;
      if (!read(item.get(), element, depth + 1)) {
        return false;
      }
      out.push_back(std::move(element));
    }
    return true;
  }

  bool read_object(JSCValue* value, json& out, int depth) {
    out = json::object();
    std::unique_ptr<gchar*, GStrvFree> names(jsc_value_object_enumerate_properties(value));
    for (gchar** name = names.get(); name != nullptr && *name != nullptr; ++name) {
      GObjectPtr<JSCValue> member = adopt(jsc_value_object_get_property(value, *name));
      if (jsc_value_is_undefined(member.get())) {
        continue;  // JSON leaves such a member out
      }
      json element;
      if (!read(member.get(), element, depth + 1)) {
        return false;
      }
      out[*name] = std::move(element);
    }
    return true;
  }

  // Anything but a plain object or array (a date, say) goes as its JSON text would.
  static bool read_as_text(JSCValue* value, json& out) {
    GCharPtr text(jsc_value_to_json(value, 0));
    if (text == nullptr) {
      return false;
    }
    out = json::parse(text.get(), nullptr, false);
    return !out.is_discarded();
  }

  GObjectPtr<JSCValue> kind_;
};

}  // namespace

std::optional<nlohmann::json> json_from_js_value(JSCValue* value) {
  JSCContext* context = jsc_value_get_context(value);
  Walk walk(context);
  json out;
  const bool read = walk.read(value, out, 0);
  // A failed call leaves its exception behind; the next message starts clean.
  jsc_context_clear_exception(context);
  if (!read) {
    return std::nullopt;
  }
  return out;
}

}  // namespace nuvik::platform::gtk
