#include "commands/open_url.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "recording_opener.hpp"

#ifndef NUVIK_PROPLIST
#define NUVIK_PROPLIST "/usr/share/unicode/PropList.txt"
#endif

namespace nuvik::commands {
namespace {

using testing_support::RecordingOpener;

constexpr const char* kOnlyHttp = "Only http(s) URLs are allowed";

std::string utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// The code points with the White_Space property, read from the Unicode data files.
std::set<char32_t> white_space_from_proplist() {
  std::ifstream file(NUVIK_PROPLIST);
  EXPECT_TRUE(file.is_open()) << NUVIK_PROPLIST
                              << " is missing: install the Debian package unicode-data";
  std::set<char32_t> found;
  std::string line;
  while (std::getline(file, line)) {
    // "2000..200A    ; White_Space # Zs  [11] EN QUAD..HAIR SPACE"
    const auto semicolon = line.find(';');
    if (line.empty() || line[0] == '#' || semicolon == std::string::npos) {
      continue;
    }
    std::istringstream property(line.substr(semicolon + 1));
    std::string name;
    property >> name;
    if (name != "White_Space") {
      continue;
    }
    const std::string range = line.substr(0, line.find_first_of(" ;"));
    const auto dots = range.find("..");
    const auto first = static_cast<char32_t>(std::stoul(range.substr(0, dots), nullptr, 16));
    const auto last = dots == std::string::npos
                          ? first
                          : static_cast<char32_t>(std::stoul(range.substr(dots + 2), nullptr, 16));
    for (char32_t c = first; c <= last; ++c) {
      found.insert(c);
    }
  }
  return found;
}

class OpenUrlTest : public testing::Test {
 protected:
  // The error text, or "" when the opener was reached and succeeded.
  std::string open(std::string_view url) {
    auto result = open_url(url, opener_);
    return result ? "" : result.error().message;
  }

  RecordingOpener opener_;
};

TEST_F(OpenUrlTest, TrimsExactlyTheWhiteSpaceOfTheUnicodeData) {
  const auto white_space = white_space_from_proplist();
  ASSERT_FALSE(white_space.empty());

  // Each one alone, at both ends, through the whole body.
  for (char32_t c : white_space) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(c));
    opener_.opened.clear();
    EXPECT_EQ(open(utf8(c) + "https://x/" + utf8(c)), "");
    EXPECT_EQ(opener_.opened, std::vector<std::string>{"https://x/"});
  }

  // All of them in a row on each side.
  std::string all;
  for (char32_t c : white_space) {
    all += utf8(c);
  }
  opener_.opened.clear();
  EXPECT_EQ(open(all + "https://x/" + all), "");
  EXPECT_EQ(opener_.opened, std::vector<std::string>{"https://x/"});

  // And nothing else: every Unicode scalar value alone is trimmed away exactly when it is white
  // space.
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) {
      continue;
    }
    const std::string text = utf8(c);
    if (trim_white_space(text).empty() != (white_space.count(c) == 1)) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c);
    }
  }
}

TEST_F(OpenUrlTest, KeepsCharactersThatOnlyLookLikeWhiteSpace) {
  for (char32_t c :
       {U'\u200B', U'\u180E', U'\uFEFF', U'\u2060', U'\x1C', U'\x1D', U'\x1E', U'\x1F', U'\0'}) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(c));
    opener_.opened.clear();
    EXPECT_EQ(open(utf8(c) + "https://x/"), kOnlyHttp);
    EXPECT_TRUE(opener_.opened.empty());
    if (c != 0) {
      EXPECT_EQ(open("https://x/" + utf8(c)), "");
      EXPECT_EQ(opener_.opened, std::vector<std::string>{"https://x/" + utf8(c)});
    }
  }
}

