#include "platform/origin.hpp"

#include <optional>

namespace nuvik::platform {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// Whether every '%' in `text` starts a two-digit hex escape.
bool escapes_well_formed(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') {
      if (i + 2 >= text.size() || hex_value(text[i + 1]) < 0 || hex_value(text[i + 2]) < 0) {
        return false;
      }
      i += 2;
    }
  }
  return true;
}

// `text` with its percent-escapes decoded; nothing when an escape is malformed.
std::optional<std::string> percent_decoded(std::string_view text) {
  if (!escapes_well_formed(text)) {
    return std::nullopt;
  }
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') {
      out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

bool equals_ignoring_ascii_case(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) {
    return false;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c =
        text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != lower[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool is_own_origin(std::string_view uri) {
  if (uri.find('\0') != std::string_view::npos) {
    return false;
  }
  // The scheme in any letter case, then "://".
  if (uri.size() <= kScheme.size() || uri[kScheme.size()] != ':' ||
      !equals_ignoring_ascii_case(uri.substr(0, kScheme.size()), kScheme)) {
    return false;
  }
  std::string_view rest = uri.substr(kScheme.size() + 1);
  if (!rest.starts_with("//")) {
    return false;
  }
  rest.remove_prefix(2);
  const std::size_t authority_end = rest.find_first_of("/?#");
  // The authority must be the host alone: a user part or a port makes it something else. An
  // empty port counts as none.
  std::string_view authority = rest.substr(0, authority_end);
  if (authority.ends_with(':')) {
    authority.remove_suffix(1);
  }
  const auto host = percent_decoded(authority);
  if (!host || *host != kHost) {
    return false;
  }
  return authority_end == std::string_view::npos || escapes_well_formed(rest.substr(authority_end));
}

}  // namespace nuvik::platform
