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

bool takes_pasted_pictures(const EventBus& bus, std::string_view label) {
  return bus.has_targeted_listener(kPastedPictureEvent, label);
}

void hand_pasted_picture(EventBus& bus, std::string_view label, std::string_view type,
                         std::string_view base64) {
  bus.emit_to(label, kPastedPictureEvent, {{"type", type}, {"base64", base64}}, std::nullopt);
}

}  // namespace nuvik::platform
