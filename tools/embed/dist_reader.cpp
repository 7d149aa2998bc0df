// Walks the user-interface build folder in a fixed order.
#include "tools/embed/dist_reader.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

namespace nuvik::tools::embed {
namespace {

Result<std::vector<std::uint8_t>> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return make_error("cannot open " + path.string());
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  if (in.bad()) {
    return make_error("cannot read " + path.string());
  }
  return bytes;
}

}  // namespace

Result<std::vector<DistFile>> read_dist(const std::filesystem::path& dist) {
  std::error_code error;
  if (!std::filesystem::is_directory(dist, error)) {
    return make_error(dist.string() + " is not a readable folder" +
                      (error ? ": " + error.message() : std::string()));
  }

  std::vector<DistFile> files;
  std::filesystem::recursive_directory_iterator it(dist, error);
  const std::filesystem::recursive_directory_iterator end;
  for (; !error && it != end; it.increment(error)) {
    const std::filesystem::file_status status = it->symlink_status(error);
    if (error) {
      break;
    }
    if (!std::filesystem::is_regular_file(status)) {
      continue;
    }
    const std::filesystem::path relative = it->path().lexically_relative(dist);
    auto bytes = read_file(it->path());
    if (!bytes) {
      return bytes.error();
    }
    std::string key(1, '/');
    key += relative.generic_string();
    files.push_back({std::move(key), std::move(bytes).value()});
  }
  if (error) {
    return make_error("cannot read " + dist.string() + ": " + error.message());
  }

  std::sort(files.begin(), files.end(),
            [](const DistFile& a, const DistFile& b) { return a.key < b.key; });
  const bool has_page_shell = std::any_of(files.begin(), files.end(),
                                          [](const DistFile& f) { return f.key == "/index.html"; });
  if (!has_page_shell) {
    return make_error((dist / "index.html").string() + " is missing");
  }
  return files;
}

}  // namespace nuvik::tools::embed
