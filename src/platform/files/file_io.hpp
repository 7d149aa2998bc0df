// The file operations themselves, on paths already checked against the scope. Errors read
// "<system message>: <path>".
#pragma once

#include <filesystem>
#include <span>
#include <string>

#include "base/result.hpp"

namespace nuvik::platform::files {

// Whether a file or folder is there; a dangling symbolic link is not.
Result<bool> path_exists(const std::filesystem::path& path);

// Creates the folder (with `recursive`, every missing parent too) with mode 0700 whatever the
// umask. With `recursive` a folder already there is success; a file in the way never is.
Result<void> make_directory(const std::filesystem::path& path, bool recursive);

Result<std::string> read_bytes(const std::filesystem::path& path);

// The file decoded as UTF-8 (see decode_utf8_text).
Result<std::string> read_text(const std::filesystem::path& path);

// The segments joined with single "/" separators; empty segments are skipped.
std::string join_segments(std::span<const std::string> segments);

}  // namespace nuvik::platform::files
