#include "platform/files/text_decode.hpp"

#include <cstddef>
#include <cstdint>

namespace nuvik::platform::files {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct Lead {
  std::size_t length = 0;  // bytes of the whole sequence; 0 when the byte cannot start one
  std::uint8_t second_low = 0x80;
  std::uint8_t second_high = 0xBF;
};

constexpr Lead classify(std::uint8_t b) {
  if (b >= 0xC2 && b <= 0xDF) {
    return {2, 0x80, 0xBF};
  }
  if (b == 0xE0) {
    return {3, 0xA0, 0xBF};  // no overlong forms
  }
  if (b == 0xED) {
    return {3, 0x80, 0x9F};  // no surrogates
  }
  if (b >= 0xE1 && b <= 0xEF) {
    return {3, 0x80, 0xBF};
  }
  if (b == 0xF0) {
    return {4, 0x90, 0xBF};  // no overlong forms
  }
  if (b >= 0xF1 && b <= 0xF3) {
    return {4, 0x80, 0xBF};
  }
  if (b == 0xF4) {
    return {4, 0x80, 0x8F};  // nothing above U+10FFFF
  }
  return {};
}

// Bytes of the well-formed sequence at `at`, or of the maximal subpart to replace (negated).
std::ptrdiff_t sequence_at(std::string_view bytes, std::size_t at) {
  const auto lead = static_cast<std::uint8_t>(bytes[at]);
  if (lead < 0x80) {
    return 1;
  }
  const Lead kind = classify(lead);
  if (kind.length == 0) {
    return -1;
  }
  std::size_t good = 1;
  while (good < kind.length && at + good < bytes.size()) {
    const auto b = static_cast<std::uint8_t>(bytes[at + good]);
    const std::uint8_t low = good == 1 ? kind.second_low : 0x80;
    const std::uint8_t high = good == 1 ? kind.second_high : 0xBF;
    if (b < low || b > high) {
      break;
    }
    ++good;
  }
  const auto length = static_cast<std::ptrdiff_t>(good);
  return good == kind.length ? length : -length;
}

}  // namespace

std::string decode_utf8_text(std::string_view bytes) {
  if (bytes.starts_with(kBom)) {
    bytes.remove_prefix(kBom.size());
  }
  std::string out;
  out.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::ptrdiff_t length = sequence_at(bytes, at);
    if (length > 0) {
      out.append(bytes.substr(at, static_cast<std::size_t>(length)));
      at += static_cast<std::size_t>(length);
    } else {
      out.append(kReplacement);
      at += static_cast<std::size_t>(-length);
    }
  }
  return out;
}

bool is_valid_utf8(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::ptrdiff_t length = sequence_at(text, at);
    if (length < 0) {
      return false;
    }
    at += static_cast<std::size_t>(length);
  }
  return true;
}

}  // namespace nuvik::platform::files
