#include "platform/gtk/automation.hpp"

#include <cstdlib>
#include <utility>

namespace nuvik::platform::gtk {
namespace {

struct AutomationState {
  PackageInfo package;
  AutomationViews views;
  bool first_window_given = false;
};

WebKitWebView* on_create_web_view(WebKitAutomationSession* /*session*/, gpointer data) {
  auto* state = static_cast<AutomationState*>(data);
  const bool first = !state->first_window_given;
  state->first_window_given = true;
  return state->views(first);
}

void on_automation_started(WebKitWebContext* /*context*/, WebKitAutomationSession* session,
                           gpointer data) {
  const auto* state = static_cast<const AutomationState*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, state->package.package_name.c_str());
  const SemanticVersion& version = state->package.version;
  webkit_application_info_set_version(info, version.major, version.minor, version.patch);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
}

}  // namespace

bool automation_requested() {
#ifdef NUVIK_AUTOMATION
  // Read once, on the main thread, before any other thread exists.
  const char* server = std::getenv("WEBKIT_INSPECTOR_SERVER");  // NOLINT(concurrency-mt-unsafe)
  return server != nullptr && *server != '\0';
#else
  return false;
#endif
}

void allow_automation(WebKitWebContext* context, const PackageInfo& package,
                      AutomationViews views) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  // Lives as long as the context, which lives until the process ends.
  auto* state = new AutomationState{package, std::move(views)};
  g_object_set_data_full(G_OBJECT(context), "nuvik-automation", state,
                         [](gpointer data) { delete static_cast<AutomationState*>(data); });
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), state);
}

}  // namespace nuvik::platform::gtk
