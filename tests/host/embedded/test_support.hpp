// Helpers shared by the embedded-file table tests: fixture files, tables built in memory and
// temporary folders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "embedded/table.hpp"
#include "tools/embed/compress.hpp"
#include "tools/embed/phf_builder.hpp"

namespace nuvik::embedded_test {

inline std::vector<std::uint8_t> bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}

inline std::string text_of(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

// `count` times U+FFFD, the replacement character, in UTF-8.
inline std::string fffd(std::size_t count = 1) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    out += "\xEF\xBF\xBD";
  }
  return out;
}

inline std::vector<std::uint8_t> brotli_of(std::string_view text) {
  auto stream = tools::embed::compress(bytes_of(text));
  if (!stream) {
    std::abort();  // compression of a fixture cannot fail
  }
  return std::move(stream).value();
}

// A mono 8-bit 8 kHz PCM WAV file with eight samples.
inline std::string tiny_wav() {
  std::string wav;
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      wav.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    }
  };
  auto u16 = [&](std::uint16_t v) {
    wav.push_back(static_cast<char>(v & 0xff));
    wav.push_back(static_cast<char>(v >> 8));
  };
  const std::string samples = "\x80\xa0\xc8\xa0\x80\x60\x38\x60";
  wav += "RIFF";
  u32(static_cast<std::uint32_t>(36 + samples.size()));
  wav += "WAVEfmt ";
  u32(16);
  u16(1);     // PCM
  u16(1);     // mono
  u32(8000);  // samples per second
  u32(8000);  // bytes per second
  u16(1);     // block size
  u16(8);     // bits per sample
  wav += "data";
  u32(static_cast<std::uint32_t>(samples.size()));
  wav += samples;
  return wav;
}

struct FixtureFile {
  std::string key;
  std::string contents;
};

// Compresses each file and builds the table; aborts when the table cannot be built.
inline tools::embed::BuiltTable build_table(const std::vector<FixtureFile>& fixture) {
  std::vector<tools::embed::EmbeddedFile> files;
  for (const FixtureFile& f : fixture) {
    files.push_back({f.key, brotli_of(f.contents)});
  }
  auto table = tools::embed::BuiltTable::build(std::move(files));
  if (!table) {
    std::abort();
  }
  return std::move(table).value();
}

// Builds the table from streams given as they are (damaged ones included).
inline tools::embed::BuiltTable build_raw_table(std::vector<tools::embed::EmbeddedFile> files) {
  auto table = tools::embed::BuiltTable::build(std::move(files));
  if (!table) {
    std::abort();
  }
  return std::move(table).value();
}

// A fresh folder below the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "nuvik-embed-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::abort();
    }
    path_ = pattern;
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

  void write(const std::filesystem::path& relative, std::string_view contents) const {
    const std::filesystem::path full = path_ / relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary)
        .write(contents.data(), static_cast<std::streamsize>(contents.size()));
  }

 private:
  std::filesystem::path path_;
};

inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace nuvik::embedded_test
