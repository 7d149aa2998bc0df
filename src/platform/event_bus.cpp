#include "platform/event_bus.hpp"

#include <algorithm>
#include <utility>

#include "base/with_op.hpp"
#include "platform/operation_names.hpp"

namespace nuvik::platform {
namespace {

constexpr std::string_view kReservedPrefix = "host:";

std::string json_text(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string sender_text(std::optional<std::string_view> sender) {
  return sender ? json_text(std::string(*sender)) : std::string("null");
}

}  // namespace

Result<std::uint64_t> EventBus::listen(std::string window, std::string event,
                                       std::optional<std::string> target) {
  const auto held =
      std::count_if(listeners_.begin(), listeners_.end(),
                    [&window](const Listener& listener) { return listener.window == window; });
  if (static_cast<std::size_t>(held) >= kMaxListenersPerPage) {
    return make_error(base::with_op(
        ops::kEventListen,
        "a page holds at most " + std::to_string(kMaxListenersPerPage) + " listeners"));
  }
  const std::uint64_t id = next_id_++;
  listeners_.push_back(Listener{id, std::move(event), std::move(window), std::move(target)});
  return id;
}

bool EventBus::unlisten(std::string_view window, std::uint64_t id) {
  const auto removed = std::erase_if(listeners_, [&](const Listener& listener) {
    return listener.id == id && listener.window == window;
  });
  return removed > 0;
}

void EventBus::forget(std::string_view window) {
  std::erase_if(listeners_,
                [window](const Listener& listener) { return listener.window == window; });
}

std::vector<std::string> EventBus::emit_to_all(std::string_view event,
                                               const nlohmann::json& payload,
                                               std::optional<std::string_view> sender) {
  const std::string payload_text = json_text(payload);
  const std::string from = sender_text(sender);
  std::vector<std::string> heard_in;
  for (const Listener& listener : listeners_) {
    if (listener.event == event) {
      deliver(listener, payload_text, from);
      if (std::find(heard_in.begin(), heard_in.end(), listener.window) == heard_in.end()) {
        heard_in.push_back(listener.window);
      }
    }
  }
  return heard_in;
}

bool EventBus::emit_to(std::string_view label, std::string_view event,
                       const nlohmann::json& payload, std::optional<std::string_view> sender) {
  const std::string payload_text = json_text(payload);
  const std::string from = sender_text(sender);
  bool handed = false;
  for (const Listener& listener : listeners_) {
    if (listener.event == event && listener.window == label &&
        (!listener.target || *listener.target == label)) {
      deliver(listener, payload_text, from);
      handed = true;
    }
  }
  return handed;
}

bool EventBus::has_targeted_listener(std::string_view event, std::string_view label) const {
  return std::any_of(listeners_.begin(), listeners_.end(), [&](const Listener& listener) {
    return listener.event == event && listener.window == label && listener.target &&
           *listener.target == label;
  });
}

bool EventBus::is_reserved(std::string_view event) {
  return event.starts_with(kReservedPrefix);
}

// Delivery only queues a call in the listener's page, so the list cannot change meanwhile.
void EventBus::deliver(const Listener& listener, const std::string& payload_text,
                       const std::string& sender_text) const {
  const std::string record = R"({"event":)" + json_text(listener.event) + R"(,"payload":)" +
                             payload_text + R"(,"id":)" + std::to_string(listener.id) +
                             R"(,"sender":)" + sender_text + "}";
  deliver_(listener.window, listener.id, record);
}

}  // namespace nuvik::platform
