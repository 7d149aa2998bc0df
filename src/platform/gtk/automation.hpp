// Lets WebKitWebDriver drive the program. Only builds configured for tests allow it, and only
// when the driver has started the program (it sets WEBKIT_INSPECTOR_SERVER).
#pragma once

#include <webkit2/webkit2.h>

#include <functional>

namespace nuvik::platform::gtk {

// Whether this run is driven by the automation driver.
bool automation_requested();

// Gives the view for a window request of the driver: the program's own main window for the first
// request of a session, a new window for each later one.
using AutomationViews = std::function<WebKitWebView*(bool first_request)>;

// Allows automation on the context.
void allow_automation(WebKitWebContext* context, AutomationViews views);

}  // namespace nuvik::platform::gtk
