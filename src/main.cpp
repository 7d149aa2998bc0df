#include "shell/run_shell.hpp"

int main() {
  return nuvik::shell::app_main();
}