TEST(TrimWhiteSpace, ReadsTheTextAsUtf8AndLeavesIllFormedBytesAlone) {
  struct Case {
    std::string text;
    std::string trimmed;
  };
  const Case cases[] = {
      {"", ""},
      {" \t\r\n\v\f", ""},
      {"\xC2\xA0\xE3\x80\x80x\xE2\x80\xA8\xC2\x85", "x"},
      {"  a b\xC2\xA0"
       "c  ",
       "a b\xC2\xA0"
       "c"},                       // inside stays
      {"\xC0\xA0x", "\xC0\xA0x"},  // overlong form of a space
      {"x\xC0\xA0", "x\xC0\xA0"},
      {"\xE0\x80\xA0x", "\xE0\x80\xA0x"},  // overlong, three bytes
      {"x\xE2\x80", "x\xE2\x80"},          // U+2000 cut short
      {"\xE2\x80x", "\xE2\x80x"},
      {"x\xE2\x80\x80\x80", "x\xE2\x80\x80\x80"},  // a stray continuation after U+2000
      {"x\x80\xC2\xA0", "x\x80"},
      {"\xC2\xA0\xFFx", "\xFFx"},
      {" \xFFx\xFF ", "\xFFx\xFF"},
      {" a\xFF b ", "a\xFF b"},
      {"\xED\xA0\x80 ", "\xED\xA0\x80"},  // a surrogate
      {"\xC2", "\xC2"},
      {"\x80", "\x80"},
      {" \xF0\x9F\x98\x80 ", "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(trim_white_space(c.text), c.trimmed);
  }
}

TEST_F(OpenUrlTest, AcceptsOnlyHttpAndHttpsWrittenInLowerCase) {
  for (const char* url :
       {"HTTPS://x", "Https://x", "hTTp://x", "HTTP://x", "ftp://x", "file:///etc/passwd",
        "mailto:a@b", "example.com", "", "   ", "\xE2\x80\x8Bhttps://x", "https:/x", "http:x",
        "https//x", "javascript:alert(1)", "\"https://x\"", "xhttps://x"}) {
    SCOPED_TRACE(url);
    EXPECT_EQ(open(url), kOnlyHttp);
  }
  EXPECT_TRUE(opener_.opened.empty());

  for (const char* url : {"http://", "https://", "http://example.com", "https://example.com/"}) {
    SCOPED_TRACE(url);
    EXPECT_EQ(open(url), "");
  }
  EXPECT_EQ(opener_.opened, (std::vector<std::string>{"http://", "https://", "http://example.com",
                                                      "https://example.com/"}));
}

TEST_F(OpenUrlTest, HandsTheLinkOnByteForByte) {
  const std::vector<std::string> urls = {
      "https://example.com/a?x=1&y=2'\"%^",
      "https://example.com/?q='single'&d=\"double\"",
      "https://example.com/%20%25%2F?pct=100%&caret=^a^b",
      "https://example.com/?semi=;$(id)`id`|pipe&star=*&lt=<>",
      "https://example.com/\xC3\xBC?x=\xC3\xA9#frag",
      "http://example.com/a b",
      "https://example.com/\xFF\xFE",
  };
  for (const auto& url : urls) {
    EXPECT_EQ(open(url), "") << url;
  }
  EXPECT_EQ(opener_.opened, urls);
}

TEST_F(OpenUrlTest, RefusesALinkWithANulCharacter) {
  const std::vector<std::string> urls = {std::string("https://x/\0.evil", 16),
                                         std::string("https://\0", 9),
                                         std::string(" https://x\0 ", 12)};
  for (const auto& url : urls) {
    const auto error = open(url);
    EXPECT_FALSE(error.empty());
    EXPECT_NE(error, kOnlyHttp);
  }
  EXPECT_EQ(open(std::string("\0https://x", 10)), kOnlyHttp);
  EXPECT_TRUE(opener_.opened.empty());
}

TEST_F(OpenUrlTest, PassesTheOpenersFailureTextOn) {
  opener_.failure = "Operation not supported";
  EXPECT_EQ(open(" https://x/ "), "Operation not supported");
  EXPECT_EQ(opener_.opened, std::vector<std::string>{"https://x/"});
}

}  // namespace
}  // namespace nuvik::commands
