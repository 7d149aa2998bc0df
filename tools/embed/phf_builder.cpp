// Hash-and-displace construction of the embedded-file table's perfect hash.
#include "tools/embed/phf_builder.hpp"

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>
#include <unordered_set>
#include <utility>

#include "embedded/phf_hash.hpp"

namespace nuvik::tools::embed {
namespace {

namespace phf = embedded::phf;
using embedded::Displacement;

struct Placement {
  std::vector<Displacement> displacements;
  std::vector<std::size_t> slots;
};

// Marks places by the number of the attempt that took them, so nothing is cleared per attempt.
class AttemptMarks {
 public:
  explicit AttemptMarks(std::size_t n) : marks_(n, 0) {}

  void next_attempt() { ++attempt_; }
  // False when the place was already taken in this attempt.
  bool take(std::uint32_t slot) {
    if (marks_[slot] == attempt_) {
      return false;
    }
    marks_[slot] = attempt_;
    return true;
  }

 private:
  std::vector<std::uint64_t> marks_;
  std::uint64_t attempt_ = 0;
};

// Tries one hash key; nothing when some bucket finds no displacement within the bound.
std::optional<Placement> place_with(std::uint64_t hash_key,
                                    const std::vector<std::string_view>& keys) {
  const auto n = static_cast<std::uint32_t>(keys.size());
  const std::uint32_t pairs = phf::pair_count(n);

  std::vector<phf::KeyHashes> hashes;
  hashes.reserve(n);
  std::vector<std::vector<std::uint32_t>> buckets(pairs);
  for (std::uint32_t i = 0; i < n; ++i) {
    hashes.push_back(phf::hash_key(hash_key, keys[i]));
    buckets[phf::pair_index(hashes.back(), pairs)].push_back(i);
  }

  // Largest buckets first, while the table is still empty; ties in bucket order.
  std::vector<std::uint32_t> order(pairs);
  std::iota(order.begin(), order.end(), 0U);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return buckets[a].size() > buckets[b].size();
  });

  constexpr std::size_t kFree = std::numeric_limits<std::size_t>::max();
  Placement placement{std::vector<Displacement>(pairs, Displacement{0, 0}),
                      std::vector<std::size_t>(n, kFree)};
  AttemptMarks marks(n);
  std::vector<std::uint32_t> chosen;

  for (std::uint32_t bucket : order) {
    const std::vector<std::uint32_t>& members = buckets[bucket];
    if (members.empty()) {
      continue;
    }
    bool placed = false;
    for (std::uint32_t d1 = 0; d1 < n && !placed; ++d1) {
      for (std::uint32_t d0 = 0; d0 < n && !placed; ++d0) {
        marks.next_attempt();
        chosen.clear();
        for (std::uint32_t member : members) {
          const std::uint32_t slot = phf::slot_index(hashes[member], d0, d1, n);
          if (placement.slots[slot] != kFree || !marks.take(slot)) {
            break;
          }
          chosen.push_back(slot);
        }
        if (chosen.size() == members.size()) {
          for (std::size_t i = 0; i < members.size(); ++i) {
            placement.slots[chosen[i]] = members[i];
          }
          placement.displacements[bucket] = Displacement{d0, d1};
          placed = true;
        }
      }
    }
    if (!placed) {
      return std::nullopt;
    }
  }
  return placement;
}

}  // namespace

Result<PerfectHash> build_perfect_hash(const std::vector<std::string_view>& keys) {
  if (keys.size() > std::numeric_limits<std::uint32_t>::max() / 2) {
    return make_error("too many keys for the table");
  }
  std::unordered_set<std::string_view> seen;
  for (std::string_view key : keys) {
    if (!seen.insert(key).second) {
      return make_error("duplicate key: " + std::string(key));
    }
  }

  std::uint64_t hash_key = kStartHashKey;
  for (int attempt = 0; attempt < kMaxHashKeys; ++attempt) {
    if (auto placement = place_with(hash_key, keys)) {
      return PerfectHash{hash_key, std::move(placement->displacements),
                         std::move(placement->slots)};
    }
    hash_key = next_hash_key(hash_key);
  }
  return make_error("no perfect hash found for " + std::to_string(keys.size()) + " keys");
}

Result<BuiltTable> BuiltTable::build(std::vector<EmbeddedFile> files) {
  std::vector<std::string_view> keys;
  keys.reserve(files.size());
  for (const EmbeddedFile& file : files) {
    keys.emplace_back(file.key);
  }
  auto hash = build_perfect_hash(keys);
  if (!hash) {
    return hash.error();
  }

  BuiltTable built;
  built.hash_key_ = hash.value().hash_key;
  built.displacements_ = std::move(hash.value().displacements);
  built.files_.reserve(files.size());
  for (std::size_t index : hash.value().slots) {
    built.files_.push_back(std::move(files[index]));
  }
  built.entries_.reserve(built.files_.size());
  for (const EmbeddedFile& file : built.files_) {
    built.entries_.push_back({file.key, file.brotli});
  }
  return built;
}

}  // namespace nuvik::tools::embed
