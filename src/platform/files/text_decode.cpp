#include "platform/files/text_decode.hpp"

#include "base/utf8.hpp"

namespace nuvik::platform::files {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

}  // namespace

std::string decode_utf8_text(std::string_view bytes) {
  if (bytes.starts_with(kBom)) {
    bytes.remove_prefix(kBom.size());
  }
  return base::replace_invalid_utf8(bytes);
}

// Well-formed text comes back from the replacement unchanged, and only then.
bool is_valid_utf8(std::string_view text) {
  return base::replace_invalid_utf8(text) == text;
}

}  // namespace nuvik::platform::files
