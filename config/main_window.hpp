// The one window that exists from the start.
#pragma once

#include "platform/window_definition.hpp"

namespace nuvik::config {

platform::WindowDefinition main_window_definition();

}  // namespace nuvik::config
