// The icon every window of the process shows.
#pragma once

#include "platform/app_context.hpp"

namespace nuvik::config {

platform::WindowIcon default_window_icon();

}  // namespace nuvik::config
