// Brotli compression of one embedded file in a single call.
#include "tools/embed/compress.hpp"

#include <brotli/encode.h>

namespace nuvik::tools::embed {

Result<std::vector<std::uint8_t>> compress(std::span<const std::uint8_t> bytes) {
  constexpr int kQuality = 11;
  constexpr int kWindowBits = 22;
  std::size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
  if (size == 0) {
    return make_error("file too large to compress");
  }
  std::vector<std::uint8_t> out(size);
  if (BrotliEncoderCompress(kQuality, kWindowBits, BROTLI_MODE_GENERIC, bytes.size(), bytes.data(),
                            &size, out.data()) == BROTLI_FALSE) {
    return make_error("Brotli compression failed");
  }
  out.resize(size);
  return out;
}

}  // namespace nuvik::tools::embed
