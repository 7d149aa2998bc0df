#include "platform/files/base64.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nuvik::files_test {
namespace {

using platform::files::base64_decode;
using platform::files::base64_encode;

TEST(Base64, KnownValues) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xFF\xFE\x00", 3), "//4A"},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(base64_encode(bytes), text);
    auto decoded = base64_decode(text);
    ASSERT_TRUE(decoded.ok()) << text;
    EXPECT_EQ(decoded.value(), bytes) << text;
  }
}

TEST(Base64, EveryByteRoundTrips) {
  std::string bytes;
  for (int b = 0; b < 256; ++b) {
    bytes += static_cast<char>(b);
  }
  for (std::size_t length = 0; length <= bytes.size(); length += 37) {
    const std::string part = bytes.substr(0, length);
    auto decoded = base64_decode(base64_encode(part));
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded.value(), part);
  }
}

TEST(Base64, UnpaddedInputIsAccepted) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Zg", "f"}, {"Zm8", "fo"}, {"Zm9vYg", "foob"}};
  for (const auto& [text, bytes] : cases) {
    auto decoded = base64_decode(text);
    ASSERT_TRUE(decoded.ok()) << text;
    EXPECT_EQ(decoded.value(), bytes);
  }
}

TEST(Base64, BadInputIsAnError) {
  const std::vector<std::string> cases = {
      "Z", "Zm9vY", "Zg=", "Z===", "Zg==Zg==", "Zm 9v", "Zm9v\n", "Zm-_", "====", "Zm9v=A=="};
  for (const std::string& text : cases) {
    EXPECT_FALSE(base64_decode(text).ok()) << text;
  }
}

}  // namespace
}  // namespace nuvik::files_test
