// Where a new window's frame goes: beside the main window, inside the work area.
#include "platform/window_placement.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nuvik::platform {
namespace {

TEST(WindowPlacement, BesideTheMainWindowAndInsideTheWorkArea) {
  // A work area of 1280 × 740 (a panel below it); a chat window's frame of 422 × 545.
  const ScreenArea area{0, 0, 1280, 740};
  struct Case {
    std::string what;
    ScreenArea main;
    int width;
    int height;
    int others_open;
    ScreenPoint corner;
  };
  const std::vector<Case> cases = {
      {"to its right, level with its top", {40, 100, 282, 545}, 422, 545, 0, {330, 100}},
      {"to its left when the right is too narrow", {900, 100, 282, 545}, 422, 545, 0, {470, 100}},
      {"over it when neither side has room", {400, 100, 282, 545}, 700, 545, 0, {400, 100}},
      {"cascaded by the windows already open", {40, 100, 282, 545}, 422, 545, 2, {378, 148}},
      {"moved up to end at the work area's foot", {40, 180, 282, 545}, 452, 621, 1, {354, 119}},
      {"moved left to end at its right edge", {40, 100, 282, 545}, 422, 545, 30, {858, 195}},
      {"at its top-left corner when larger", {40, 100, 282, 545}, 1400, 900, 0, {0, 0}},
  };
  for (const auto& c : cases) {
    const ScreenPoint corner = place_beside(area, c.main, c.width, c.height, c.others_open);
    EXPECT_EQ(corner.x, c.corner.x) << c.what;
    EXPECT_EQ(corner.y, c.corner.y) << c.what;
  }
}

TEST(WindowPlacement, KeepsToAWorkAreaThatDoesNotStartAtTheScreensCorner) {
  // The second monitor, with a panel on its left edge.
  const ScreenArea area{1330, 30, 1230, 770};
  EXPECT_EQ(place_beside(area, {2200, 600, 282, 545}, 422, 545, 0).x, 1770);
  EXPECT_EQ(place_beside(area, {2200, 600, 282, 545}, 422, 545, 0).y, 255);
  EXPECT_EQ(place_beside(area, {1000, 0, 282, 545}, 422, 545, 0).x, 1330);
  EXPECT_EQ(place_beside(area, {1000, 0, 282, 545}, 422, 545, 0).y, 30);
}

}  // namespace
}  // namespace nuvik::platform
