#include "commands/command_table.hpp"

#include <utility>

#include "commands/open_url.hpp"

namespace nuvik::commands {

platform::CommandHandler make_command_handler(platform::UrlOpener& opener,
                                              std::shared_ptr<LinkPace> pace) {
  if (!pace) {
    pace = std::make_shared<LinkPace>();
  }
  return [&opener, pace](platform::PageCall& call) {
    // Names are compared whole and byte for byte: no trimming, no case folding.
    if (call.name != kOpenUrlCommand) {
      return false;
    }
    answer_open_url(call, opener, [&pace, &call] { return pace->take(call.window_label); });
    return true;
  };
}

bool app_command_handler(platform::PageCall& call) {
  static const platform::CommandHandler handler =
      make_command_handler(platform::system_url_opener());
  return handler(call);
}

}  // namespace nuvik::commands
