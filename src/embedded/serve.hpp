// Turns a page request of the application's own origin into an embedded file and its type.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "embedded/table.hpp"

namespace nuvik::embedded {

struct ServedFile {
  std::string key;           // the table key that was found
  std::string content_type;  // decided from the requested name and the bytes
  std::vector<std::uint8_t> bytes;
};

// `request_path` is the URL's path as it arrives, still percent-encoded, without query or fragment.
std::optional<ServedFile> serve_page_request(const Table& table, std::string_view request_path);

}  // namespace nuvik::embedded
