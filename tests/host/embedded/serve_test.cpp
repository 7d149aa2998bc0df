// Page requests against a table built from small fixture files: which key is served, with which
// type, and how damaged entries fall through to the next candidate.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "embedded/serve.hpp"
#include "test_support.hpp"

namespace nuvik::embedded_test {
namespace {

using embedded::serve_page_request;
using tools::embed::BuiltTable;
using tools::embed::EmbeddedFile;

// The root page shell; it refers to the script key, as a real build's shell would.
constexpr std::string_view kShell =
    "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"UTF-8\" /><title>Nuvik</title>"
    "<script type=\"module\" src=\"/assets/index-B4f9Qx.js\"></script></head>"
    "<body><div id=\"root\"></div></body></html>\n";
constexpr std::string_view kScript =
    "const e=document.getElementById(\"root\");e.textContent=\"Nuvik\";\n";
constexpr std::string_view kLogo =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\"><circle cx=\"8\" cy=\"8\" "
    "r=\"7\"/></svg>\n";

// The keys cover the shell, pages for route tests, bytes that are not valid UTF-8 (legacy.html,
// raw.txt) and JSON stored under an ".html" key. They also include names holding "%", a
// replacement character or a euro sign, to check decoded requests against stored keys.
std::vector<FixtureFile> fixture_files() {
  return {
      {"/index.html", std::string(kShell)},
      {"/assets/index-B4f9Qx.js", std::string(kScript)},
      {"/assets/ping-Bw7.wav", tiny_wav()},
      {"/nuvik-logo.svg", std::string(kLogo)},
      {"/settings.html", "<!doctype html><html><body><p>Settings</p></body></html>"},
      {"/help/index.html", "<!doctype html><html><body><h1>Help</h1></body></html>"},
      {"/legacy.html", "<html><body>caf\xE9 \xC0\xAF</body></html>"},
      {"/assets/raw.txt", "caf\xE9"},
      {"/report.json.html", "{\"ok\": true}"},
      {"/odd/%.txt", "percent"},
      {"/odd/%4.txt", "percent four"},
      {"/odd/%zz.txt", "percent zz"},
      {"/odd/" + fffd() + ".txt", "replacement"},
      {"/odd/\xE2\x82\xAC.txt", "euro"},
  };
}

// Built once in a function-local static and shared by every test in this file. build_table takes
// plain contents, while build_raw_table takes streams exactly as they are to be stored.
const BuiltTable& fixture_table() {
  static const BuiltTable table = build_table(fixture_files());
  return table;
}

// Returns the plain contents stored under a fixture key; an unknown key gives an empty string.
std::string contents_of(const std::string& key) {
  for (const FixtureFile& f : fixture_files()) {
    if (f.key == key) {
      return f.contents;
    }
  }
  return {};
}

// A request as sent, the key expected to be served, and the type expected with it.
struct Case {
  std::string request;
  std::string key;
  std::string content_type;
};

// Query and fragment are dropped, repeated "/" inside a path are tolerated, and "\" and an escaped
// "/" or "\" count as "/". One trailing "/" is dropped, and the path is then tried as written,
// with ".html" and with "/index.html". Matching is case-sensitive, and anything unmatched gets the
// root shell. For example, "/help/" drops its "/" and finds "/help/index.html".
TEST(ServePageRequest, RequestPathsToKeysAndTypes) {
  const std::vector<Case> cases = {
      {"", "/index.html", "text/html"},
      {"/", "/index.html", "text/html"},
      {"/index.html", "/index.html", "text/html"},
      {"/index", "/index.html", "text/html"},
      {"/chat", "/index.html", "text/html"},
      {"/chat/", "/index.html", "text/html"},
      {"/chat?x=1", "/index.html", "text/html"},
      {"/chat#unread", "/index.html", "text/html"},
      {"/chat/room/42", "/index.html", "text/html"},
      {"/assets/index-B4f9Qx.js", "/assets/index-B4f9Qx.js", "text/javascript"},
      {"/assets/index-B4f9Qx.js?v=2", "/assets/index-B4f9Qx.js", "text/javascript"},
      {"/assets/index-B4f9Qx.js/", "/assets/index-B4f9Qx.js", "text/javascript"},
      {"//assets///index-B4f9Qx.js", "/assets/index-B4f9Qx.js", "text/javascript"},
      {"/assets\\index-B4f9Qx.js", "/assets/index-B4f9Qx.js", "text/javascript"},
      {"/assets%5Cindex-B4f9Qx.js", "/assets/index-B4f9Qx.js", "text/javascript"},
      {"/assets%2Findex-B4f9Qx.js", "/assets/index-B4f9Qx.js", "text/javascript"},
      {"/ASSETS/index-B4f9Qx.js", "/index.html", "text/html"},
      {"/assets/INDEX-B4f9Qx.js", "/index.html", "text/html"},
      {"/assets/missing.js", "/index.html", "text/html"},
      {"/assets/index-B4f9Qx.js%00", "/index.html", "text/html"},
      {"/assets/ping-Bw7.wav", "/assets/ping-Bw7.wav", "audio/x-wav"},
      {"/nuvik-logo.svg", "/nuvik-logo.svg", "image/svg+xml"},
      {"/nuvik%2Dlogo.svg", "/nuvik-logo.svg", "image/svg+xml"},
      {"/nuvik%2dlogo.svg", "/nuvik-logo.svg", "image/svg+xml"},
      {"/settings", "/settings.html", "text/html"},
      {"/settings/", "/settings.html", "text/html"},
      {"/help", "/help/index.html", "text/html"},
      {"/help/", "/help/index.html", "text/html"},
      {"/help/index.html", "/help/index.html", "text/html"},
      // Only one trailing "/" is dropped; the next one stays in the key.
      {"/settings//", "/index.html", "text/html"},
      {"/help//", "/index.html", "text/html"},
      {"/assets/", "/index.html", "text/html"},
      {"//", "/index.html", "text/html"},
      // The type follows the requested name, not the key that was found.
      {"/report.json", "/report.json.html", "application/json"},
      // A "%" without two hex digits after it stays as written.
      {"/odd/%.txt", "/odd/%.txt", "text/plain"},
      {"/odd/%4.txt", "/odd/%4.txt", "text/plain"},
      {"/odd/%zz.txt", "/odd/%zz.txt", "text/plain"},
      {"/odd/%25zz.txt", "/odd/%zz.txt", "text/plain"},
      {"/odd/%E2%82.txt", "/odd/" + fffd() + ".txt", "text/plain"},
      {"/odd/%E2%82%AC.txt", "/odd/\xE2\x82\xAC.txt", "text/plain"},
      {"/odd/%E2%82", "/index.html", "text/html"},
      {"/%", "/index.html", "text/html"},
      {"/%4", "/index.html", "text/html"},
      {"/%zz", "/index.html", "text/html"},
  };
  const auto table = fixture_table().table();
  for (const Case& c : cases) {
    const auto served = serve_page_request(table, c.request);
    ASSERT_TRUE(served.has_value()) << c.request;
    EXPECT_EQ(served->key, c.key) << c.request;
    EXPECT_EQ(served->content_type, c.content_type) << c.request;
    // legacy.html is served with its invalid bytes replaced, so it would not equal its stored
    // contents; the next test checks it.
    if (c.key != "/legacy.html") {
      EXPECT_EQ(text_of(served->bytes), contents_of(c.key)) << c.request;
    }
  }
}

// HTML is served with invalid UTF-8 replaced: "\xE9" becomes one replacement character and the
// pair "\xC0\xAF" becomes fffd(2). A text/plain file keeps its bytes exactly as stored.
TEST(ServePageRequest, HtmlIsServedAsValidUtf8AndOtherFilesUnchanged) {
  const auto table = fixture_table().table();

  const auto legacy = serve_page_request(table, "/legacy");
  ASSERT_TRUE(legacy.has_value());
  EXPECT_EQ(text_of(legacy->bytes), "<html><body>caf" + fffd() + " " + fffd(2) + "</body></html>");
  EXPECT_EQ(legacy->content_type, "text/html");

  const auto raw = serve_page_request(table, "/assets/raw.txt");
  ASSERT_TRUE(raw.has_value());
  EXPECT_EQ(text_of(raw->bytes), "caf\xE9");
  EXPECT_EQ(raw->content_type, "text/plain");
}

// With no entries there is no shell to fall back to, so every request, even "/", gives no value.
TEST(ServePageRequest, EmptyTableServesNothing) {
  const BuiltTable empty = build_raw_table({});
  for (const char* request : {"", "/", "/index.html", "/chat"}) {
    EXPECT_FALSE(serve_page_request(empty.table(), request).has_value()) << request;
  }
}

// Inverts every byte after the first, the same damage the decompress tests show gives no value.
std::vector<std::uint8_t> flipped(std::vector<std::uint8_t> stream) {
  for (std::size_t i = 1; i < stream.size(); ++i) {
    stream[i] ^= 0xff;
  }
  return stream;
}

// Keeps only the first half of a stream, a cut the decompress tests also reject.
std::vector<std::uint8_t> halved(std::vector<std::uint8_t> stream) {
  stream.resize(stream.size() / 2);
  return stream;
}

// Lookup still finds the damaged keys, but serving treats an entry that will not decompress like a
// missing one and tries the next candidate. "/chat" skips the broken "/chat.html" for
// "/chat/index.html", and a broken asset falls back to the root shell.
TEST(ServePageRequest, DamagedEntriesAreFoundButFallThrough) {
  const std::string chat = "<!doctype html><html><body><p>Chat</p></body></html>";
  const BuiltTable built = build_raw_table({
      {"/index.html", brotli_of(kShell)},
      {"/chat.html", flipped(brotli_of(chat))},
      {"/chat/index.html", brotli_of("<!doctype html><p>chat folder</p>")},
      {"/assets/index-B4f9Qx.js",
       halved(brotli_of(std::string(kScript) + std::string(kScript) + std::string(kScript)))},
  });
  const auto table = built.table();

  // The entries are there; only their streams are broken.
  for (const char* key : {"/chat.html", "/assets/index-B4f9Qx.js"}) {
    const auto* entry = embedded::lookup(table, key);
    ASSERT_NE(entry, nullptr) << key;
    EXPECT_FALSE(embedded::decompress(*entry).has_value()) << key;
  }

  const std::vector<Case> cases = {
      {"/chat", "/chat/index.html", "text/html"},
      {"/chat.html", "/index.html", "text/html"},
      {"/assets/index-B4f9Qx.js", "/index.html", "text/html"},
      {"/", "/index.html", "text/html"},
  };
  for (const Case& c : cases) {
    const auto served = serve_page_request(table, c.request);
    ASSERT_TRUE(served.has_value()) << c.request;
    EXPECT_EQ(served->key, c.key) << c.request;
    EXPECT_EQ(served->content_type, c.content_type) << c.request;
  }
}

// When the shell itself is broken, every request that would have ended there gives no value,
// including misses and wrong-case asset names. The intact script is still served.
TEST(ServePageRequest, DamagedPageShellLeavesOnlyIntactFiles) {
  const BuiltTable built = build_raw_table({
      {"/index.html", flipped(brotli_of(kShell))},
      {"/chat.html", halved(brotli_of(kShell))},
      {"/assets/index-B4f9Qx.js", brotli_of(kScript)},
  });
  const auto table = built.table();
  for (const char* request : {"", "/", "/index.html", "/chat", "/chat.html", "/settings",
                              "/assets/missing.js", "/ASSETS/index-B4f9Qx.js"}) {
    EXPECT_FALSE(serve_page_request(table, request).has_value()) << request;
  }
  const auto script = serve_page_request(table, "/assets/index-B4f9Qx.js");
  ASSERT_TRUE(script.has_value());
  EXPECT_EQ(text_of(script->bytes), kScript);
}

}  // namespace
}  // namespace nuvik::embedded_test
