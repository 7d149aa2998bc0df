// Which host operations a page may call, by the label of its window, and where the file
// operations may reach.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace nuvik::platform {

// A path pattern; "$APPDATA" stands for the application's data folder, a trailing "/**" for
// anything below it at any depth.
struct ScopeRule {
  std::string path;
};

struct ScopeRecord {
  std::vector<ScopeRule> allow;
  std::vector<ScopeRule> deny;
};

struct GrantEntry {
  std::vector<std::string> window_labels;   // label patterns; "*" is any run of characters
  std::vector<std::string> webview_labels;  // none in this application
  bool own_pages_only = true;               // remote origins are granted nothing
  std::optional<std::size_t> scope;         // index into GrantTable::scopes, file operations only
};

struct GrantTable {
  std::vector<std::pair<std::string, std::vector<GrantEntry>>> operations;  // sorted by name
  std::vector<ScopeRecord> scopes;
};

struct Caller {
  std::string_view window_label;
  std::string_view webview_label;
  bool from_own_pages = false;  // the calling page is one of the application's own
};

// The entries that allow `operation` for `caller`; an error when none does.
Result<std::vector<const GrantEntry*>> check_access(const GrantTable& table,
                                                    std::string_view operation,
                                                    const Caller& caller);

// Whether `label` matches `pattern` as a whole, case-sensitively; "*" matches any run.
bool label_matches(std::string_view pattern, std::string_view label);

}  // namespace nuvik::platform
