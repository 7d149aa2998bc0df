#include "shell/process_signals.hpp"

#include <csignal>

namespace nuvik::shell {

void ignore_file_size_signal() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(SIGXFSZ, &action, nullptr);
}

}  // namespace nuvik::shell
