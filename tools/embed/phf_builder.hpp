// Building the embedded-file table: the perfect hash over the keys, and a table that owns its
// keys and streams so that it can be looked up in directly (tests) or written out as C++.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "embedded/table.hpp"

namespace nuvik::tools::embed {

// Where every search begins, so the same keys always give the same table.
inline constexpr std::uint64_t kStartHashKey = 0x6e7576696b2d7068ULL;
// Hash keys tried before giving up.
inline constexpr int kMaxHashKeys = 256;

// The hash key that is tried after `hash_key` when no displacements are found with it.
constexpr std::uint64_t next_hash_key(std::uint64_t hash_key) {
  return hash_key + 0x9e3779b97f4a7c15ULL;
}

struct PerfectHash {
  std::uint64_t hash_key = 0;
  std::vector<embedded::Displacement> displacements;
  std::vector<std::size_t> slots;  // slots[i]: the index of the key that lands in place i
};

// Finds a hash key and displacements that place every key at its own place. The keys must be
// distinct; their order does not change the result.
Result<PerfectHash> build_perfect_hash(const std::vector<std::string_view>& keys);

struct EmbeddedFile {
  std::string key;                   // "/" and the path below the folder
  std::vector<std::uint8_t> brotli;  // one Brotli stream (or anything else, in tests)
};

class BuiltTable {
 public:
  // Places the files at the places the perfect hash gives their keys.
  static Result<BuiltTable> build(std::vector<EmbeddedFile> files);

  BuiltTable(BuiltTable&&) = default;
  BuiltTable& operator=(BuiltTable&&) = default;
  BuiltTable(const BuiltTable&) = delete;
  BuiltTable& operator=(const BuiltTable&) = delete;
  ~BuiltTable() = default;

  [[nodiscard]] std::uint64_t hash_key() const { return hash_key_; }
  [[nodiscard]] const std::vector<embedded::Displacement>& displacements() const {
    return displacements_;
  }
  // The files in table order.
  [[nodiscard]] const std::vector<EmbeddedFile>& files() const { return files_; }

  // A view for lookups; valid while this object lives.
  [[nodiscard]] embedded::Table table() const { return {hash_key_, displacements_, entries_}; }

 private:
  BuiltTable() = default;

  std::uint64_t hash_key_ = 0;
  std::vector<embedded::Displacement> displacements_;
  std::vector<EmbeddedFile> files_;
  std::vector<embedded::Entry> entries_;  // points into files_
};

}  // namespace nuvik::tools::embed
