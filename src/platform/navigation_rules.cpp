#include "platform/navigation_rules.hpp"

#include "platform/origin.hpp"

namespace nuvik::platform {
namespace {

constexpr std::string_view kBlankPage = "about:blank";

}  // namespace

bool navigation_allowed(std::string_view uri, const NavigationRules& rules) {
  if (uri == kBlankPage || is_own_origin(uri)) {
    return true;
  }
  if (rules.dev_server_origin) {
    const std::string& origin = *rules.dev_server_origin;
    return uri.starts_with(origin) && (uri.size() == origin.size() || uri[origin.size()] == '/');
  }
  return false;
}

bool is_app_page(std::string_view uri, const NavigationRules& rules) {
  if (rules.dev_server_origin) {
    return navigation_allowed(uri, rules) && uri != kBlankPage;
  }
  return is_own_origin(uri);
}

}  // namespace nuvik::platform
