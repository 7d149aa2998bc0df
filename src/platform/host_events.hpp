// The events the host sends a window's page about the window itself. The page side knows them by
// the same names; pages may listen to them but never send them.
#pragma once

#include <string_view>

#include "platform/event_bus.hpp"

namespace nuvik::platform {

inline constexpr std::string_view kWindowFocusEvent = "host:window-focus";
inline constexpr std::string_view kCloseRequestedEvent = "host:close-requested";
inline constexpr std::string_view kPastedPictureEvent = "host:pasted-picture";

// The user asked to close the window `label`. When its page listens for the request, the page
// hears it and runs its own close path (true); otherwise the window closes at once (false).
bool offer_close_to_page(EventBus& bus, std::string_view label);

// The window `label` gained or lost the focus.
void tell_focus(EventBus& bus, std::string_view label, bool focused);

// Whether the page of the window `label` takes pictures pasted from the system clipboard: it
// listens for them, addressed to its own window.
bool takes_pasted_pictures(const EventBus& bus, std::string_view label);

// Hands the page of the window `label` a pasted picture: its type and its bytes in base64.
void hand_pasted_picture(EventBus& bus, std::string_view label, std::string_view type,
                         std::string_view base64);

}  // namespace nuvik::platform
