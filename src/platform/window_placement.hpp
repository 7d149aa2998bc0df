// Where a new window goes on the desktop: beside the main window, inside the work area of the
// monitor the main window is on, so that no new window starts partly off the screen or under a
// panel.
#pragma once

namespace nuvik::platform {

struct ScreenArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct ScreenPoint {
  int x = 0;
  int y = 0;
};

// Each window already open beside the main window moves the next one this far down and right.
inline constexpr int kCascadeStep = 24;
// The room between the main window and the window beside it.
inline constexpr int kBesideGap = 8;

// The top-left corner of a new window's frame (`width` × `height` with the window manager's
// frame): to the right of the main window's frame, or to its left when it does not fit there,
// else over it; level with its top; cascaded by `others_open`, the windows already open beside
// the main window; and always inside `work_area` (at its top-left corner when larger than it).
ScreenPoint place_beside(const ScreenArea& work_area, const ScreenArea& main_frame, int width,
                         int height, int others_open);

}  // namespace nuvik::platform
