// The origin rule gives GLib's URI parser's answer (scheme "nuvik", host "localhost", no port,
// no user part) on every address whose host is ASCII, so the rule did not change when it left
// the GTK backend. Hosts that are not ASCII are the one difference: GLib maps some of them to
// "localhost"; the rule refuses them all.
#include <glib.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/origin.hpp"

namespace nuvik::platform {
namespace {

bool glib_says_own(const std::string& uri) {
  GUri* parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (parsed == nullptr) {
    return false;
  }
  const char* scheme = g_uri_get_scheme(parsed);
  const char* host = g_uri_get_host(parsed);
  const bool own = scheme != nullptr && host != nullptr && kScheme == scheme && kHost == host &&
                   g_uri_get_port(parsed) == -1 && g_uri_get_userinfo(parsed) == nullptr;
  g_uri_unref(parsed);
  return own;
}

TEST(OriginAgainstGlib, SameAnswerOnAddressesBuiltFromTrickyPieces) {
  const std::vector<std::string> pieces = {
      "nuvik", "NUVIK", "nuvik2", ":",    "//",  "/", "localhost", "LOCALHOST",
      "local", "host",  "%6c",    "%6C",  "%4c", "%", "%4",        "%zz",
      "%41",   "%00",   "@",      "8080", "?",   "#", "[",         "]",
      "::1",   " ",     "\t",     "a",    "1",   "+", "-",         ".",
      "%2e",   "%3a",   "%40",    "%2f",  "\\",  ";", "=",         "127.0.0.1"};
  std::mt19937 random(20261215);  // fixed: the same addresses every run
  int own = 0;
  for (int round = 0; round < 200'000; ++round) {
    std::string uri = random() % 2 == 0 ? "nuvik://" : "";
    if (random() % 3 == 0) {
      uri += "localhost";
    }
    for (int i = static_cast<int>(random() % 8); i > 0; --i) {
      uri += pieces[random() % pieces.size()];
    }
    const bool expected = glib_says_own(uri);
    own += expected ? 1 : 0;
    ASSERT_EQ(is_own_origin(uri), expected) << testing::PrintToString(uri);
  }
  EXPECT_GT(own, 1'000);  // the pieces do make own addresses
}

TEST(OriginAgainstGlib, RefusesHostsThatGlibMapsToLocalhost) {
  for (const std::string uri : {"nuvik://%EF%BD%8Cocalhost/", "nuvik://local\xC2\xADhost/"}) {
    EXPECT_TRUE(glib_says_own(uri)) << uri;
    EXPECT_FALSE(is_own_origin(uri)) << uri;
  }
}

}  // namespace
}  // namespace nuvik::platform
