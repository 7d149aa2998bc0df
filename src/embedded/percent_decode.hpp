// Percent-decoding of request paths.
#pragma once

#include <string>
#include <string_view>

namespace nuvik::embedded {

// Decodes "%XX" escapes (either letter case) to bytes; a "%" without two hex digits after it
// stays as it is. The result is made valid UTF-8: ill-formed sequences become U+FFFD.
std::string percent_decode(std::string_view encoded);

}  // namespace nuvik::embedded
