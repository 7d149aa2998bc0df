#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/grants.hpp"

namespace nuvik::platform {
namespace {

bool any_matches(const std::vector<std::string>& patterns, std::string_view label) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [label](const std::string& pattern) { return label_matches(pattern, label); });
}

bool entry_matches(const GrantEntry& entry, const Caller& caller) {
  if (entry.own_pages_only && !caller.from_own_pages) {
    return false;
  }
  return any_matches(entry.window_labels, caller.window_label) ||
         any_matches(entry.webview_labels, caller.webview_label);
}

Error refusal(std::string_view operation, const Caller& caller) {
  return make_error("operation \"" + std::string(operation) + "\" is not allowed for window \"" +
                    std::string(caller.window_label) + "\"");
}

}  // namespace

Result<std::vector<const GrantEntry*>> check_access(const GrantTable& table,
                                                    std::string_view operation,
                                                    const Caller& caller) {
  const auto& operations = table.operations;
  const auto found =
      std::lower_bound(operations.begin(), operations.end(), operation,
                       [](const auto& row, std::string_view name) { return row.first < name; });
  if (found == operations.end() || found->first != operation) {
    return refusal(operation, caller);
  }
  std::vector<const GrantEntry*> matching;
  for (const auto& entry : found->second) {
    if (entry_matches(entry, caller)) {
      matching.push_back(&entry);
    }
  }
  if (matching.empty()) {
    return refusal(operation, caller);
  }
  return matching;
}

}  // namespace nuvik::platform
