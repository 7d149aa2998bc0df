// A page's message as the host reads it: the JavaScript value turned into JSON directly, without
// writing it out as JSON text and parsing that text again.
#pragma once

#include <jsc/jsc.h>

#include <optional>

#include <nlohmann/json.hpp>

namespace nuvik::platform::gtk {

// The value as JSON.stringify followed by a JSON parse would give it; none when that would fail
// (a string that is not well-formed UTF-16, a value nested too deeply or holding itself).
// Never throws.
std::optional<nlohmann::json> json_from_js_value(JSCValue* value);

}  // namespace nuvik::platform::gtk
