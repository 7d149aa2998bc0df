// The one web context that every window's view shares, with one persistent data store.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>

#include "platform/app_context.hpp"
#include "platform/gtk/gobject_ptr.hpp"

namespace nuvik::platform::gtk {

// Local storage and caches live under the user's data and cache folders ("nuvik"), shared by
// every window and kept across restarts.
GObjectPtr<WebKitWebContext> create_web_context(const AppContext& context);

// Calls `done` once the web data of the pages closed so far is on disk, or after a second at most.
// Local storage keeps its latest writes in memory for a while, and the web processes do not outlive
// this one: quitting right after the last window closed would lose them.
void after_web_data_saved(WebKitWebContext* context, std::function<void()> done);

// Settings for every view: scripts on; page console copied to the output and the inspector only in
// builds that ask.
GObjectPtr<WebKitSettings> create_view_settings();

}  // namespace nuvik::platform::gtk
