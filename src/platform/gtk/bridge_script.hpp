// The script the host puts into every page before the page's own scripts run: it defines
// `window.__nuvik`, the page's side of the bridge.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace nuvik::platform::gtk {

inline constexpr const char* kBridgeHandlerName = "nuvik";

// The script for a view whose window has `window_label`; its calls carry `token`.
std::string bridge_script(std::string_view window_label, std::string_view token);

// The call that hands one delivered event record to a listener of the page.
std::string dispatch_call(std::uint64_t listener_id, const std::string& record_json);

}  // namespace nuvik::platform::gtk
