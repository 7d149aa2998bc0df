// The origin rule: which addresses are of the application's own origin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/origin.hpp"

namespace nuvik::platform {
namespace {

struct Case {
  std::string uri;
  bool own;
};

// Addresses of the own origin, as the web view reports them and in the forms its parser allows.
const std::vector<Case>& own_addresses() {
  static const std::vector<Case> kCases = {
      {"nuvik://localhost/", true},
      {"nuvik://localhost", true},
      {"nuvik://localhost/chat?buddy=7#end", true},
      {"nuvik://localhost?x=1", true},
      {"nuvik://localhost#top", true},
      {"nuvik://localhost/assets/index-Dk3xQ9.js", true},
      {"NUVIK://localhost/", true},  // the scheme in any letter case
      {"Nuvik://localhost/", true},
      {"nuvik://localhost:/", true},   // an empty port is no port
      {"nuvik://local%68ost/", true},  // the host's escapes are decoded
      {"nuvik://%6C%6F%63%61%6C%68%6F%73%74/", true},
      {"nuvik://localhost/a%20b%2Fc?q=%41#%ff", true},
      {"nuvik://localhost/a b", true},  // the parser does not insist on escaping
      {"nuvik://localhost/..", true},
  };
  return kCases;
}

const std::vector<Case>& foreign_addresses() {
  static const std::vector<Case> kCases = {
      {"", false},
      {"about:blank", false},
      {"nuvik:", false},
      {"nuvik:localhost", false},
      {"nuvik:/localhost/", false},
      {"nuvik:///localhost/", false},
      {"nuvik://", false},
      {"nuvik:///", false},
      {"//localhost/", false},
      {"localhost/", false},
      {" nuvik://localhost/", false},  // no trimming
      {"nuvik ://localhost/", false},
      {"nuvikx://localhost/", false},
      {"nuvi://localhost/", false},
      {"http://localhost/", false},
      {"https://localhost/", false},
      {"file:///localhost/", false},
      {"nuvik://LOCALHOST/", false},  // the host is compared exactly
      {"nuvik://Localhost/", false},
      {"nuvik://localhost./", false},
      {"nuvik://localhost.evil/", false},
      {"nuvik://evil.localhost/", false},
      {"nuvik://localhos/", false},
      {"nuvik://127.0.0.1/", false},
      {"nuvik://[::1]/", false},
      {"nuvik://localhost:80/", false},  // any port
      {"nuvik://localhost:0/", false},
      {"nuvik://localhost:x/", false},
      {"nuvik://localhost::/", false},
      {"nuvik://user@localhost/", false},  // any user part
      {"nuvik://@localhost/", false},
      {"nuvik://localhost@evil/", false},
      {"nuvik://evil@localhost:/", false},
      {"nuvik://local%68ost%/", false},  // a malformed escape anywhere
      {"nuvik://localhost/%", false},
      {"nuvik://localhost/%4", false},
      {"nuvik://localhost/%4g", false},
      {"nuvik://localhost/a?%zz", false},
      {"nuvik://localhost/a#%", false},
      {"nuvik://localhost%00/", false},
      {"nuvik://local%2Ehost/", false},
      {std::string("nuvik://localhost/\0x", 19), false},  // a NUL anywhere
      // Hosts that are not ASCII, even those an internationalised-name mapping would turn into
      // "localhost" (fullwidth letters, a soft hyphen).
      {"nuvik://"
       "\xEF\xBD\x8C\xEF\xBD\x8F\xEF\xBD\x83\xEF\xBD\x81\xEF\xBD\x8C\xEF\xBD\x88\xEF\xBD\x8F"
       "\xEF\xBD\x93\xEF\xBD\x94/",
       false},
      {"nuvik://%EF%BD%8Cocalhost/", false},
      {"nuvik://local\xC2\xADhost/", false},
      {"nuvik://localhost%C2%AD/", false},
  };
  return kCases;
}

TEST(Origin, OwnAddresses) {
  for (const auto& c : own_addresses()) {
    EXPECT_TRUE(is_own_origin(c.uri)) << c.uri;
  }
}

TEST(Origin, ForeignAddresses) {
  for (const auto& c : foreign_addresses()) {
    EXPECT_FALSE(is_own_origin(c.uri)) << testing::PrintToString(c.uri);
  }
}

TEST(Origin, PageAddressesAreOwn) {
  for (const char* path : {"/", "/chat?buddy=7", "/group?session=a1", "/assets/x.js"}) {
    EXPECT_EQ(page_address(path), std::string("nuvik://localhost") + path);
    EXPECT_TRUE(is_own_origin(page_address(path))) << path;
  }
}

}  // namespace
}  // namespace nuvik::platform
