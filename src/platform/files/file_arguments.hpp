// The arguments of the file operations, read and checked against the scope before anything is
// touched. No reader throws, whatever JSON a page sends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "platform/page_call.hpp"

namespace nuvik::platform::files {

struct FileArguments {
  std::filesystem::path path;         // in scope, links resolved; the operations on a path
  std::string text;                   // fs.write_text_file
  std::string base64;                 // fs.write_file, fs.write
  bool recursive = false;             // fs.mkdir
  bool done = false;                  // fs.write
  std::uint64_t handle = 0;           // fs.write
  std::vector<std::string> segments;  // path.join
};

// Whether `op` is one of the file facility's operations.
bool is_file_operation(std::string_view op);

// The arguments of `call` for its operation, in the order the operation needs them; the error
// is the text to reject the call with.
Result<FileArguments> read_file_arguments(const PageCall& call,
                                          const std::filesystem::path& app_data_dir);

}  // namespace nuvik::platform::files
