#include "platform/gtk/navigation_policy.hpp"

#include <gtk/gtk.h>

namespace nuvik::platform::gtk {
namespace {

gboolean decide(WebKitWebView* /*view*/, WebKitPolicyDecision* decision,
                WebKitPolicyDecisionType type, gpointer user_data) {
  const auto& rules = *static_cast<const NavigationRules*>(user_data);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(navigation);
      WebKitURIRequest* request = webkit_navigation_action_get_request(action);
      const char* uri = webkit_uri_request_get_uri(request);
      if (uri != nullptr && navigation_allowed(uri, rules)) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
    default:
      return FALSE;
  }
}

// window.open() and target="_blank" never make a window of their own.
GtkWidget* refuse_new_view(WebKitWebView* /*view*/, WebKitNavigationAction* /*action*/,
                           gpointer /*user_data*/) {
  return nullptr;
}

}  // namespace

void guard_navigation(WebKitWebView* view, const NavigationRules& rules) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide), const_cast<NavigationRules*>(&rules));
  g_signal_connect(view, "create", G_CALLBACK(refuse_new_view), nullptr);
  gtk_drag_dest_unset(GTK_WIDGET(view));
}

}  // namespace nuvik::platform::gtk
