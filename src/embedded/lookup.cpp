// Exact-match lookup in the embedded-file table through its perfect hash.
#include <cstdint>
#include <limits>

#include "embedded/phf_hash.hpp"
#include "embedded/table.hpp"

namespace nuvik::embedded {

const Entry* lookup(const Table& table, std::string_view key) {
  const auto n = table.entries.size();
  const auto pairs = table.displacements.size();
  if (n == 0 || pairs == 0 || n > std::numeric_limits<std::uint32_t>::max() ||
      pairs > std::numeric_limits<std::uint32_t>::max()) {
    return nullptr;
  }
  const phf::KeyHashes h = phf::hash_key(table.hash_key, key);
  const Displacement& d =
      table.displacements[phf::pair_index(h, static_cast<std::uint32_t>(pairs))];
  const Entry& entry = table.entries[phf::slot_index(h, d.d0, d.d1, static_cast<std::uint32_t>(n))];
  return entry.key == key ? &entry : nullptr;
}

}  // namespace nuvik::embedded
