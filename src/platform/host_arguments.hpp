// The arguments of the host's own event and window operations, read without the toolkit. No
// reader throws, whatever JSON a page sends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "platform/window_definition.hpp"

namespace nuvik::platform {

enum class EventOp { emit, emit_to, listen, unlisten };

struct EventArguments {
  EventOp op = EventOp::emit;
  std::string event;                  // all but unlisten: not empty
  std::string label;                  // emit_to
  std::optional<std::string> target;  // listen
  nlohmann::json payload;             // emit, emit_to
  std::uint64_t id = 0;               // unlisten
};

// Nothing when `op` is not an event operation.
std::optional<Result<EventArguments>> read_event_arguments(std::string_view op,
                                                           const nlohmann::json& args);

struct Point {
  int x = 0;
  int y = 0;
};

struct WindowArguments {
  std::optional<std::string> label;            // the window acted on; none: the caller's own
  bool critical = false;                       // window.request_user_attention
  std::optional<WindowDefinition> definition;  // window.create
  std::optional<Point> point;                  // window.monitor_from_point
};

// The arguments of "window.<name>" as far as they do not depend on the windows there are.
Result<WindowArguments> read_window_arguments(std::string_view op, const nlohmann::json& args);

}  // namespace nuvik::platform
