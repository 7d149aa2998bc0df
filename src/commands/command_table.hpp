// The application's own commands that pages may invoke.
#pragma once

#include <memory>

#include "commands/link_pace.hpp"
#include "platform/page_call.hpp"
#include "platform/url_opener.hpp"

namespace nuvik::commands {

// The command table with `opener` for links, which opens them at `pace` for each calling window
// (refusing the rest); one of its own when none is given.
platform::CommandHandler make_command_handler(platform::UrlOpener& opener,
                                              std::shared_ptr<LinkPace> pace = nullptr);

// The command table with the system's opener, one pace for the whole run.
bool app_command_handler(platform::PageCall& call);

}  // namespace nuvik::commands
