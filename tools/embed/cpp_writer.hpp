// Writing the embedded-file table as a C++ source that defines app_table().
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "tools/embed/phf_builder.hpp"

namespace nuvik::tools::embed {

// The same table always gives the same text.
std::string write_table_source(const BuiltTable& table);

// Writes a temporary file next to `path` and renames it over `path`, so readers see either the
// old file or the complete new one.
Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view contents);

}  // namespace nuvik::tools::embed
