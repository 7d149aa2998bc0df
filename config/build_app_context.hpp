// The application context of this program: its identity, main window, icon, files and grants.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "platform/app_context.hpp"

namespace nuvik::config {

Result<platform::AppContext> build_app_context();

// Parsing of the context's constants; exposed for tests.
Result<platform::SemanticVersion> parse_semantic_version(std::string_view text);
Result<std::optional<std::string>> parse_dev_server_url(std::string_view text);

}  // namespace nuvik::config
