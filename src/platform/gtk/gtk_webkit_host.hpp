// The GTK 3 + WebKitGTK 4.1 backend of the host.
#pragma once

#include <optional>

#include "platform/app_context.hpp"
#include "platform/host.hpp"

namespace nuvik::platform::gtk {

std::optional<HostError> run_host(HostSettings settings, AppContext context);

}  // namespace nuvik::platform::gtk
