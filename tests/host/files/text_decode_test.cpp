// Text read from a file: one leading BOM dropped, ill-formed UTF-8 replaced per maximal subpart.
#include "platform/files/text_decode.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nuvik::files_test {
namespace {

using namespace std::string_literals;
using platform::files::decode_utf8_text;
using platform::files::is_valid_utf8;

struct Case {
  std::string what;
  std::string bytes;
  std::string text;
};

TEST(TextDecode, BomsValidAndInvalidSequences) {
  const std::string fffd = "\xEF\xBF\xBD";
  const std::string bom = "\xEF\xBB\xBF";
  const std::vector<Case> cases = {
      {"empty", "", ""},
      {"plain ASCII", "{\"a\":1}", "{\"a\":1}"},
      {"a leading BOM", bom + "{}", "{}"},
      {"only a BOM", bom, ""},
      {"a second BOM is kept", bom + bom + "x", bom + "x"},
      {"a BOM further in is kept", "x" + bom, "x" + bom},
      {"half a BOM",
       "\xEF\xBB"
       "x",
       fffd + "x"},
      {"two-byte letters",
       "bl\xC3\xA5"
       "b\xC3\xA6r",
       "bl\xC3\xA5"
       "b\xC3\xA6r"},
      {"three bytes", "\xE2\x82\xAC", "\xE2\x82\xAC"},
      {"four bytes", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"NUL kept", "a\0b"s, "a\0b"s},
      {"a lone continuation byte",
       "a\x80"
       "b",
       "a" + fffd + "b"},
      {"two continuation bytes", "\x80\xBF", fffd + fffd},
      {"an impossible byte", "\xFF\xFE", fffd + fffd},
      {"an overlong slash", "\xC0\xAF", fffd + fffd},
      {"an overlong three-byte form", "\xE0\x80\xAF", fffd + fffd + fffd},
      {"a surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
      {"above U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
      {"a truncated three-byte sequence is one subpart",
       "\xE2\x82"
       "x",
       fffd + "x"},
      {"a truncated four-byte sequence is one subpart",
       "\xF0\x9F\x98"
       "x",
       fffd + "x"},
      {"truncated at the end", "ok\xF0\x9F", "ok" + fffd},
      {"a lead byte before a new lead", "\xC3\xC3\xA5", fffd + "\xC3\xA5"},
      {"a BOM then invalid bytes", bom + "\xFF", fffd},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode_utf8_text(c.bytes), c.text) << c.what;
  }
}

TEST(TextDecode, TheResultIsAlwaysValid) {
  std::string every_byte;
  for (int b = 0; b < 256; ++b) {
    every_byte += static_cast<char>(b);
    every_byte += static_cast<char>(255 - b);
  }
  EXPECT_FALSE(is_valid_utf8(every_byte));
  EXPECT_TRUE(is_valid_utf8(decode_utf8_text(every_byte)));
  EXPECT_TRUE(is_valid_utf8("bl\xC3\xA5"));
  EXPECT_FALSE(is_valid_utf8("bl\xC3"));
}

}  // namespace
}  // namespace nuvik::files_test
