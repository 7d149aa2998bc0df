// Events between the pages of all windows. The host keeps every page's listeners and delivers an
// event by calling the page-side dispatcher in the listener's view.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace nuvik::platform::gtk {

struct Listener {
  std::uint64_t id = 0;
  std::string event;
  WebKitWebView* view = nullptr;  // where the handler lives
  std::optional<std::string> target;
};

class EventBus {
 public:
  std::uint64_t listen(WebKitWebView* view, std::string event, std::optional<std::string> target);
  // Only the page that registered a listener may remove it.
  bool unlisten(WebKitWebView* view, std::uint64_t id);
  // Every listener of the view goes away (its page reloaded or closed).
  void forget(WebKitWebView* view);

  // To every listener of the event, in every window.
  void emit_to_all(std::string_view event, const nlohmann::json& payload);
  // To listeners without a target, in any window, and to listeners whose target is `label`.
  void emit_to(std::string_view label, std::string_view event, const nlohmann::json& payload);

  [[nodiscard]] bool has_targeted_listener(std::string_view event, std::string_view label) const;

 private:
  void deliver(const Listener& listener, const std::string& payload_text) const;

  std::vector<Listener> listeners_;
  std::uint64_t next_id_ = 1;
};

}  // namespace nuvik::platform::gtk
