#include "config/main_window.hpp"

#include <string>

#include "config/identity.hpp"

namespace nuvik::config {

WindowDefinition main_window_definition() {
  WindowDefinition window;
  window.label = "main";
  window.url = "/";  // serves index.html
  window.title = std::string(kProductName);
  window.width = 280;
  window.height = 520;
  window.min_width = 275;
  return window;
}

}  // namespace nuvik::config
