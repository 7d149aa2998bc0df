#include "platform/operation_names.hpp"

#include <algorithm>

namespace nuvik::platform {

bool is_builtin_operation(std::string_view name) {
  return std::any_of(ops::kFacilityPrefixes.begin(), ops::kFacilityPrefixes.end(),
                     [name](std::string_view prefix) { return name.starts_with(prefix); });
}

}  // namespace nuvik::platform
