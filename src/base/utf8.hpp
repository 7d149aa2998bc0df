// Making byte strings valid UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace nuvik::base {

// Copies `bytes`, replacing each maximal subpart of an ill-formed sequence with U+FFFD (the
// replacement practice of the Unicode standard, which the WHATWG UTF-8 decoder follows).
std::string replace_invalid_utf8(std::string_view bytes);

}  // namespace nuvik::base
