#include "config/main_window.hpp"

#include <string>

#include "config/identity.hpp"

namespace nuvik::config {

platform::WindowDefinition main_window_definition() {
  platform::WindowDefinition window;
  window.label = "main";
  window.url = "/";  // serves index.html
  window.title = std::string(kProductName);
  window.width = 280;
  window.height = 520;
  window.min_width = 275;
  return window;
}

}  // namespace nuvik::config
