// Who the application is: the names and version it shows and the folder it keeps its data in.
#pragma once

#include <string_view>

namespace nuvik::config {

inline constexpr std::string_view kProductName = "Nuvik";
inline constexpr std::string_view kVersion = "0.1.0";
inline constexpr std::string_view kIdentifier = "im.nuvik";
inline constexpr std::string_view kPackageName = "nuvik";
inline constexpr std::string_view kPackageDescription = "Nuvik";

}  // namespace nuvik::config
