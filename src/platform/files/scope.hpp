// Where the file operations may reach: the granted scope rules, checked against a page's path.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "platform/grants.hpp"

namespace nuvik::platform::files {

// The path to act on, or why `path` is refused. `path` must be absolute and free of NUL and
// ".." steps; after lexical normalisation it must match an allow rule of `scopes` and no deny
// rule, and every symbolic link on the way must keep it there. A rule is a path, optionally
// ending "/**" (the path itself and anything below it); "$APPDATA" at its start stands for
// `app_data_dir`. The result has every symbolic link resolved.
Result<std::filesystem::path> resolve_in_scope(const std::vector<const ScopeRecord*>& scopes,
                                               std::string_view path,
                                               const std::filesystem::path& app_data_dir);

}  // namespace nuvik::platform::files
