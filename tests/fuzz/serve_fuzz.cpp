// Request paths against a small table with sound and damaged entries: whatever is served is a
// table entry's whole, undamaged content, its type is a known one, and served HTML is UTF-8.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "embedded/percent_decode.hpp"
#include "embedded/serve.hpp"
#include "fuzz_support.hpp"
#include "tools/embed/compress.hpp"
#include "tools/embed/phf_builder.hpp"

namespace {

using nuvik::tools::embed::BuiltTable;
using nuvik::tools::embed::EmbeddedFile;

// Copies each char into one byte, unchanged.
std::vector<std::uint8_t> bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}

// Without a compressed stream the fixture cannot be built, so this aborts instead of fuzzing a
// partial table.
std::vector<std::uint8_t> brotli_of(std::string_view text) {
  auto stream = nuvik::tools::embed::compress(bytes_of(text));
  if (!stream) {
    std::abort();
  }
  return std::move(stream).value();
}

// sound maps each well-formed key to the plain contents that serving it must yield. damaged lists
// the keys whose stored streams are broken. table is built from both kinds.
struct Fixture {
  std::map<std::string, std::string, std::less<>> sound;  // key: contents
  std::vector<std::string> damaged;                       // keys whose stream is not whole
  BuiltTable table;
};

Fixture make_fixture() {
  const std::map<std::string, std::string, std::less<>> sound = {
      {"/index.html", "<!doctype html><html><head><title>Nuvik</title></head></html>"},
      {"/chat/index.html", "<html><body>chat \xC3\xA6\xC3\xB8\xC3\xA5</body></html>"},
      {"/bad-bytes.html", "<p>\xFF\xFE ok \xE2\x82 \xED\xA0\x80 \xF4\x90\x80\x80</p>"},
      {"/assets/index-Dk3xQ9.js", "export const x = 1;\n"},
      {"/assets/style.css", "body { margin: 0 }\n"},
      {"/assets/logo.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"},
      {"/assets/ping.wav", std::string("RIFF\x24\0\0\0WAVEfmt ", 16)},
      {"/assets/pic.png", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)},
      {"/data.json", "{\"a\":1}"},
      {"/empty.txt", ""},
      {"/LICENSE", "MIT"},
      {"/a b/%41.js", "spaced"},
      {"/\xC3\xA6/index.html", "<p>\xC3\xA6</p>"},
  };
  std::vector<EmbeddedFile> files;
  for (const auto& [key, contents] : sound) {
    files.push_back({key, brotli_of(contents)});
  }
  // The five damaged entries are a stream cut to half its length, a whole stream with a zero byte
  // appended, a stream with its middle byte XORed with 0x5A, bytes that were never compressed, and
  // an empty entry.
  std::vector<std::uint8_t> whole = brotli_of(std::string(3000, 'x') + "tail");
  std::vector<std::uint8_t> truncated(whole.begin(), whole.begin() + whole.size() / 2);
  std::vector<std::uint8_t> trailing = brotli_of("<p>trailing</p>");
  trailing.push_back(0x00);
  std::vector<std::uint8_t> flipped = brotli_of("<html>flipped bits in the stream</html>");
  flipped[flipped.size() / 2] ^= 0x5AU;
  files.push_back({"/truncated.js", truncated});
  files.push_back({"/trailing.html", trailing});
  files.push_back({"/garbage.css", bytes_of("not a brotli stream at all")});
  files.push_back({"/flipped.html", flipped});
  files.push_back({"/nothing.js", {}});
  auto table = BuiltTable::build(std::move(files));
  if (!table) {
    std::abort();
  }
  // These damaged keys name the five entries pushed above, and they are kept apart so the served
  // key can be checked against them.
  return Fixture{
      sound,
      {"/truncated.js", "/trailing.html", "/garbage.css", "/flipped.html", "/nothing.js"},
      std::move(table).value()};
}

// The fixture is built once per process and shared by every input, so compression runs only once.
const Fixture& fixture() {
  static const Fixture kFixture = make_fixture();
  return kFixture;
}

// Every type the content-type rules can give.
constexpr std::string_view kKnownTypes[] = {
    "application/gzip",
    "application/json",
    "application/ld+json",
    "application/octet-stream",
    "application/pdf",
    "application/postscript",
    "application/rtf",
    "application/vnd.microsoft.portable-executable",
    "application/vnd.rar",
    "application/wasm",
    "application/x-7z-compressed",
    "application/x-bzip2",
    "application/x-executable",
    "application/x-tar",
    "application/x-xz",
    "application/zip",
    "application/zstd",
    "audio/midi",
    "audio/mpeg",
    "audio/ogg",
    "audio/x-flac",
    "audio/x-wav",
    "font/otf",
    "font/ttf",
    "font/woff",
    "font/woff2",
    "image/avif",
    "image/bmp",
    "image/gif",
    "image/heif",
    "image/jpeg",
    "image/png",
    "image/svg+xml",
    "image/vnd.microsoft.icon",
    "image/webp",
    "text/css",
    "text/csv",
    "text/html",
    "text/javascript",
    "text/plain",
    "video/mp4",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view request(reinterpret_cast<const char*>(data), size);
  // Whatever bytes the request holds, percent_decode must give strict UTF-8.
  FUZZ_CHECK(nuvik::fuzz::is_strict_utf8(nuvik::embedded::percent_decode(request)));

  const Fixture& f = fixture();
  const auto table = f.table.table();
  auto served = nuvik::embedded::serve_page_request(table, request);
  if (!served) {
    // "/index.html" is sound, and every request that finds nothing else falls back to it.
    FUZZ_CHECK(false);
    return 0;
  }
  // A key of the table, and a sound one: damaged streams count as missing.
  FUZZ_CHECK(nuvik::embedded::lookup(table, served->key) != nullptr);
  const auto found = f.sound.find(served->key);
  FUZZ_CHECK(found != f.sound.end());
  FUZZ_CHECK(std::find(f.damaged.begin(), f.damaged.end(), served->key) == f.damaged.end());

  const std::string_view bytes(reinterpret_cast<const char*>(served->bytes.data()),
                               served->bytes.size());
  // Served HTML must always be strict UTF-8. It must match its stored contents byte for byte only
  // when those contents are strict UTF-8, so an entry whose stored HTML is ill-formed may come
  // back changed.
  if (served->key.ends_with(".html")) {
    FUZZ_CHECK(nuvik::fuzz::is_strict_utf8(bytes));
    if (nuvik::fuzz::is_strict_utf8(found->second)) {
      FUZZ_CHECK(bytes == found->second);
    }
  } else {
    // Other types must match exactly, including the empty text file and the binary wav and png
    // entries, whose embedded NUL bytes are kept by the length-taking string constructors.
    FUZZ_CHECK(bytes == found->second);
  }
  // The content type must be one listed in kKnownTypes.
  FUZZ_CHECK(std::find(std::begin(kKnownTypes), std::end(kKnownTypes), served->content_type) !=
             std::end(kKnownTypes));

  // The same request is answered the same way every time.
  auto again = nuvik::embedded::serve_page_request(table, request);
  // A second call must give the same key, bytes and type.
  FUZZ_CHECK(again && again->key == served->key && again->bytes == served->bytes &&
             again->content_type == served->content_type);
  return 0;
}
