#include "commands/command_table.hpp"

#include "commands/open_url.hpp"

namespace nuvik::commands {

platform::CommandHandler make_command_handler(platform::UrlOpener& opener) {
  return [&opener](platform::PageCall& call) {
    // Names are compared whole and byte for byte: no trimming, no case folding.
    if (call.name != kOpenUrlCommand) {
      return false;
    }
    answer_open_url(call, opener);
    return true;
  };
}

bool app_command_handler(platform::PageCall& call) {
  return make_command_handler(platform::system_url_opener())(call);
}

}  // namespace nuvik::commands
