#include "platform/window_placement.hpp"

#include <algorithm>

namespace nuvik::platform {
namespace {

// The start of a span `length` long kept inside [start, start + room); at `start` when longer.
int keep_inside(int wanted, int length, int start, int room) {
  return std::max(start, std::min(wanted, start + room - length));
}

}  // namespace

ScreenPoint place_beside(const ScreenArea& work_area, const ScreenArea& main_frame, int width,
                         int height, int others_open) {
  const int right_of_main = main_frame.x + main_frame.width + kBesideGap;
  const int left_of_main = main_frame.x - kBesideGap - width;
  int x = main_frame.x;
  if (right_of_main + width <= work_area.x + work_area.width) {
    x = right_of_main;
  } else if (left_of_main >= work_area.x) {
    x = left_of_main;
  }
  const int cascade = kCascadeStep * std::max(0, others_open);
  return {keep_inside(x + cascade, width, work_area.x, work_area.width),
          keep_inside(main_frame.y + cascade, height, work_area.y, work_area.height)};
}

}  // namespace nuvik::platform
