// Where a view may go: the application's own origin and the empty page, and in development
// builds the development server's origin. Also which pages the host answers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nuvik::platform {

struct NavigationRules {
  std::optional<std::string> dev_server_origin;  // development builds also allow this origin
};

// Whether a view may load `uri`, top level or in a frame.
bool navigation_allowed(std::string_view uri, const NavigationRules& rules);

// Whether the page at `uri` is one of the application's own, whose calls the host answers:
// the development server's pages in development builds, else those of the own origin.
bool is_app_page(std::string_view uri, const NavigationRules& rules);

}  // namespace nuvik::platform
