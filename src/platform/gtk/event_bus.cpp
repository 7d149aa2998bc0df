#include "platform/gtk/event_bus.hpp"

#include <algorithm>

#include "platform/gtk/bridge_script.hpp"

namespace nuvik::platform::gtk {

std::uint64_t EventBus::listen(WebKitWebView* view, std::string event,
                               std::optional<std::string> target) {
  const std::uint64_t id = next_id_++;
  listeners_.push_back(Listener{id, std::move(event), view, std::move(target)});
  return id;
}

bool EventBus::unlisten(WebKitWebView* view, std::uint64_t id) {
  const auto removed = std::erase_if(listeners_, [&](const Listener& listener) {
    return listener.id == id && listener.view == view;
  });
  return removed > 0;
}

void EventBus::forget(WebKitWebView* view) {
  std::erase_if(listeners_, [view](const Listener& listener) { return listener.view == view; });
}

namespace {

std::string json_text(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

void EventBus::emit_to_all(std::string_view event, const nlohmann::json& payload) {
  const std::string payload_text = json_text(payload);
  for (const Listener& listener : listeners_) {
    if (listener.event == event) {
      deliver(listener, payload_text);
    }
  }
}

void EventBus::emit_to(std::string_view label, std::string_view event,
                       const nlohmann::json& payload) {
  const std::string payload_text = json_text(payload);
  for (const Listener& listener : listeners_) {
    if (listener.event == event && (!listener.target || *listener.target == label)) {
      deliver(listener, payload_text);
    }
  }
}

bool EventBus::has_targeted_listener(std::string_view event, std::string_view label) const {
  return std::any_of(listeners_.begin(), listeners_.end(), [&](const Listener& listener) {
    return listener.event == event && listener.target && *listener.target == label;
  });
}

// Delivery only queues a script in the listener's view, so the list cannot change meanwhile.
void EventBus::deliver(const Listener& listener, const std::string& payload_text) const {
  const std::string record = R"({"event":)" + json_text(listener.event) + R"(,"payload":)" +
                             payload_text + R"(,"id":)" + std::to_string(listener.id) + "}";
  const std::string call = dispatch_call(listener.id, record);
  webkit_web_view_evaluate_javascript(listener.view, call.c_str(), static_cast<gssize>(call.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace nuvik::platform::gtk
