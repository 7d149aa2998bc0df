// Brotli compression of one embedded file.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/result.hpp"

namespace nuvik::tools::embed {

// One complete Brotli stream at the strongest setting (quality 11, 4 MiB window).
Result<std::vector<std::uint8_t>> compress(std::span<const std::uint8_t> bytes);

}  // namespace nuvik::tools::embed
