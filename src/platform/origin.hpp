// The application's own origin, from which every page is served, and the rule that tells its
// addresses from all others. Plain text work: no toolkit's URI parser is involved.
#pragma once

#include <string>
#include <string_view>

namespace nuvik::platform {

inline constexpr std::string_view kScheme = "nuvik";
inline constexpr std::string_view kHost = "localhost";
inline constexpr std::string_view kOrigin = "nuvik://localhost";

// The address of a page of the application's origin, given its path ("/", "/chat?x=1").
inline std::string page_address(std::string_view path) {
  return std::string(kOrigin) + std::string(path);
}

// True when `uri` is an absolute address of the application's own origin: the scheme in any
// letter case, the host exactly (percent-escapes of it decoded), no user part and no port (an
// empty one counts as none), and every percent sign elsewhere starting a two-digit hex escape.
// A host that is not ASCII, and any NUL, make it foreign.
bool is_own_origin(std::string_view uri);

}  // namespace nuvik::platform
