// The application's own origin, from which every page is served.
#pragma once

#include <string>
#include <string_view>

namespace nuvik::platform::gtk {

inline constexpr std::string_view kScheme = "nuvik";
inline constexpr std::string_view kHost = "localhost";
inline constexpr std::string_view kOrigin = "nuvik://localhost";

// The address of a page of the application's origin, given its path ("/", "/chat?x=1").
inline std::string page_address(std::string_view path) {
  return std::string(kOrigin) + std::string(path);
}

// True when `uri` is a document of the application's own origin.
bool is_own_origin(std::string_view uri);

}  // namespace nuvik::platform::gtk
