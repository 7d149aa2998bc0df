// Replacement of ill-formed UTF-8 with U+FFFD, one replacement per maximal subpart.
#include "base/utf8.hpp"

#include <cstddef>
#include <cstdint>

namespace nuvik::base {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct LeadByte {
  std::size_t length;       // bytes in the whole sequence; 0 for a byte that cannot start one
  std::uint8_t second_low;  // allowed range of the second byte
  std::uint8_t second_high;
};

constexpr LeadByte classify(std::uint8_t b) {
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
  return {0, 0, 0};
}

}  // namespace

std::string replace_invalid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<std::uint8_t>(bytes[i]);
    if (lead < 0x80) {
      out.push_back(static_cast<char>(lead));
      ++i;
      continue;
    }
    const LeadByte kind = classify(lead);
    if (kind.length == 0) {
      out.append(kReplacement);
      ++i;
      continue;
    }
    // Count the bytes that continue the sequence correctly; stop at the first that does not.
    std::size_t good = 1;
    while (good < kind.length && i + good < bytes.size()) {
      const auto b = static_cast<std::uint8_t>(bytes[i + good]);
      const std::uint8_t low = good == 1 ? kind.second_low : 0x80;
      const std::uint8_t high = good == 1 ? kind.second_high : 0xBF;
      if (b < low || b > high) {
        break;
      }
      ++good;
    }
    if (good == kind.length) {
      out.append(bytes.substr(i, good));
    } else {
      out.append(kReplacement);
    }
    i += good;
  }
  return out;
}

}  // namespace nuvik::base
