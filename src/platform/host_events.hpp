// The events the host sends a window's page about the window itself. The page side knows them by
// the same names; pages may listen to them but never send them.
#pragma once

#include <string_view>

#include "platform/event_bus.hpp"

namespace nuvik::platform {

inline constexpr std::string_view kWindowFocusEvent = "host:window-focus";
inline constexpr std::string_view kCloseRequestedEvent = "host:close-requested";

// The user asked to close the window `label`. When its page listens for the request, the page
// hears it and runs its own close path (true); otherwise the window closes at once (false).
bool offer_close_to_page(EventBus& bus, std::string_view label);

// The window `label` gained or lost the focus.
void tell_focus(EventBus& bus, std::string_view label, bool focused);

}  // namespace nuvik::platform
