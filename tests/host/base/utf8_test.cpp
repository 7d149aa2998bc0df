// The U+FFFD replacement of ill-formed UTF-8.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "base/utf8.hpp"

namespace nuvik::base {
namespace {

// `count` times U+FFFD, the replacement character, in UTF-8.
std::string fffd(std::size_t count = 1) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    out += "\xEF\xBF\xBD";
  }
  return out;
}

TEST(Utf8, EachMaximalSubpartBecomesOneReplacement) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", "plain"},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF", "\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF"},
      {"\x80", fffd()},
      {"\xBF\x80", fffd(2)},
      {"\xC0\xAF", fffd(2)},  // overlong lead bytes are never valid
      {"\xC1\xBF", fffd(2)},
      {"\xE0\x80\x80", fffd(3)},  // overlong three-byte form
      {"\xE0\xA0", fffd()},       // truncated, one replacement
      {"\xED\xA0\x80", fffd(3)},  // surrogate
      {"\xF0\x8F\xBF\xBF", fffd(4)},
      {"\xF0\x9F\x98", fffd()},
      {"\xF0\x9F\x98x", fffd() + "x"},
      {"\xF4\x90\x80\x80", fffd(4)},  // above U+10FFFF
      {"\xF5\x80", fffd(2)},
      {"\xFE\xFF", fffd(2)},
      {"\xC2", fffd()},
      {"\xC2\xC2\xA9", fffd() + "\xC2\xA9"},
      // The example of the Unicode standard's U+FFFD substitution section.
      {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
       std::string("a") + fffd(3) + "b" + fffd() + "c" + fffd(2) + "d"},
      {std::string("\0\x7F", 2), std::string("\0\x7F", 2)},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(replace_invalid_utf8(input), expected) << testing::PrintToString(input);
  }
}

}  // namespace
}  // namespace nuvik::base
