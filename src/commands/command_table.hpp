// The application's own commands that pages may invoke.
#pragma once

#include "platform/page_call.hpp"

namespace nuvik::commands {

bool app_command_handler(platform::PageCall& call);

}  // namespace nuvik::commands
