// Reading the user-interface build folder into table keys and file contents.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace nuvik::tools::embed {

struct DistFile {
  std::string key;  // "/" and the path below the folder, "/"-separated
  std::vector<std::uint8_t> bytes;
};

// Every regular file below `dist`, sorted by key. Fails when the folder or a file cannot be
// read, or when there is no "/index.html".
Result<std::vector<DistFile>> read_dist(const std::filesystem::path& dist);

}  // namespace nuvik::tools::embed
