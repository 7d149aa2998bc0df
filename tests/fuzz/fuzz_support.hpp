// Shared by the fuzz targets: a failing check that aborts, a strict UTF-8 test, and a data
// folder on disk with symbolic links in and out of it.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

// Aborts with the failed condition, so libFuzzer (and the replay) report the input.
#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)

namespace nuvik::fuzz {

// Well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF), written apart
// from the code under test.
inline bool is_strict_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t value = 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
    if ((c & 0xE0U) == 0xC0U) {
      length = 2;
      value = c & 0x1FU;
    } else if ((c & 0xF0U) == 0xE0U) {
      length = 3;
      value = c & 0x0FU;
    } else if ((c & 0xF8U) == 0xF0U) {
      length = 4;
      value = c & 0x07U;
    } else {
      return false;
    }
    if (text.size() - i < length) {
      return false;
    }
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0U) != 0x80U) {
        return false;
      }
      value = (value << 6U) | (next & 0x3FU);
    }
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

// Whether `path` is `base` or below it, step by step.
inline bool is_within(const std::filesystem::path& base, const std::filesystem::path& path) {
  auto b = base.begin();
  auto p = path.begin();
  for (; b != base.end(); ++b, ++p) {
    if (p == path.end() || *b != *p) {
      return false;
    }
  }
  return true;
}

// A temporary folder laid out as a user's data folder, kept for the life of the process:
//   <root>/share/im.nuvik       the data folder, with links in it
//   <root>/share/im.nuvik2      a sibling whose name starts the same
//   <root>/outside              what the links leading out point at
//   <root>/linked-share         a link to <root>/share, so the data folder can lie behind a link
class DataFolder {
 public:
  DataFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "nuvik-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::abort();
    }
    root_ = std::filesystem::canonical(pattern);
    namespace fs = std::filesystem;
    const fs::path data = this->data();
    const fs::path outside = root_ / "outside";
    fs::create_directories(data / "Nuvik" / "history");
    fs::create_directories(root_ / "share" / "im.nuvik2");
    fs::create_directories(outside / "deeper");
    write(outside / "secret.txt", "secret");
    write(data / "Nuvik" / "settings.json", "{}");
    write(data / "Nuvik" / "a..b.json", "{}");
    fs::create_directory_symlink(outside, data / "to_outside_dir");
    fs::create_symlink(outside / "secret.txt", data / "to_outside_file");
    fs::create_directory_symlink("../../outside", data / "relative_out");
    fs::create_symlink(outside / "not-yet", data / "dangling_out");
    fs::create_directory_symlink(data / "Nuvik", data / "to_inside");
    fs::create_symlink("Nuvik/settings.json", data / "settings_link");
    fs::create_symlink("Nuvik/not-yet.json", data / "dangling_in");
    fs::create_symlink("..", data / "up");
    fs::create_symlink("/", data / "to_root");
    fs::create_symlink(".", data / "self");
    fs::create_symlink("loop_b", data / "loop_a");
    fs::create_symlink("loop_a", data / "loop_b");
    fs::create_symlink("missing/../to_outside_dir", data / "past_missing");
    fs::create_symlink("Nuvik/../../im.nuvik2", data / "to_sibling");
    fs::create_symlink("to_inside/../Nuvik", data / "chain_in");
    fs::create_directory_symlink(root_ / "share", root_ / "linked-share");
    fs::create_directory_symlink(data / "Nuvik", outside / "back_in");
  }
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;
  ~DataFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  [[nodiscard]] const std::filesystem::path& root() const { return root_; }
  [[nodiscard]] std::filesystem::path data() const { return root_ / "share" / "im.nuvik"; }
  // The same folder as reached through the link to its parent.
  [[nodiscard]] std::filesystem::path linked_data() const {
    return root_ / "linked-share" / "im.nuvik";
  }

 private:
  static void write(const std::filesystem::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
  }

  std::filesystem::path root_;
};

// The folder of this process; made on first use and removed at exit.
inline const DataFolder& data_folder() {
  static const DataFolder folder;
  return folder;
}

// `text` with every "@D" replaced by `data`, "@S" by the data folder's parent and "@O" by the
// folder outside, so that short inputs can name real places.
inline std::string expand_places(std::string_view text, const std::filesystem::path& data) {
  const DataFolder& folder = data_folder();
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '@' && i + 1 < text.size()) {
      const char what = text[i + 1];
      if (what == 'D' || what == 'S' || what == 'O') {
        out += what == 'D'   ? data.string()
               : what == 'S' ? data.parent_path().string()
                             : (folder.root() / "outside").string();
        ++i;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace nuvik::fuzz
