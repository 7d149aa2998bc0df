#include "platform/pasted_pictures.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace nuvik::platform {
namespace {

constexpr std::array<std::string_view, 5> kShownAsTheyAre = {"image/png", "image/jpeg", "image/gif",
                                                             "image/webp", "image/bmp"};

}  // namespace

std::optional<std::string> picture_target(std::span<const std::string> targets) {
  for (std::string_view type : kShownAsTheyAre) {
    if (std::ranges::find(targets, type) != targets.end()) {
      return std::string(type);
    }
  }
  return std::nullopt;
}

bool offers_picture(std::span<const std::string> targets) {
  return std::ranges::any_of(targets, [](const std::string& target) {
    return target.starts_with("image/") && target.size() > std::string_view("image/").size();
  });
}

}  // namespace nuvik::platform
