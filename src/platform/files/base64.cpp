#include "platform/files/base64.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

namespace nuvik::platform::files {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kInvalid = 0xFF;

constexpr std::array<std::uint8_t, 256> make_values() {
  std::array<std::uint8_t, 256> values{};
  values.fill(kInvalid);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    values[static_cast<std::uint8_t>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
  }
  return values;
}

constexpr std::array<std::uint8_t, 256> kValues = make_values();

}  // namespace

std::string base64_encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t at = 0;
  for (; at + 3 <= bytes.size(); at += 3) {
    const std::uint32_t group =
        static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at])) << 16U |
        static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 1])) << 8U |
        static_cast<std::uint8_t>(bytes[at + 2]);
    out += kAlphabet[group >> 18U & 0x3FU];
    out += kAlphabet[group >> 12U & 0x3FU];
    out += kAlphabet[group >> 6U & 0x3FU];
    out += kAlphabet[group & 0x3FU];
  }
  const std::size_t rest = bytes.size() - at;
  if (rest > 0) {
    std::uint32_t group = static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at])) << 16U;
    if (rest == 2) {
      group |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 1])) << 8U;
    }
    out += kAlphabet[group >> 18U & 0x3FU];
    out += kAlphabet[group >> 12U & 0x3FU];
    out += rest == 2 ? kAlphabet[group >> 6U & 0x3FU] : '=';
    out += '=';
  }
  return out;
}

Result<std::string> base64_decode(std::string_view text) {
  std::size_t padding = 0;
  while (padding < 2 && text.size() > padding && text[text.size() - 1 - padding] == '=') {
    ++padding;
  }
  if (padding > 0 && text.size() % 4 != 0) {
    return make_error("bad base64: wrong padding");
  }
  const std::string_view digits = text.substr(0, text.size() - padding);
  if (digits.size() % 4 == 1) {
    return make_error("bad base64: wrong length");
  }
  std::string out;
  out.reserve(digits.size() / 4 * 3 + 2);
  std::uint32_t group = 0;
  std::size_t count = 0;
  for (const char c : digits) {
    const std::uint8_t value = kValues[static_cast<std::uint8_t>(c)];
    if (value == kInvalid) {
      return make_error("bad base64: unexpected character");
    }
    group = group << 6U | value;
    if (++count == 4) {
      out += static_cast<char>(group >> 16U & 0xFFU);
      out += static_cast<char>(group >> 8U & 0xFFU);
      out += static_cast<char>(group & 0xFFU);
      group = 0;
      count = 0;
    }
  }
  if (count == 2) {
    out += static_cast<char>(group >> 4U & 0xFFU);
  } else if (count == 3) {
    out += static_cast<char>(group >> 10U & 0xFFU);
    out += static_cast<char>(group >> 2U & 0xFFU);
  }
  return out;
}

}  // namespace nuvik::platform::files
