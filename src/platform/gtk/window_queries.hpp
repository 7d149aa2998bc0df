// The read-only questions a page may ask about a window, and toggling maximisation.
#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "platform/gtk/window_set.hpp"
#include "platform/host_arguments.hpp"

namespace nuvik::platform::gtk {

// Answers "window.<name>" for `window`; nothing when `operation` is not a window query.
std::optional<Result<nlohmann::json>> answer_window_query(std::string_view operation,
                                                          WindowRecord& window,
                                                          const WindowArguments& args);

}  // namespace nuvik::platform::gtk
