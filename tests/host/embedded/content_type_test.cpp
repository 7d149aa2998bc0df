// Content types: the ".svg" rule, byte signatures over extensions, then extensions as written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "embedded/content_type.hpp"
#include "test_support.hpp"

namespace nuvik::embedded_test {
namespace {

using namespace std::string_literals;

using embedded::content_type;

// One row of the table: a file name, the file's first bytes, and the type content_type must report
// for that pair.
struct Case {
  std::string name;
  std::string bytes;
  std::string expected;
};

// The length 16 is passed explicitly because the literal holds zero bytes, and the pointer-only
// string constructor would stop at the first of them.
std::string png() {
  return {"\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16};
}
// The marker begins at offset 257, after 257 zero bytes. The near-miss test puts it after 256
// zeros to show that the offset must be exact.
std::string at_257(std::string_view marker) {
  return std::string(257, '\0') + std::string(marker);
}

// Each row pits a name against contents to fix the order of rules. A lowercase ".svg" name wins
// even over PNG bytes. Byte signatures beat every other extension, such as a WAV saved as
// "ping.js", and HTML-looking contents beat ".js". Only then is the extension used, compared by
// case, so "X.JS" and "x.SVG" fall back to text/html, as does an unknown extension like ".weird".
TEST(ContentType, SvgNamesThenSignaturesThenExtensions) {
  const std::vector<Case> cases = {
      {"x.js", png(), "image/png"},
      {"x.svg", "<!DOCTYPE html><html></html>", "image/svg+xml"},
      {"x.svg", png(), "image/svg+xml"},
      {"x.txt", tiny_wav(), "audio/x-wav"},
      {"assets/ping.js", tiny_wav(), "audio/x-wav"},
      {"x.txt", "just some words", "text/plain"},
      {"x.weird", "just some words", "text/html"},
      {"x.js", "export const a = 1;", "text/javascript"},
      {"X.JS", "export const a = 1;", "text/html"},
      {"x.Js", "export const a = 1;", "text/html"},
      {"x.SVG", "<svg></svg>", "text/html"},
      {"x.js", "<!DOCTYPE html><html></html>", "text/html"},
      {"chat", "<!DOCTYPE html>", "text/html"},
      {"report.json", "{\"a\": 1}", "application/json"},
  };
  // The failure message names both inputs so a broken row can be found in the table.
  for (const Case& c : cases) {
    EXPECT_EQ(content_type(c.name, bytes_of(c.bytes)), c.expected) << c.name << " / " << c.bytes;
  }
}

// Every name gets the same plain contents, so only the extension decides. The part after the last
// "." is used, so "assets/a.b.mjs" is found while "a.js.map" and "a.tar.gz" are not. An unlisted
// or empty extension, or one in another case, gives text/html. With no "." the whole name, folders
// included, is compared, which is why "js" matches and "assets/js" does not.
TEST(ContentType, ExtensionsComparedAsWritten) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a.bin", "application/octet-stream"},
      {"a.css", "text/css"},
      {"a.less", "text/css"},
      {"a.sass", "text/css"},
      {"a.styl", "text/css"},
      {"a.csv", "text/csv"},
      {"a.html", "text/html"},
      {"a.ico", "image/vnd.microsoft.icon"},
      {"a.js", "text/javascript"},
      {"assets/a.b.mjs", "text/javascript"},
      {"a.json", "application/json"},
      {"a.jsonld", "application/ld+json"},
      {"a.mp4", "video/mp4"},
      {"a.rtf", "application/rtf"},
      {"a.svg", "image/svg+xml"},
      {"a.txt", "text/plain"},
      {"a.wav", "text/html"},  // not in the list: only its bytes make a WAV audio
      {"a.js.map", "text/html"},
      {"a.tar.gz", "text/html"},
      {"a.", "text/html"},
      {"js", "text/javascript"},  // no ".": the whole name is the extension
      {"assets/js", "text/html"},
      {"", "text/html"},
      {"a.CSS", "text/html"},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(content_type(name, bytes_of("plain words")), expected) << name;
  }
}

// Every sample is named "file.txt", whose own type would be text/plain, so each expected type can
// only come from the bytes. Samples holding zero bytes use the s suffix or an explicit length so
// that those zeros are kept.
TEST(ContentType, BinarySignatures) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {png(), "image/png"},
      {"\xFF\xD8\xFF\xE0\0\x10JFIF"s, "image/jpeg"},
      {"GIF87a\x01\0"s, "image/gif"},
      {"GIF89a\x01\0"s, "image/gif"},
      {"RIFF\x24\0\0\0WEBPVP8 "s, "image/webp"},
      {std::string("BM\x46\0\0\0\0\0\0\0\x36\0\0\0", 14), "image/bmp"},
      {std::string("\0\0\1\0\1\0\x10\x10", 8), "image/vnd.microsoft.icon"},
      {std::string("\0\0\0\x1C"
                   "ftypavif\0\0\0\0",
                   16),
       "image/avif"},
      {std::string("\0\0\0\x18"
                   "ftypheic\0\0\0\0",
                   16),
       "image/heif"},
      {tiny_wav(), "audio/x-wav"},
      {"RIFF\x24\0\0\0AVI LIST"s, "video/x-msvideo"},
      {std::string("OggS\0\x02", 6), "audio/ogg"},
      {std::string("fLaC\0\0\0\x22", 8), "audio/x-flac"},
      {std::string("ID3\x04\0\0", 6), "audio/mpeg"},
      {std::string("MThd\0\0\0\x06", 8), "audio/midi"},
      {std::string("\0\0\0\x20"
                   "ftypisom\0\0\x02\0",
                   16),
       "video/mp4"},
      {"\x1A\x45\xDF\xA3\x9F\x42\x86\x81", "video/webm"},
      {"wOFF\0\x01\0\0"s, "font/woff"},
      {"wOF2\0\x01\0\0"s, "font/woff2"},
      {std::string("\0\x01\0\0\0\x0C\0\x80", 8), "font/ttf"},
      {std::string("OTTO\0\x0B\0\x80", 8), "font/otf"},
      {"PK\x03\x04\x14\0"s, "application/zip"},
      {"\x1F\x8B\x08\0\0\0"s, "application/gzip"},
      {"7z\xBC\xAF\x27\x1C\0\x04"s, "application/x-7z-compressed"},
      {std::string("Rar!\x1A\x07\0", 7), "application/vnd.rar"},
      {at_257("ustar"), "application/x-tar"},
      {"BZh91AY&SY", "application/x-bzip2"},
      {std::string("\xFD"
                   "7zXZ\0\0\x04",
                   8),
       "application/x-xz"},
      {"\x28\xB5\x2F\xFD\x24\x04", "application/zstd"},
      {"%PDF-1.7\n", "application/pdf"},
      {"{\\rtf1\\ansi", "application/rtf"},
      {"%!PS-Adobe-3.0\n", "application/postscript"},
      {"\x7F"
       "ELF\x02\x01\x01",
       "application/x-executable"},
      {"MZ\x90\0\x03\0"s, "application/vnd.microsoft.portable-executable"},
      {std::string("\0asm\x01\0\0\0", 8), "application/wasm"},
  };
  // The expected type is printed on failure because the bytes themselves are mostly unprintable.
  for (const auto& [bytes, expected] : cases) {
    EXPECT_EQ(content_type("file.txt", bytes_of(bytes)), expected) << expected;
  }
}

