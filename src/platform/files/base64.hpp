// Base64 (RFC 4648, standard alphabet), the form in which pages pass bytes.
#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"

namespace nuvik::platform::files {

std::string base64_encode(std::string_view bytes);

// The bytes of `text`; padding may be left off, anything else outside the alphabet is an error.
Result<std::string> base64_decode(std::string_view text);

}  // namespace nuvik::platform::files
