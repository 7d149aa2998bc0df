// Everything the host needs to know about this application, fixed when the program is built.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "embedded/table.hpp"
#include "platform/grants.hpp"
#include "platform/window_definition.hpp"

namespace nuvik::platform {

struct SemanticVersion {
  int major = 0;
  int minor = 0;
  int patch = 0;
};

struct Identity {
  std::string product_name;
  SemanticVersion version;
  std::string version_text;
  std::string identifier;
};

struct BuildSettings {
  std::optional<std::string> dev_server_url;  // development builds load pages from here
  std::string frontend_dist;
  std::vector<std::string> bundle_icons;
};

struct Configuration {
  Identity identity;
  BuildSettings build;
  std::vector<WindowDefinition> windows;
};

struct WindowIcon {
  int width = 0;
  int height = 0;
  std::span<const std::uint8_t> rgba;  // 4 bytes per pixel, rows top to bottom
};

struct PackageInfo {
  std::string name;
  SemanticVersion version;
  std::string description;
  std::string package_name;
};

struct AppContext {
  Configuration config;
  const embedded::Table* assets = nullptr;
  WindowIcon default_window_icon;
  PackageInfo package;
  GrantTable grants;
};

}  // namespace nuvik::platform
