// The keyed hash and the perfect-hash table: every key at its own entry, misses find nothing,
// and building is reproducible.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "embedded/phf_hash.hpp"
#include "embedded/table.hpp"
#include "test_support.hpp"
#include "tools/embed/cpp_writer.hpp"
#include "tools/embed/phf_builder.hpp"

namespace nuvik::embedded_test {
namespace {

namespace phf = embedded::phf;
using embedded::lookup;
using embedded::Table;
using tools::embed::BuiltTable;
using tools::embed::EmbeddedFile;

constexpr std::uint64_t kK0 = 0x0706050403020100ULL;  // key bytes 00 01 .. 0f
constexpr std::uint64_t kK1 = 0x0f0e0d0c0b0a0908ULL;

// Builds bytes 0, 1, 2 and so on up to length - 1, the message shape the reference vectors below
// use.
std::string counting_bytes(std::size_t length) {
  std::string s;
  for (std::size_t i = 0; i < length; ++i) {
    s.push_back(static_cast<char>(i));
  }
  return s;
}

struct Sip64Case {
  std::size_t length;
  std::uint64_t expected;
};

// The lengths cover an empty message, messages shorter than one 8-byte block, exact multiples of a
// block, and partial final blocks after one or more whole blocks.
TEST(SipHash, TwoFourSixtyFourMatchesReferenceVectors) {
  const std::array<Sip64Case, 7> cases = {{
      {0, 0x726fdb47dd0e0e31ULL},
      {1, 0x74f839c593dc67fdULL},
      {7, 0xab0200f58b01d137ULL},
      {8, 0x93f5f5799a932462ULL},
      {15, 0xa129ca6149be45e5ULL},
      {16, 0x3f2acc7f57c29bdbULL},
      {63, 0x958a324ceb064572ULL},
  }};
  for (const auto& c : cases) {
    // The extra parentheses keep the comma in the template arguments from splitting the macro's
    // arguments.
    EXPECT_EQ((phf::siphash64<2, 4>(kK0, kK1, counting_bytes(c.length))), c.expected)
        << "length " << c.length;
  }
}

// The 128-bit result has two 64-bit halves, checked separately so that a failure shows which half
// differs.
TEST(SipHash, TwoFourOneTwentyEightMatchesReferenceVectors) {
  struct Case {
    std::size_t length;
    std::uint64_t first;
    std::uint64_t second;
  };
  const std::array<Case, 3> cases = {{
      {0, 0xe6a825ba047f81a3ULL, 0x930255c71472f66dULL},
      {1, 0x44af996bd8c187daULL, 0x45fc229b11597634ULL},
      {2, 0xc75da4a48d227781ULL, 0xe4ff0af6de8ba3fcULL},
  }};
  for (const auto& c : cases) {
    const phf::Hash128 h = phf::siphash128<2, 4>(kK0, kK1, counting_bytes(c.length));
    EXPECT_EQ(h.first, c.first) << "length " << c.length;
    EXPECT_EQ(h.second, c.second) << "length " << c.length;
  }
}

// The round counts the table uses, against values of another SipHash-1-3 with a zero key.
TEST(SipHash, OneThreeMatchesIndependentValues) {
  struct Case {
    std::string input;
    std::uint64_t expected;
  };
  const std::array<Case, 4> cases = {{
      {"a", 0x407448d2b89b1813ULL},
      {counting_bytes(15), 0xf30eb725bb91c9eaULL},
      {"/index.html", 0x400c586a6e2df20aULL},
      {counting_bytes(64), 0x75e05fd5bbc870c6ULL},
  }};
  for (const auto& c : cases) {
    EXPECT_EQ((phf::siphash64<1, 3>(0, 0, c.input)), c.expected) << c.input.size() << " bytes";
  }
}

// pair_count(n) is n / 5 rounded up: 6 keys give 2 pairs, 1000 keys give 200, and 0 keys give 0.
TEST(PerfectHash, OnePairPerFiveKeysRoundedUp) {
  const std::array<std::pair<std::uint32_t, std::uint32_t>, 7> cases = {
      {{0, 0}, {1, 1}, {5, 1}, {6, 2}, {7, 2}, {50, 10}, {1000, 200}}};
  for (const auto& [n, pairs] : cases) {
    EXPECT_EQ(phf::pair_count(n), pairs) << n << " keys";
  }
}

// Keys that look like a user-interface build: hashed asset names in a few folders.
std::vector<std::string> asset_keys(std::size_t count) {
  // Puts "/index.html" first whenever any key is asked for. The others take their folder and
  // ending by position plus eight random characters, seeded by count so each size gets its own
  // fixed set.
  std::vector<std::string> keys;
  if (count > 0) {
    keys.emplace_back("/index.html");
  }
  std::mt19937 random(static_cast<std::mt19937::result_type>(count));
  const std::array<std::string, 4> folders = {"/assets/", "/assets/sounds/", "/", "/i18n/"};
  const std::array<std::string, 5> endings = {".js", ".css", ".wav", ".svg", ".json"};
  constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";
  while (keys.size() < count) {
    std::string key = folders[keys.size() % folders.size()] + "chunk-";
    for (int i = 0; i < 8; ++i) {
      key.push_back(kAlphabet[random() % kAlphabet.size()]);
    }
    key += endings[keys.size() % endings.size()];
    // A repeated random name is dropped and another is drawn, so the result holds exactly count
    // distinct keys; the builder refuses duplicates.
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
      keys.push_back(key);
    }
  }
  return keys;
}

// Each entry's stream is its own key's bytes, so a found entry can be told apart from others.
BuiltTable marked_table(const std::vector<std::string>& keys) {
  // Each key's own bytes are stored as its stream. build_raw_table keeps the bytes as given, so a
  // lookup can check that the stream equals the key.
  std::vector<EmbeddedFile> files;
  for (const std::string& key : keys) {
    files.push_back({key, bytes_of(key)});
  }
  return build_raw_table(std::move(files));
}

// Parameterised over the table sizes listed in INSTANTIATE_TEST_SUITE_P below.
class PerfectHashSizes : public ::testing::TestWithParam<std::size_t> {};

TEST_P(PerfectHashSizes, EveryKeyFindsItsOwnEntry) {
  const std::vector<std::string> keys = asset_keys(GetParam());
  const BuiltTable built = marked_table(keys);
  const Table table = built.table();
  ASSERT_EQ(table.entries.size(), keys.size());
  // The displacement array must have exactly pair_count(n) entries, one pair for each five keys,
  // rounded up.
  EXPECT_EQ(table.displacements.size(), phf::pair_count(static_cast<std::uint32_t>(keys.size())));

  // Collecting entry addresses shows that no two keys share an entry.
  std::set<const embedded::Entry*> seen;
  for (const std::string& key : keys) {
    const embedded::Entry* entry = lookup(table, key);
    ASSERT_NE(entry, nullptr) << key;
    EXPECT_EQ(entry->key, key);
    // The stream holds the key's own bytes, so this confirms that the key field and the data of
    // the entry reached belong together.
    EXPECT_EQ(text_of({entry->brotli.begin(), entry->brotli.end()}), key);
    seen.insert(entry);
  }
  EXPECT_EQ(seen.size(), keys.size());
}

// Builds lookalikes of each key: one byte shorter, one character longer, with a trailing zero
// byte, upper-cased, and without the leading "/". A lookalike that is itself a real key is
// skipped.
TEST_P(PerfectHashSizes, NearMissesFindNothing) {
  const std::vector<std::string> keys = asset_keys(GetParam());
  const BuiltTable built = marked_table(keys);
  const Table table = built.table();
  const std::set<std::string> present(keys.begin(), keys.end());

  EXPECT_EQ(lookup(table, ""), nullptr);
  for (const std::string& key : keys) {
    std::string upper = key;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    const std::array<std::string, 5> misses = {key.substr(0, key.size() - 1), key + "x",
                                               key + std::string(1, '\0'), upper, key.substr(1)};
    for (const std::string& miss : misses) {
      if (present.count(miss) == 0) {
        EXPECT_EQ(lookup(table, miss), nullptr) << "'" << miss << "' for '" << key << "'";
      }
    }
  }
}

// Building from the keys in reverse order must give the same hash key, displacements, file order
// and generated source. Nothing in the output may depend on the order in which files arrive.
TEST_P(PerfectHashSizes, BuildingIsReproducibleAndIgnoresInputOrder) {
  std::vector<std::string> keys = asset_keys(GetParam());
  const BuiltTable first = marked_table(keys);
  std::reverse(keys.begin(), keys.end());
  const BuiltTable second = marked_table(keys);

  EXPECT_EQ(first.hash_key(), second.hash_key());
  ASSERT_EQ(first.displacements().size(), second.displacements().size());
  for (std::size_t i = 0; i < first.displacements().size(); ++i) {
    EXPECT_EQ(first.displacements()[i].d0, second.displacements()[i].d0) << i;
    EXPECT_EQ(first.displacements()[i].d1, second.displacements()[i].d1) << i;
  }
  ASSERT_EQ(first.files().size(), second.files().size());
  for (std::size_t i = 0; i < first.files().size(); ++i) {
    EXPECT_EQ(first.files()[i].key, second.files()[i].key) << i;
  }
  EXPECT_EQ(tools::embed::write_table_source(first), tools::embed::write_table_source(second));
}

// Sizes from one key up to a thousand; 7 is just over one pair's five keys, giving two pairs.
INSTANTIATE_TEST_SUITE_P(TableSizes, PerfectHashSizes, ::testing::Values(1, 2, 7, 50, 1000));

// An empty build has no entries and no displacements, and lookup gives nullptr for every key. A
// Table written directly with empty arrays must behave the same way.
TEST(PerfectHash, EmptyTableFindsNothing) {
  const BuiltTable built = build_raw_table({});
  const Table table = built.table();
  EXPECT_TRUE(table.entries.empty());
  EXPECT_TRUE(table.displacements.empty());
  for (const char* key : {"", "/", "/index.html"}) {
    EXPECT_EQ(lookup(table, key), nullptr) << key;
  }
  EXPECT_EQ(lookup(Table{0, {}, {}}, "/index.html"), nullptr);
}

TEST(PerfectHash, OneEntryIsComparedExactly) {
  // With one entry every key lands on it; only the comparison can reject.
  const std::array<embedded::Displacement, 1> pairs = {{{12345, 678}}};
  const std::array<embedded::Entry, 1> entries = {{{"/index.html", {}}}};
  const Table table{0xfeedULL, pairs, entries};
  // Lookup returns a pointer into the entries array it was given.
  EXPECT_EQ(lookup(table, "/index.html"), entries.data());
  for (const char* key : {"", "/", "/index.htm", "/index.html ", "/INDEX.html", "index.html"}) {
    EXPECT_EQ(lookup(table, key), nullptr) << key;
  }
}

// The repeated "/a.js" makes the whole build fail, which is reported through the result's ok().
TEST(PerfectHash, DuplicateKeysAreRefused) {
  std::vector<EmbeddedFile> files = {{"/a.js", {}}, {"/b.js", {}}, {"/a.js", {}}};
  EXPECT_FALSE(BuiltTable::build(std::move(files)).ok());
}

}  // namespace
}  // namespace nuvik::embedded_test
