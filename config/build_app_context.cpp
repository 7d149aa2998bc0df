#include "config/build_app_context.hpp"

#include <charconv>
#include <string_view>

#include "config/grant_table.hpp"
#include "config/identity.hpp"
#include "config/main_window.hpp"
#include "config/window_icon.hpp"

#ifndef NUVIK_DEV_SERVER_URL
#define NUVIK_DEV_SERVER_URL ""
#endif

namespace nuvik::config {
namespace {

using platform::AppContext;
using platform::BuildSettings;
using platform::Identity;
using platform::PackageInfo;
using platform::SemanticVersion;

Result<int> parse_component(std::string_view text, std::string_view whole) {
  int value = 0;
  const auto* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  const bool digits_only = !text.empty() && text[0] >= '0' && text[0] <= '9';
  if (!digits_only || ec != std::errc{} || ptr != end || (text.size() > 1 && text[0] == '0')) {
    return make_error("invalid version \"" + std::string(whole) + "\"");
  }
  return value;
}

}  // namespace

Result<SemanticVersion> parse_semantic_version(std::string_view text) {
  const auto first = text.find('.');
  const auto second = first == std::string_view::npos ? first : text.find('.', first + 1);
  if (second == std::string_view::npos) {
    return make_error("invalid version \"" + std::string(text) + "\"");
  }
  auto major = parse_component(text.substr(0, first), text);
  auto minor = parse_component(text.substr(first + 1, second - first - 1), text);
  auto patch = parse_component(text.substr(second + 1), text);
  for (const auto* part : {&major, &minor, &patch}) {
    if (!part->ok()) {
      return part->error();
    }
  }
  return SemanticVersion{major.value(), minor.value(), patch.value()};
}

Result<std::optional<std::string>> parse_dev_server_url(std::string_view text) {
  if (text.empty()) {
    return std::optional<std::string>{};
  }
  for (std::string_view scheme : {"http://", "https://"}) {
    if (text.starts_with(scheme) && text.size() > scheme.size() &&
        text.find_first_of(" \t\r\n", 0) == std::string_view::npos) {
      return std::optional<std::string>{std::string(text)};
    }
  }
  return make_error("invalid development server address \"" + std::string(text) + "\"");
}

Result<AppContext> build_app_context() {
  auto version = parse_semantic_version(kVersion);
  if (!version) {
    return version.error();
  }
  auto dev_server = parse_dev_server_url(NUVIK_DEV_SERVER_URL);
  if (!dev_server) {
    return dev_server.error();
  }

  auto grant_table = build_grant_table();
  if (!grant_table) {
    return grant_table.error();
  }

  AppContext context;
  context.config.identity = Identity{std::string(kProductName), version.value(),
                                     std::string(kVersion), std::string(kIdentifier)};
  context.config.build =
      BuildSettings{std::move(dev_server).value(),
                    "../dist",
                    {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                     "icons/icon.icns", "icons/icon.ico"}};
  context.config.windows = {main_window_definition()};
  context.assets = &embedded::app_table();
  context.default_window_icon = default_window_icon();
  context.grants = std::move(grant_table).value();
  context.package = PackageInfo{std::string(kProductName), version.value(),
                                std::string(kPackageDescription), std::string(kPackageName)};
  return context;
}

}  // namespace nuvik::config
