// Events between the pages of all windows. The host keeps every page's listeners and hands each
// delivered record to the listener's page; a record names the window that sent it, as the host
// knows it, so that a page can tell whose request it acts on. Pages are known by the label of
// their window: each window shows one page at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.hpp"

namespace nuvik::platform {

class EventBus {
 public:
  // A page holds at most this many listeners; more registrations are refused.
  static constexpr std::size_t kMaxListenersPerPage = 1'000;

  // Hands a record (JSON text) to the listener `id` in the page of the window `window`.
  using Deliver =
      std::function<void(std::string_view window, std::uint64_t id, const std::string& record)>;

  explicit EventBus(Deliver deliver) : deliver_(std::move(deliver)) {}

  // A listener of the page in the window `window`. One with a target hears only events sent to all
  // windows and those sent to its own window that name that target.
  Result<std::uint64_t> listen(std::string window, std::string event,
                               std::optional<std::string> target);
  // Only the page that registered a listener may remove it.
  bool unlisten(std::string_view window, std::uint64_t id);
  // Every listener of the window's page goes away (the page reloaded, closed or ended).
  void forget(std::string_view window);

  // `sender` is the emitting window's label, or none for the host's own events.
  // To every listener of the event, in every window. Gives the windows whose pages were handed
  // it, each once, so that a sender can tell whether the window it counts on listens.
  std::vector<std::string> emit_to_all(std::string_view event, const nlohmann::json& payload,
                                       std::optional<std::string_view> sender);
  // To the listeners in the window labelled `label` only, whatever target others name. True when
  // that window's page was handed it: a sender learns whether the window it counts on listens.
  bool emit_to(std::string_view label, std::string_view event, const nlohmann::json& payload,
               std::optional<std::string_view> sender);

  // Whether a listener in the window `label` waits for the event addressed to that window.
  [[nodiscard]] bool has_targeted_listener(std::string_view event, std::string_view label) const;

  // Names the host keeps for its own events; pages may listen to them but never emit them.
  static bool is_reserved(std::string_view event);

 private:
  struct Listener {
    std::uint64_t id = 0;
    std::string event;
    std::string window;
    std::optional<std::string> target;
  };

  void deliver(const Listener& listener, const std::string& payload_text,
               const std::string& sender_text) const;

  Deliver deliver_;
  std::vector<Listener> listeners_;
  std::uint64_t next_id_ = 1;
};

}  // namespace nuvik::platform
