// Percent-decoding of request paths and the U+FFFD replacement of ill-formed UTF-8.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "base/utf8.hpp"
#include "embedded/percent_decode.hpp"
#include "test_support.hpp"

namespace nuvik::embedded_test {
namespace {

using base::replace_invalid_utf8;
using embedded::percent_decode;

TEST(PercentDecode, EscapesAndLiterals) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"/assets/app.js", "/assets/app.js"},
      {"/nuvik%2Dlogo.svg", "/nuvik-logo.svg"},
      {"/nuvik%2dlogo.svg", "/nuvik-logo.svg"},
      {"%41%62%7E", "Ab~"},
      {"%2F%5C", "/\\"},
      {"%25", "%"},
      {"%2541", "%41"},  // decoded once only
      {"%", "%"},
      {"/%", "/%"},
      {"%4", "%4"},
      {"%4.js", "%4.js"},
      {"%zz", "%zz"},
      {"%4g", "%4g"},
      {"%g4", "%g4"},
      {"%%41", "%A"},
      {"%00", std::string(1, '\0')},
      {"a%00b", std::string("a\0b", 3)},
      {"%E2%82%AC", "\xE2\x82\xAC"},
      {"%e2%82%ac", "\xE2\x82\xAC"},
      {"%E2%82", fffd()},
      {"%E2%82.js", fffd() + ".js"},
      {"%E2%82%", fffd() + "%"},
      {"%FF", fffd()},
      {"caf\xE9", "caf" + fffd()},  // undecoded bytes are made valid too
  };
  for (const auto& [encoded, decoded] : cases) {
    EXPECT_EQ(percent_decode(encoded), decoded) << encoded;
  }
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
}  // namespace nuvik::embedded_test
