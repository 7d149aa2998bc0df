#include "commands/open_url.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace nuvik::commands {
namespace {

constexpr std::string_view kOnlyHttp = "Only http(s) URLs are allowed";

struct CodePoint {
  char32_t value;
  std::size_t length;  // in bytes
};

// The well-formed UTF-8 sequence at the start of `bytes` (no overlong forms, surrogates or
// values past U+10FFFF), if there is one.
std::optional<CodePoint> decode_first(std::string_view bytes) {
  if (bytes.empty()) {
    return std::nullopt;
  }
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) {
    return CodePoint{lead, 1};
  }
  std::size_t length = 0;
  char32_t value = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1FU;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0FU;
    low = lead == 0xE0 ? 0xA0 : low;
    high = lead == 0xED ? 0x9F : high;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07U;
    low = lead == 0xF0 ? 0x90 : low;
    high = lead == 0xF4 ? 0x8F : high;
  } else {
    return std::nullopt;
  }
  if (bytes.size() < length) {
    return std::nullopt;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    if (next < low || next > high) {
      return std::nullopt;
    }
    low = 0x80;
    high = 0xBF;
    value = (value << 6U) | (next & 0x3FU);
  }
  return CodePoint{value, length};
}

// The well-formed sequence that ends `bytes`, if there is one.
std::optional<CodePoint> decode_last(std::string_view bytes) {
  std::size_t start = bytes.size();
  for (int steps = 0; steps < 4 && start > 0; ++steps) {
    --start;
    if ((static_cast<unsigned char>(bytes[start]) & 0xC0U) != 0x80U) {
      break;
    }
  }
  auto last = decode_first(bytes.substr(start));
  if (!last || last->length != bytes.size() - start) {
    return std::nullopt;
  }
  return last;
}

// Unicode's White_Space property.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string describe(const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::null:
      return "null";
    case Type::boolean:
      return "a boolean";
    case Type::number_integer:
    case Type::number_unsigned:
    case Type::number_float:
      return "a number";
    case Type::string:
      return "a string";
    case Type::array:
      return "an array";
    case Type::object:
      return "an object";
    case Type::binary:
      return "binary data";
    case Type::discarded:
      break;
  }
  return "nothing";
}

Result<std::string> bind_url(const nlohmann::json& args) {
  const std::string prefix = std::string(kOpenUrlCommand) + ": argument \"url\" ";
  if (!args.is_object()) {
    return make_error(prefix + "is missing: the arguments are " + describe(args) +
                      ", not an object");
  }
  const auto url = args.find("url");
  if (url == args.end()) {
    return make_error(prefix + "is missing");
  }
  if (!url->is_string()) {
    return make_error(prefix + "must be a string, not " + describe(*url));
  }
  return url->get<std::string>();
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  for (auto first = decode_first(text); first && is_white_space(first->value);
       first = decode_first(text)) {
    text.remove_prefix(first->length);
  }
  for (auto last = decode_last(text); last && is_white_space(last->value);
       last = decode_last(text)) {
    text.remove_suffix(last->length);
  }
  return text;
}

Result<void> open_url(std::string_view url, platform::UrlOpener& opener,
                      const std::function<bool()>& may_open) {
  const auto trimmed = trim_white_space(url);
  if (!trimmed.starts_with("https://") && !trimmed.starts_with("http://")) {
    return make_error(std::string(kOnlyHttp));
  }
  // The system's opener takes a C string, which would end the link at the NUL and open
  // something other than what the page asked for.
  if (trimmed.find('\0') != std::string_view::npos) {
    return make_error("URLs containing a NUL character are not opened");
  }
  if (may_open && !may_open()) {
    return make_error(std::string(kTooManyLinks));
  }
  return opener.open(std::string(trimmed));
}

void answer_open_url(platform::PageCall& call, platform::UrlOpener& opener,
                     const std::function<bool()>& may_open) {
  auto url = bind_url(call.args);
  if (!url) {
    call.reply.reject(url.error().message);
    return;
  }
  if (auto opened = open_url(url.value(), opener, may_open); !opened) {
    call.reply.reject(opened.error().message);
    return;
  }
  call.reply.resolve(nullptr);
}

}  // namespace nuvik::commands
