// A top-level window that shows one page of the embedded user interface.
#pragma once

#include <optional>
#include <string>

namespace nuvik::platform {

struct WindowDefinition {
  std::string label;
  std::string url;  // a path of the application's own origin
  std::string title;
  int width = 800;  // logical pixels
  int height = 600;
  std::optional<int> min_width;
  std::optional<int> min_height;
  std::optional<int> max_width;
  std::optional<int> max_height;
  bool resizable = true;
  bool visible = true;
  bool focus = true;
  bool decorations = true;
};

}  // namespace nuvik::platform
