// Which of the clipboard's targets a pasted picture is read from.
#include "platform/pasted_pictures.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace nuvik::platform {
namespace {

TEST(PastedPictures, TheTargetIsThePreferredTypeThatPagesShowAsItIs) {
  struct Case {
    std::vector<std::string> targets;
    std::optional<std::string> target;
    bool picture;
  };
  const std::vector<Case> cases = {
      {{}, std::nullopt, false},
      {{"TARGETS", "UTF8_STRING", "text/plain"}, std::nullopt, false},
      {{"TARGETS", "image/png"}, "image/png", true},
      // A screenshot tool or a browser offers several: PNG first, whatever the order offered.
      {{"image/bmp", "image/jpeg", "image/png", "text/html"}, "image/png", true},
      {{"image/gif", "image/jpeg"}, "image/jpeg", true},
      {{"image/webp", "image/bmp"}, "image/webp", true},
      // A type that pages may not show is converted by the toolkit.
      {{"image/tiff", "image/x-xpixmap"}, std::nullopt, true},
      {{"image/", "imagery/png", "IMAGE/PNG"}, std::nullopt, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(picture_target(c.targets), c.target) << testing::PrintToString(c.targets);
    EXPECT_EQ(offers_picture(c.targets), c.picture) << testing::PrintToString(c.targets);
  }
}

}  // namespace
}  // namespace nuvik::platform
