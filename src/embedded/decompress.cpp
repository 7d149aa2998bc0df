// Decompresses one embedded file's Brotli stream, anew on every call.
#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>

#include "embedded/table.hpp"

namespace nuvik::embedded {
namespace {

constexpr std::size_t kChunk = 4096;

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};
using DecoderPtr = std::unique_ptr<BrotliDecoderState, DecoderDeleter>;

}  // namespace

std::optional<std::vector<std::uint8_t>> decompress(const Entry& entry) {
  DecoderPtr decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) {
    return std::nullopt;
  }

  const std::span<const std::uint8_t> stream = entry.brotli;
  std::vector<std::uint8_t> out;
  out.reserve(stream.size());
  std::array<std::uint8_t, kChunk> buffer{};
  std::size_t consumed = 0;

  for (;;) {
    const std::size_t offered = std::min(kChunk, stream.size() - consumed);
    const std::uint8_t* next_in = stream.data() + consumed;
    std::size_t avail_in = offered;
    BrotliDecoderResult result = BROTLI_DECODER_RESULT_ERROR;
    do {
      std::uint8_t* next_out = buffer.data();
      std::size_t avail_out = buffer.size();
      result = BrotliDecoderDecompressStream(decoder.get(), &avail_in, &next_in, &avail_out,
                                             &next_out, nullptr);
      out.insert(out.end(), buffer.data(), next_out);
    } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
    consumed += offered - avail_in;

    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // Bytes after the end of the stream mean the entry is not what the generator wrote.
        if (consumed != stream.size()) {
          return std::nullopt;
        }
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        if (consumed == stream.size()) {
          return std::nullopt;  // truncated
        }
        break;
      default:
        return std::nullopt;  // damaged
    }
  }
}

}  // namespace nuvik::embedded
