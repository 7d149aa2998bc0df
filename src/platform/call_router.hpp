// A page's call, from the operation's name, its arguments and the calling window's label to what
// answers it: the application's commands, a facility, or the host's own event and window
// operations. The page must be one of the application's own and, for the host's operations,
// the grant table must allow the call. The backend lends its windows through WindowControl.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "platform/event_bus.hpp"
#include "platform/facility.hpp"
#include "platform/grants.hpp"
#include "platform/host_arguments.hpp"
#include "platform/navigation_rules.hpp"
#include "platform/page_call.hpp"
#include "platform/window_definition.hpp"

namespace nuvik::platform {

// The answer to a call from anything but one of the application's own pages.
inline constexpr std::string_view kNotOwnPage = "the host answers only the application's own pages";

// The backend's windows, each known by its label; called on the main thread only.
class WindowControl {
 public:
  WindowControl() = default;
  WindowControl(const WindowControl&) = delete;
  WindowControl& operator=(const WindowControl&) = delete;
  WindowControl(WindowControl&&) = delete;
  WindowControl& operator=(WindowControl&&) = delete;
  virtual ~WindowControl() = default;

  // The labels of the open windows, in label order.
  [[nodiscard]] virtual std::vector<std::string> labels() const = 0;
  [[nodiscard]] virtual bool has(std::string_view label) const = 0;
  // Creates and loads a window; a label in use is refused.
  virtual Result<void> open(const WindowDefinition& definition) = 0;
  // Answers a question about the window (or toggles its maximisation); nothing when `op` is
  // none of the backend's questions.
  virtual std::optional<Result<nlohmann::json>> query(std::string_view op, std::string_view label,
                                                      const WindowArguments& args) = 0;
  virtual void show(std::string_view label) = 0;
  virtual void focus(std::string_view label) = 0;
  // As the window manager's close button: the page may run its close path first.
  virtual void request_close(std::string_view label) = 0;
  virtual void destroy(std::string_view label) = 0;
  virtual void request_attention(std::string_view label, bool critical) = 0;
};

class CallRouter {
 public:
  // Everything given must outlive the router.
  CallRouter(const GrantTable& grants, const NavigationRules& rules, EventBus& bus,
             WindowControl& windows, CommandHandler commands);

  // The facility answers each of its operations; a name that another facility has is refused.
  Result<void> add_facility(Facility& facility);

  // Answers, through `reply`, a call of the page at `page_address` (empty: none known) in the
  // window `window_label`.
  void route(const std::string& window_label, std::string_view page_address, std::string op,
             nlohmann::json args, Reply reply);

 private:
  Result<nlohmann::json> run_builtin(const std::string& caller, std::string_view op,
                                     const nlohmann::json& args);
  Result<nlohmann::json> run_event_op(const std::string& caller, std::string_view op,
                                      const nlohmann::json& args);
  Result<nlohmann::json> run_window_op(const std::string& caller, std::string_view op,
                                       const nlohmann::json& args);

  const GrantTable& grants_;
  const NavigationRules& rules_;
  EventBus& bus_;
  WindowControl& windows_;
  CommandHandler commands_;
  std::map<std::string, Facility*, std::less<>> facility_ops_;
};

}  // namespace nuvik::platform
