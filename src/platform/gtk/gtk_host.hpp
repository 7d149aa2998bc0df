// The running host on GTK and WebKitGTK: its windows, the page bridge and the web process's
// recovery, all on the main thread. What a call does is decided by the call routing, what an
// event reaches by the event bus.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/app_context.hpp"
#include "platform/call_router.hpp"
#include "platform/event_bus.hpp"
#include "platform/gtk/navigation_policy.hpp"
#include "platform/gtk/page_bridge.hpp"
#include "platform/gtk/window_control.hpp"
#include "platform/gtk/window_set.hpp"
#include "platform/host.hpp"
#include "platform/task_runtime.hpp"

namespace nuvik::platform::gtk {

class GtkHost final : public WindowObserver {
 public:
  GtkHost(HostSettings settings, AppContext context);
  GtkHost(const GtkHost&) = delete;
  GtkHost& operator=(const GtkHost&) = delete;
  GtkHost(GtkHost&&) = delete;
  GtkHost& operator=(GtkHost&&) = delete;
  ~GtkHost() override;

  // Runs the event loop until the last window is gone.
  std::optional<HostError> run();

  void window_created(WindowRecord& window) override;
  void page_committed(WindowRecord& window) override;
  bool close_requested(WindowRecord& window) override;
  void focus_changed(WindowRecord& window, bool focused) override;
  void window_destroyed(const std::string& label, WebKitWebView* view) override;
  void page_ended(WindowRecord& window, ProcessEnd end) override;

 private:
  void handle_call(WebKitWebView* view, std::string op, nlohmann::json args, Reply reply);
  WebKitWebView* automation_view(bool first_request);
  static gboolean on_recover(gpointer self);
  void recover();

  HostSettings settings_;
  AppContext context_;
  TaskRuntime tasks_;
  GObjectPtr<WebKitWebContext> web_context_;
  GObjectPtr<WebKitSettings> view_settings_;
  NavigationRules navigation_;
  EventBus bus_;
  BridgeCall on_call_;
  std::unique_ptr<WindowSet> windows_;
  std::unique_ptr<GtkWindowControl> window_control_;
  std::unique_ptr<CallRouter> router_;
  int automation_windows_ = 0;
  RecoveryPacer recovery_pacer_;
  guint recovery_source_ = 0;
  ProcessEnd ended_because_ = ProcessEnd::crashed;
};

}  // namespace nuvik::platform::gtk
