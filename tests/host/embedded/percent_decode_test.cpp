// Percent-decoding of request paths; what it decodes is made valid UTF-8.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "embedded/percent_decode.hpp"
#include "test_support.hpp"

namespace nuvik::embedded_test {
namespace {

using embedded::percent_decode;

// Only "%" followed by two hex digits, of either case, is decoded, and only once, so "%2541" gives
// "%41". Any other "%" stays as written, so "%%41" keeps the first "%" and decodes the second.
// Bytes that do not form valid UTF-8, decoded or literal, become replacement characters, as
// "%E2%82" shows.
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

}  // namespace
}  // namespace nuvik::embedded_test
