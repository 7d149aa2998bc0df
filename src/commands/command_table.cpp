#include "commands/command_table.hpp"

namespace nuvik::commands {

bool app_command_handler(platform::PageCall& /*call*/) {
  return false;
}

}  // namespace nuvik::commands
