// Lets WebKitWebDriver drive the program. Only builds configured for tests allow it, and only
// when the driver has started the program (it sets WEBKIT_INSPECTOR_SERVER).
#pragma once

#include <webkit2/webkit2.h>

#include <functional>

#include "platform/app_context.hpp"

namespace nuvik::platform::gtk {

// Whether this run is driven by the automation driver.
bool automation_requested();

// Gives the view for a window request of the driver: the program's own main window for the first
// request of a session, a new window for each later one.
using AutomationViews = std::function<WebKitWebView*(bool first_request)>;

// Allows automation on the context.
// The driver's session reports the program as `package`.
void allow_automation(WebKitWebContext* context, const PackageInfo& package, AutomationViews views);

}  // namespace nuvik::platform::gtk
