#include "platform/window_title.hpp"

#include <cstddef>

#include "base/utf8.hpp"

namespace nuvik::platform {
namespace {

// The code point of the well-formed sequence at `at` and its length.
struct Decoded {
  char32_t value;
  std::size_t length;
};

Decoded decode_at(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 1;
  char32_t value = lead;
  if (lead >= 0xF0) {
    length = 4;
    value = lead & 0x07U;
  } else if (lead >= 0xE0) {
    length = 3;
    value = lead & 0x0FU;
  } else if (lead >= 0xC0) {
    length = 2;
    value = lead & 0x1FU;
  }
  for (std::size_t i = 1; i < length; ++i) {
    value = (value << 6U) | (static_cast<unsigned char>(text[at + i]) & 0x3FU);
  }
  return {value, length};
}

bool is_break(char32_t c) {
  return c == U'\t' || c == U'\n' || c == U'\v' || c == U'\f' || c == U'\r' || c == 0x85 ||
         c == 0x2028 || c == 0x2029;
}

bool is_control(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool is_direction_control(char32_t c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string window_title(std::string_view title) {
  const std::string text = base::replace_invalid_utf8(title);
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const Decoded decoded = decode_at(text, at);
    if (is_break(decoded.value)) {
      shown.push_back(' ');
    } else if (!is_control(decoded.value) && !is_direction_control(decoded.value)) {
      shown.append(text, at, decoded.length);
    }
    at += decoded.length;
  }
  return shown;
}

}  // namespace nuvik::platform
