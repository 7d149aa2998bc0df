// Answers the web view's requests of the application's own scheme from the embedded files.
#pragma once

#include <webkit2/webkit2.h>

#include "embedded/table.hpp"

namespace nuvik::platform::gtk {

// Registers the scheme on the context as secure and CORS-enabled (never as local: local breaks
// module scripts). `table` must outlive the context.
void register_app_scheme(WebKitWebContext* context, const embedded::Table& table);

}  // namespace nuvik::platform::gtk
