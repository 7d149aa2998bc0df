// Keeps every view on the application's own origin: navigations elsewhere (top level or in a
// frame), new windows the host did not create, and dropped files are all refused.
#pragma once

#include <webkit2/webkit2.h>

#include <optional>
#include <string>

namespace nuvik::platform::gtk {

struct NavigationRules {
  std::optional<std::string> dev_server_origin;  // development builds also allow this origin
};

// `rules` must outlive the view.
void guard_navigation(WebKitWebView* view, const NavigationRules& rules);

bool navigation_allowed(const char* uri, const NavigationRules& rules);

}  // namespace nuvik::platform::gtk
