// nuvik-embed <dist-dir> <out.cpp>: compresses the user-interface build into a C++ source
// holding the embedded-file table.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tools/embed/compress.hpp"
#include "tools/embed/cpp_writer.hpp"
#include "tools/embed/dist_reader.hpp"
#include "tools/embed/phf_builder.hpp"

namespace {

int fail(const std::string& message) {
  std::fprintf(stderr, "nuvik-embed: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace nuvik::tools::embed;
  if (argc != 3) {
    return fail("usage: nuvik-embed <dist-dir> <out.cpp>");
  }

  auto dist = read_dist(argv[1]);
  if (!dist) {
    return fail(dist.error().message);
  }

  std::vector<EmbeddedFile> files;
  files.reserve(dist.value().size());
  for (DistFile& file : dist.value()) {
    auto stream = compress(file.bytes);
    if (!stream) {
      return fail(file.key + ": " + stream.error().message);
    }
    files.push_back({std::move(file.key), std::move(stream).value()});
  }

  auto table = BuiltTable::build(std::move(files));
  if (!table) {
    return fail(table.error().message);
  }
  if (auto written = write_file_atomically(argv[2], write_table_source(table.value())); !written) {
    return fail(written.error().message);
  }
  return 0;
}
