// Reading the arguments of a page's call, which may be any JSON value at all.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace nuvik::base {

// The member `key` of `object`; null when it is absent or `object` is not an object. Never throws.
inline const nlohmann::json* member(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) {
    return nullptr;
  }
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

}  // namespace nuvik::base
