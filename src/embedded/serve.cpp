// Page requests of the application's own origin, answered from the embedded-file table.
#include "embedded/serve.hpp"

#include <array>
#include <utility>

#include "base/utf8.hpp"
#include "embedded/content_type.hpp"
#include "embedded/percent_decode.hpp"

namespace nuvik::embedded {
namespace {

constexpr std::string_view kPageShell = "/index.html";

// "/" followed by the name, "\" read as "/" and each run of separators collapsed to one.
std::string key_for(std::string_view name) {
  std::string key = "/";
  for (char c : name) {
    const bool separator = c == '/' || c == '\\';
    if (separator) {
      if (key.back() != '/') {
        key.push_back('/');
      }
    } else {
      key.push_back(c);
    }
  }
  return key;
}

struct Found {
  std::string key;
  std::vector<std::uint8_t> bytes;
};

// The first candidate that is in the table and decompresses completely.
std::optional<Found> find_first(const Table& table, const std::array<std::string, 4>& candidates) {
  for (const std::string& candidate : candidates) {
    const Entry* entry = lookup(table, candidate);
    if (entry == nullptr) {
      continue;
    }
    if (auto bytes = decompress(*entry)) {
      return Found{candidate, std::move(*bytes)};
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<ServedFile> serve_page_request(const Table& table, std::string_view request_path) {
  std::string_view path = request_path;
  if (const auto cut = path.find_first_of("?#"); cut != std::string_view::npos) {
    path = path.substr(0, cut);
  }
  if (path.ends_with('/')) {
    path.remove_suffix(1);
  }

  const std::string decoded = percent_decode(path);
  std::string_view requested_name = decoded;
  if (requested_name.empty()) {
    requested_name = "index.html";
  } else if (requested_name.front() == '/') {
    requested_name.remove_prefix(1);
  }

  const std::string key = key_for(requested_name);
  auto found =
      find_first(table, {key, key + ".html", key + "/index.html", std::string(kPageShell)});
  if (!found) {
    return std::nullopt;
  }

  if (found->key.ends_with(".html")) {
    const std::string_view raw(reinterpret_cast<const char*>(found->bytes.data()),
                               found->bytes.size());
    const std::string text = base::replace_invalid_utf8(raw);
    found->bytes.assign(text.begin(), text.end());
  }

  ServedFile served;
  served.content_type = std::string(content_type(requested_name, found->bytes));
  served.key = std::move(found->key);
  served.bytes = std::move(found->bytes);
  return served;
}

}  // namespace nuvik::embedded
