// The table of embedded user-interface files: one Brotli stream per file, found through a
// perfect hash built when the program is built.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace nuvik::embedded {

struct Entry {
  std::string_view key;                  // path below the origin's root, beginning with "/"
  std::span<const std::uint8_t> brotli;  // the file's bytes as one Brotli stream
};

struct Displacement {
  std::uint32_t d0;
  std::uint32_t d1;
};

struct Table {
  std::uint64_t hash_key;
  std::span<const Displacement> displacements;
  std::span<const Entry> entries;
};

// Exact-match lookup: one hash, one index computation, one comparison.
const Entry* lookup(const Table& table, std::string_view key);

// Decompresses the entry's stream completely; a damaged or truncated stream gives nothing.
std::optional<std::vector<std::uint8_t>> decompress(const Entry& entry);

// The table generated from the user-interface build.
const Table& app_table();

}  // namespace nuvik::embedded
