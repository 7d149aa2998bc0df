#include "platform/host_arguments.hpp"

#include <cmath>
#include <limits>
#include <utility>

#include "base/json_member.hpp"
#include "base/with_op.hpp"
#include "platform/operation_names.hpp"

namespace nuvik::platform {
namespace {

using base::member;
using base::with_op;
using nlohmann::json;

constexpr int kLargestSize = 16384;

Result<void> object_or_null(std::string_view op, const json& args) {
  if (!args.is_null() && !args.is_object()) {
    return make_error(with_op(op, "the arguments must be an object"));
  }
  return {};
}

Result<std::string> text_argument(const json& args, std::string_view op, std::string_view name) {
  const json* found = member(args, name);
  if (found == nullptr || !found->is_string()) {
    return make_error(with_op(op, "\"" + std::string(name) + "\" must be a text"));
  }
  return found->get<std::string>();
}

// The number as an int when it is one within [low, high]; fractions are cut off. Any other
// value, a number out of range included, gives nothing, never a wrapped or undefined int.
std::optional<int> int_within(const json& value, int low, int high) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (high < 0 || number > static_cast<std::uint64_t>(high)) {
      return std::nullopt;
    }
    return static_cast<int>(number);
  }
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number < low || number > high) {
      return std::nullopt;
    }
    return static_cast<int>(number);
  }
  if (value.is_number_float()) {
    const double number = std::trunc(value.get<double>());
    if (!std::isfinite(number) || number < low || number > high) {
      return std::nullopt;
    }
    return static_cast<int>(number);
  }
  return std::nullopt;
}

// Absent or not a number: nothing. A number must be a size in pixels.
Result<std::optional<int>> optional_size(const json& args, std::string_view name) {
  const json* found = member(args, name);
  if (found == nullptr || !found->is_number()) {
    return std::optional<int>();
  }
  auto size = int_within(*found, 1, kLargestSize);
  if (!size) {
    return make_error(
        with_op(ops::kWindowCreate, "\"" + std::string(name) + "\" must be a size in pixels"));
  }
  return size;
}

Result<WindowDefinition> read_definition(const json& args) {
  auto label = text_argument(args, ops::kWindowCreate, "label");
  auto title = text_argument(args, ops::kWindowCreate, "title");
  auto url = text_argument(args, ops::kWindowCreate, "url");
  for (const auto* text : {&label, &title, &url}) {
    if (!*text) {
      return text->error();
    }
  }
  const json* width = member(args, "width");
  const json* height = member(args, "height");
  const auto w = width == nullptr ? std::nullopt : int_within(*width, 1, kLargestSize);
  const auto h = height == nullptr ? std::nullopt : int_within(*height, 1, kLargestSize);
  if (!w || !h) {
    return make_error(
        with_op(ops::kWindowCreate, R"("width" and "height" must be sizes in pixels)"));
  }
  WindowDefinition definition;
  definition.label = std::move(label).value();
  definition.title = std::move(title).value();
  definition.url = std::move(url).value();
  definition.width = *w;
  definition.height = *h;
  if (const json* resizable = member(args, "resizable"); resizable && !resizable->is_null()) {
    if (!resizable->is_boolean()) {
      return make_error(with_op(ops::kWindowCreate, R"("resizable" must be a boolean)"));
    }
    definition.resizable = resizable->get<bool>();
  }
  for (auto [name, slot] : {std::pair{"minWidth", &definition.min_width},
                            std::pair{"minHeight", &definition.min_height}}) {
    auto size = optional_size(args, name);
    if (!size) {
      return size.error();
    }
    *slot = size.value();
  }
  return definition;
}

Result<Point> read_point(const json& args) {
  const json* x = member(args, "x");
  const json* y = member(args, "y");
  constexpr int kLow = std::numeric_limits<int>::min();
  constexpr int kHigh = std::numeric_limits<int>::max();
  const auto px = x == nullptr ? std::nullopt : int_within(*x, kLow, kHigh);
  const auto py = y == nullptr ? std::nullopt : int_within(*y, kLow, kHigh);
  if (!px || !py) {
    return make_error(with_op(ops::kWindowMonitorFromPoint, R"("x" and "y" must be numbers)"));
  }
  return Point{*px, *py};
}

}  // namespace

std::optional<Result<EventArguments>> read_event_arguments(std::string_view op, const json& args) {
  EventArguments read;
  if (op == ops::kEventEmit) {
    read.op = EventOp::emit;
  } else if (op == ops::kEventEmitTo) {
    read.op = EventOp::emit_to;
  } else if (op == ops::kEventListen) {
    read.op = EventOp::listen;
  } else if (op == ops::kEventUnlisten) {
    read.op = EventOp::unlisten;
  } else {
    return std::nullopt;
  }
  if (auto shape = object_or_null(op, args); !shape) {
    return Result<EventArguments>(shape.error());
  }
  if (read.op == EventOp::unlisten) {
    const json* id = member(args, "id");
    if (id == nullptr || !id->is_number_unsigned()) {
      return Result<EventArguments>(
          make_error(with_op(ops::kEventUnlisten, R"("id" must be a listener id)")));
    }
    read.id = id->get<std::uint64_t>();
    return Result<EventArguments>(std::move(read));
  }
  const json* event = member(args, "event");
  if (event == nullptr || !event->is_string() || event->get_ref<const std::string&>().empty()) {
    return Result<EventArguments>(make_error(with_op(op, "\"event\" must be a non-empty text")));
  }
  read.event = event->get<std::string>();
  if (read.op == EventOp::listen) {
    // A target that is not a text is no target, as before.
    if (const json* target = member(args, "target"); target && target->is_string()) {
      read.target = target->get<std::string>();
    }
    return Result<EventArguments>(std::move(read));
  }
  if (read.op == EventOp::emit_to) {
    auto label = text_argument(args, ops::kEventEmitTo, "label");
    if (!label) {
      return Result<EventArguments>(label.error());
    }
    read.label = std::move(label).value();
  }
  if (const json* payload = member(args, "payload")) {
    read.payload = *payload;
  }
  return Result<EventArguments>(std::move(read));
}

Result<WindowArguments> read_window_arguments(std::string_view op, const json& args) {
  if (auto shape = object_or_null(op, args); !shape) {
    return shape.error();
  }
  WindowArguments read;
  if (op == ops::kWindowList) {
    return read;
  }
  if (op == ops::kWindowCreate) {
    auto definition = read_definition(args);
    if (!definition) {
      return definition.error();
    }
    read.definition = std::move(definition).value();
    return read;
  }
  if (const json* label = member(args, "label"); label && !label->is_null()) {
    if (!label->is_string()) {
      return make_error("\"label\" must be a window label");
    }
    read.label = label->get<std::string>();
  }
  if (op == ops::kWindowMonitorFromPoint) {
    auto point = read_point(args);
    if (!point) {
      return point.error();
    }
    read.point = point.value();
  } else if (op == ops::kWindowRequestUserAttention) {
    const json* kind = member(args, "kind");
    if (kind != nullptr && !kind->is_null() && *kind != "critical") {
      return make_error(
          with_op(ops::kWindowRequestUserAttention, R"("kind" is "critical" or null)"));
    }
    read.critical = kind != nullptr && *kind == "critical";
  }
  return read;
}

}  // namespace nuvik::platform
