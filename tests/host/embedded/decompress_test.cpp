// Decompression of entries: complete streams give their bytes back; damaged, truncated or
// over-long streams give nothing.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "embedded/table.hpp"
#include "test_support.hpp"

namespace nuvik::embedded_test {
namespace {

using embedded::decompress;
using embedded::Entry;

// Wraps a raw stream in an Entry under one fixed key, since decompress takes an entry rather than
// bare bytes.
std::optional<std::vector<std::uint8_t>> decompress_stream(const std::vector<std::uint8_t>& s) {
  return decompress(Entry{"/x", s});
}

// Text that compresses poorly enough to span several 4 KiB input chunks.
std::string varied_text(std::size_t size) {
  // The fixed seed makes the text the same on every run, so the size check in the broken-stream
  // test does not change between runs.
  std::mt19937 random(7);
  std::string text;
  while (text.size() < size) {
    text += "function f" + std::to_string(random()) + "(a){return a*" +
            std::to_string(random() % 977) + "+" + std::to_string(random()) + ";}\n";
  }
  // The last appended line usually overshoots, so the text is cut to exactly size bytes.
  text.resize(size);
  return text;
}

// Round-trips each input through brotli_of and decompress: empty input, short text and audio, a
// megabyte of zeros, and 300,000 varied bytes. The ASSERT stops before an empty result is
// dereferenced.
TEST(Decompress, CompleteStreamsGiveTheirBytesBack) {
  const std::vector<std::string> inputs = {
      "",
      "<!DOCTYPE html><html></html>",
      tiny_wav(),
      std::string(1 << 20, '\0'),  // a few bytes that expand far beyond the stored size
      varied_text(300'000),        // input and output both many chunks long
  };
  for (const std::string& input : inputs) {
    const std::vector<std::uint8_t> stream = brotli_of(input);
    const auto out = decompress_stream(stream);
    ASSERT_TRUE(out.has_value()) << input.size() << " bytes";
    EXPECT_EQ(text_of(*out), input) << input.size() << " bytes";
  }
}

TEST(Decompress, BrokenStreamsGiveNothing) {
  const std::vector<std::uint8_t> good = brotli_of(varied_text(100'000));
  // The cuts below need the stream to be longer than two 4096-byte chunks, so that a cut at 4096
  // lands inside it.
  ASSERT_GT(good.size(), 4096U * 2);

  struct Case {
    const char* what;
    std::vector<std::uint8_t> stream;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"first byte only", {good.begin(), good.begin() + 1}});
  cases.push_back(
      {"cut in half", {good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)}});
  cases.push_back({"cut at a chunk boundary", {good.begin(), good.begin() + 4096}});
  cases.push_back({"last byte missing", {good.begin(), good.end() - 1}});
  std::vector<std::uint8_t> flipped = good;
  // Starts at index 1, so the first byte stays as it was and only the rest of the stream is
  // damaged.
  for (std::size_t i = 1; i < flipped.size(); ++i) {
    flipped[i] ^= 0xff;
  }
  cases.push_back({"bytes flipped", flipped});
  std::vector<std::uint8_t> trailing = good;
  trailing.push_back(0x00);
  cases.push_back({"a byte after the end", trailing});
  // Two complete streams back to back must be rejected; the test does not accept output for just
  // the first stream or for the two joined.
  std::vector<std::uint8_t> two_streams = brotli_of("a");
  const std::vector<std::uint8_t> second = brotli_of("b");
  two_streams.insert(two_streams.end(), second.begin(), second.end());
  cases.push_back({"a second stream after the first", two_streams});
  cases.push_back({"not Brotli at all", bytes_of("<!DOCTYPE html><html></html>")});

  for (const Case& c : cases) {
    EXPECT_FALSE(decompress_stream(c.stream).has_value()) << c.what;
  }
}

}  // namespace
}  // namespace nuvik::embedded_test
