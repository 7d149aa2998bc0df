// Turning a file's bytes into text.
#pragma once

#include <string>
#include <string_view>

namespace nuvik::platform::files {

// `bytes` as UTF-8 text: one leading byte-order mark is dropped, and each maximal subpart of an
// ill-formed sequence becomes U+FFFD. NUL bytes stay as they are.
std::string decode_utf8_text(std::string_view bytes);

// Whether `text` is well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

}  // namespace nuvik::platform::files
