#include "config/window_icon.hpp"

#include <cstdint>

namespace nuvik::config {
namespace {

constexpr int kSize = 32;
constexpr std::uint8_t kRgba[] = {
#include "config/window_icon_rgba.inc"
};
static_assert(sizeof(kRgba) == static_cast<std::size_t>(kSize) * kSize * 4,
              "the window icon is 32 x 32 RGBA");

}  // namespace

platform::WindowIcon default_window_icon() {
  return platform::WindowIcon{kSize, kSize, kRgba};
}

}  // namespace nuvik::config
