// Window titles carry names that a buddy or the service chose: what the window manager shows.
#include "platform/window_title.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nuvik::platform {
namespace {

TEST(WindowTitle, DropsControlsAndDirectionOverridesAndKeepsEveryOtherLetter) {
  struct Case {
    std::string given;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"Chat \u2013 Ann B", "Chat \u2013 Ann B"},
      {"Chat \u2013 \u05D3\u05E0\u05D4 (\u05D1\u05D1\u05D9\u05EA)!",
       "Chat \u2013 \u05D3\u05E0\u05D4 (\u05D1\u05D1\u05D9\u05EA)!"},
      {"Chat \u2013 \U0001F600 \u00E9\u4E2D", "Chat \u2013 \U0001F600 \u00E9\u4E2D"},
      // A name that would read reversed, with a bell and an escape sequence.
      {"Chat \u2013 \u202Etxt.exe\a\x1B[31m", "Chat \u2013 txt.exe[31m"},
      {"\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069x", "x"},
      // Marks change no order of letters: they stay.
      {"a\u200Eb\u200Fc\u061Cd", "a\u200Eb\u200Fc\u061Cd"},
      // C0, DEL and C1 go; breaks and tabs become blanks.
      {std::string("a\0b", 3) + "\x01\x1F\x7F" + "\u0080\u009F" + "c", "abc"},
      {"one\ntwo\r\nthree\u2028four\u2029five\u0085six\tseven\vend",
       "one two  three four five six seven end"},
      // Ill-formed bytes are replaced, not passed on.
      {"a\xFF\xC0z", "a\uFFFD\uFFFDz"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(window_title(c.given), c.shown) << c.given;
  }
}

}  // namespace
}  // namespace nuvik::platform
