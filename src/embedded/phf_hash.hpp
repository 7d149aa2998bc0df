// The keyed hash behind the embedded-file table's perfect hash. Shared by the generator, which
// searches the displacements, and by the lookup at run time, so both always agree.
//
// Keys are hashed with SipHash-1-3 in its 128-bit output form; the table's 64-bit hash key is
// the first key word, the second is zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nuvik::embedded::phf {

struct Hash128 {
  std::uint64_t first;
  std::uint64_t second;
};

namespace detail {

constexpr std::uint64_t rotl(std::uint64_t x, int b) {
  return (x << b) | (x >> (64 - b));
}

struct SipState {
  std::uint64_t v0, v1, v2, v3;

  constexpr void round() {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
  }

  template <int Rounds>
  constexpr void rounds() {
    for (int i = 0; i < Rounds; ++i) {
      round();
    }
  }
};

constexpr std::uint64_t load_le64(std::string_view bytes, std::size_t at, std::size_t count) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < count; ++i) {
    word |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  }
  return word;
}

// SipHash-c-d as described by Aumasson and Bernstein: 64-bit little-endian words, the length in
// the last byte of the final word. The 128-bit form tweaks v1 at the start and between the two
// output words.
template <int CompressionRounds, int FinalRounds, bool Wide>
constexpr Hash128 siphash(std::uint64_t k0, std::uint64_t k1, std::string_view bytes) {
  SipState s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
             k1 ^ 0x7465646279746573ULL};
  if constexpr (Wide) {
    s.v1 ^= 0xee;
  }

  const std::size_t whole = bytes.size() - bytes.size() % 8;
  for (std::size_t at = 0; at < whole; at += 8) {
    const std::uint64_t m = load_le64(bytes, at, 8);
    s.v3 ^= m;
    s.rounds<CompressionRounds>();
    s.v0 ^= m;
  }
  const std::uint64_t last = load_le64(bytes, whole, bytes.size() - whole) |
                             (static_cast<std::uint64_t>(bytes.size() & 0xff) << 56);
  s.v3 ^= last;
  s.rounds<CompressionRounds>();
  s.v0 ^= last;

  s.v2 ^= Wide ? 0xee : 0xff;
  s.rounds<FinalRounds>();
  const std::uint64_t first = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
  if constexpr (!Wide) {
    return {first, 0};
  }
  s.v1 ^= 0xdd;
  s.rounds<FinalRounds>();
  return {first, s.v0 ^ s.v1 ^ s.v2 ^ s.v3};
}

}  // namespace detail

template <int CompressionRounds, int FinalRounds>
constexpr std::uint64_t siphash64(std::uint64_t k0, std::uint64_t k1, std::string_view bytes) {
  return detail::siphash<CompressionRounds, FinalRounds, false>(k0, k1, bytes).first;
}

template <int CompressionRounds, int FinalRounds>
constexpr Hash128 siphash128(std::uint64_t k0, std::uint64_t k1, std::string_view bytes) {
  return detail::siphash<CompressionRounds, FinalRounds, true>(k0, k1, bytes);
}

// The three parts a key's place in the table is computed from.
struct KeyHashes {
  std::uint32_t g;   // picks the displacement pair
  std::uint32_t f1;  // multiplied by the pair's d1
  std::uint32_t f2;  // added to the pair's d0
};

constexpr KeyHashes hash_key(std::uint64_t table_hash_key, std::string_view key) {
  const Hash128 h = siphash128<1, 3>(table_hash_key, 0, key);
  return {static_cast<std::uint32_t>(h.first >> 32), static_cast<std::uint32_t>(h.first),
          static_cast<std::uint32_t>(h.second)};
}

constexpr std::uint32_t pair_index(const KeyHashes& h, std::uint32_t pairs) {
  return h.g % pairs;
}

// (d0 + f1 * d1 + f2) mod n, the sum and product wrapping at 32 bits.
constexpr std::uint32_t slot_index(const KeyHashes& h, std::uint32_t d0, std::uint32_t d1,
                                   std::uint32_t n) {
  return (d0 + h.f1 * d1 + h.f2) % n;
}

// Number of displacement pairs for n keys: one per five keys, rounded up.
constexpr std::uint32_t pair_count(std::uint32_t n) {
  return n / 5 + (n % 5 != 0 ? 1 : 0);
}

}  // namespace nuvik::embedded::phf
