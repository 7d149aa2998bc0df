#include "platform/host_events.hpp"

#include <optional>

namespace nuvik::platform {

bool offer_close_to_page(EventBus& bus, std::string_view label) {
  if (!bus.has_targeted_listener(kCloseRequestedEvent, label)) {
    return false;
  }
  bus.emit_to(label, kCloseRequestedEvent, nullptr, std::nullopt);
  return true;
}

void tell_focus(EventBus& bus, std::string_view label, bool focused) {
  bus.emit_to(label, kWindowFocusEvent, focused, std::nullopt);
}

}  // namespace nuvik::platform
