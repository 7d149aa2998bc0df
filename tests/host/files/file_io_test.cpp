// The operations on checked paths: existence, folders, reads and path joining.
#include "platform/files/file_io.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace nuvik::files_test {
namespace {

namespace fs = std::filesystem;
using platform::files::join_segments;
using platform::files::make_directory;
using platform::files::path_exists;
using platform::files::read_bytes;
using platform::files::read_text;

TEST(PathExists, FilesFoldersAndDanglingLinks) {
  TempDir tmp;
  const fs::path& root = tmp.path();
  write_file(root / "file", "x");
  fs::create_directory(root / "folder");
  fs::create_symlink(root / "file", root / "link");
  fs::create_symlink(root / "nothing", root / "dangling");
  const std::vector<std::pair<fs::path, bool>> cases = {
      {root / "file", true},           {root / "folder", true},   {root / "link", true},
      {root / "dangling", false},      {root / "missing", false}, {root / "file" / "below", false},
      {root / "missing" / "x", false},
  };
  for (const auto& [path, expected] : cases) {
    auto found = path_exists(path);
    ASSERT_TRUE(found.ok()) << path;
    EXPECT_EQ(found.value(), expected) << path;
  }
}

TEST(MakeDirectory, CreatesEveryMissingFolderWith0700) {
  const ScopedUmask umask(0277);  // would leave 0500 without the explicit mode
  TempDir tmp;
  fs::permissions(tmp.path(), fs::perms(0755));
  const fs::path deep = tmp.path() / "a" / "b" / "c";
  ASSERT_TRUE(make_directory(deep, true).ok());
  for (const fs::path& folder : {tmp.path() / "a", tmp.path() / "a" / "b", deep}) {
    EXPECT_TRUE(fs::is_directory(folder)) << folder;
    EXPECT_EQ(mode_of(folder), 0700U) << folder;
  }
  EXPECT_EQ(mode_of(tmp.path()), 0755U);  // only what it made
}

TEST(MakeDirectory, ExistingFoldersAndFilesInTheWay) {
  TempDir tmp;
  const fs::path& root = tmp.path();
  fs::create_directory(root / "there");
  fs::permissions(root / "there", fs::perms(0751));
  write_file(root / "file", "x");
  fs::create_directory_symlink(root / "there", root / "link_to_folder");
  struct Case {
    fs::path path;
    bool recursive;
    bool ok;
  };
  const std::vector<Case> cases = {
      {root / "there", true, true},
      {root / "link_to_folder", true, true},
      {root / "there", false, false},
      {root / "file", true, false},
      {root / "file" / "below", true, false},
      {root / "file", false, false},
      {root / "new", false, true},
      {root / "missing" / "new", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(make_directory(c.path, c.recursive).ok(), c.ok) << c.path << " " << c.recursive;
  }
  EXPECT_EQ(mode_of(root / "there"), 0751U);  // an existing folder keeps its mode
  EXPECT_EQ(read_file(root / "file"), "x");
  EXPECT_FALSE(fs::exists(root / "missing"));
}

TEST(ReadBytes, WholeFilesAndFailures) {
  TempDir tmp;
  const fs::path& root = tmp.path();
  std::string big;
  for (int i = 0; i < 200'000; ++i) {
    big += static_cast<char>(i % 251);
  }
  write_file(root / "big.bin", big);
  write_file(root / "empty", "");
  fs::create_directory(root / "folder");

  auto read = read_bytes(root / "big.bin");
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.value(), big);
  auto empty = read_bytes(root / "empty");
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty.value(), "");

  const std::vector<std::pair<fs::path, std::string>> failures = {
      {root / "missing.json", "No such file or directory: " + (root / "missing.json").string()},
      {root / "folder", "Is a directory: " + (root / "folder").string()},
      {root / "big.bin" / "x", "Not a directory: " + (root / "big.bin" / "x").string()},
  };
  for (const auto& [path, message] : failures) {
    auto failed = read_bytes(path);
    ASSERT_FALSE(failed.ok()) << path;
    EXPECT_EQ(failed.error().message, message);
  }
}

TEST(ReadText, DecodesTheFile) {
  TempDir tmp;
  write_file(tmp.path() / "a.json", "\xEF\xBB\xBF{\"name\":\"\xC3\xA6\xFF\"}");
  auto text = read_text(tmp.path() / "a.json");
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text.value(), "{\"name\":\"\xC3\xA6\xEF\xBF\xBD\"}");
  EXPECT_FALSE(read_text(tmp.path() / "missing").ok());
}

TEST(JoinSegments, SingleSeparators) {
  struct Case {
    std::vector<std::string> segments;
    std::string joined;
  };
  const std::vector<Case> cases = {
      {{"/data/im.nuvik", "Nuvik", "settings.json"}, "/data/im.nuvik/Nuvik/settings.json"},
      {{"/data/im.nuvik/", "Nuvik"}, "/data/im.nuvik/Nuvik"},
      {{"/data/im.nuvik", "/Nuvik"}, "/data/im.nuvik/Nuvik"},
      {{"/data/im.nuvik//", "//Nuvik/"}, "/data/im.nuvik/Nuvik/"},
      {{"/data", "", "x"}, "/data/x"},
      {{"/", "x"}, "/x"},
      {{"a", "b"}, "a/b"},
      {{"only"}, "only"},
      {{"/data", "/"}, "/data"},
      {{"", "/data"}, "/data"},
      {{"/data", "a..b.json"}, "/data/a..b.json"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(join_segments(c.segments), c.joined);
  }
}

}  // namespace
}  // namespace nuvik::files_test
