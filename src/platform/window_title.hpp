// A window's title as the window manager shows it: a title may carry a buddy's or a group's
// name, which the service or a peer chose.
#pragma once

#include <string>
#include <string_view>

namespace nuvik::platform {

// `title` made safe to show: ill-formed UTF-8 replaced, C0 and C1 controls dropped, line and
// paragraph breaks and tabs turned into blanks, and the direction embeddings, overrides and
// isolates (U+202A to U+202E, U+2066 to U+2069) dropped, so that no part of a name reads
// reversed or reorders the text around it.
std::string window_title(std::string_view title);

}  // namespace nuvik::platform