// With the name "page.txt", HTML detection is the only way to get text/html; otherwise the result
// is text/plain. The rows fix the rule: an optional whole UTF-8 byte order mark, then HTML
// whitespace (space, tab, CR, LF or form feed, but not vertical tab). After that comes a doctype
// or a recognised tag name, compared without case and followed by a space or ">". A comment
// opening also counts, but only when followed by a space or ">".
TEST(ContentType, HtmlDocumentStarts) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"<!DOCTYPE html>", true},
      {"<!doctype HTML>", true},
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0//EN\">", true},
      {"\n\t  \r\f<html lang=\"en\">", true},
      {"\xEF\xBB\xBF<HTML>", true},
      {"\xEF\xBB\xBF  <head>", true},
      {"<script>x()</script>", true},
      {"<iframe src=x>", true},
      {"<h1>Title</h1>", true},
      {"<div id=root>", true},
      {"<font size=2>", true},
      {"<table>", true},
      {"<a href=x>", true},
      {"<style>", true},
      {"<title>", true},
      {"<b>", true},
      {"<body>", true},
      {"<br>", true},
      {"<p>", true},
      {"<!-- built -->", true},
      {"<!-->", true},
      {"<!--x-->", false},  // needs a space or ">" after the opening
      {"<html", false},     // the terminating byte is missing
      {"<htmlx>", false},
      {"<h2>", false},
      {"<pre>", false},
      {"<svg xmlns=x>", false},
      {"text <html>", false},
      {"\xEF\xBB<html>", false},  // not a whole BOM
      {"\v<html>", false},        // vertical tab is not HTML whitespace
      {"", false},
  };
  for (const auto& [bytes, html] : cases) {
    EXPECT_EQ(content_type("page.txt", bytes_of(bytes)), html ? "text/html" : "text/plain")
        << bytes;
  }
}

// Each row almost matches a signature but is cut short, differs in a checked byte, or has its
// marker at the wrong offset. Detection must then give up and leave the choice to ".txt", so a
// partial prefix is never enough.
TEST(ContentType, ShortOrNearMissSignaturesFallBackToTheExtension) {
  const std::vector<std::string> cases = {
      "\x89PNG\r\n",                     // cut short
      "RIFF\x24\0\0\0ABCD"s,             // RIFF of another kind
      "GIF88a",                          // not a GIF version
      "BMW makes cars",                  // "BM" without the reserved zero bytes
      std::string(256, '\0') + "ustar",  // "ustar" one byte too early
      "\x1F\x8B",                        // gzip without its method byte
      "fLa",
  };
  for (const std::string& bytes : cases) {
    EXPECT_EQ(content_type("notes.txt", bytes_of(bytes)), "text/plain") << bytes;
  }
}

}  // namespace
}  // namespace nuvik::embedded_test
