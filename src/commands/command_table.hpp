// The application's own commands that pages may invoke.
#pragma once

#include "platform/page_call.hpp"
#include "platform/url_opener.hpp"

namespace nuvik::commands {

// The command table with `opener` for links.
platform::CommandHandler make_command_handler(platform::UrlOpener& opener);

// The command table with the system's opener.
bool app_command_handler(platform::PageCall& call);

}  // namespace nuvik::commands
