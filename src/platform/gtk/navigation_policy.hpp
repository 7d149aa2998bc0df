// Keeps every view where the navigation rules allow: navigations elsewhere (top level or in a
// frame), new windows the host did not create, and dropped files are all refused.
#pragma once

#include <webkit2/webkit2.h>

#include "platform/navigation_rules.hpp"

namespace nuvik::platform::gtk {

// `rules` must outlive the view.
void guard_navigation(WebKitWebView* view, const NavigationRules& rules);

}  // namespace nuvik::platform::gtk
