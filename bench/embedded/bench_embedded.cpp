// Serving a large script from the embedded-file table (lookup and Brotli decompression) against
// reading the same file from disk (open, read, close). Prints the median and spread of each.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "embedded/serve.hpp"
#include "embedded/table.hpp"
#include "tools/embed/compress.hpp"
#include "tools/embed/phf_builder.hpp"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kScriptSize = std::size_t{380} * 1024;
constexpr int kRuns = 400;
constexpr std::string_view kKey = "/assets/index-Dk3xQ9.js";

// Minified-bundle-like text: many small functions with varying names, literals and bodies.
std::string javascript_like(std::size_t size) {
  std::mt19937 random(2024);
  const std::vector<std::string> words = {"message", "contact", "thread", "unread",  "presence",
                                          "draft",   "attach",  "notify", "session", "socket"};
  std::string text = "var N=Object.defineProperty;";
  while (text.size() < size) {
    const std::string& a = words[random() % words.size()];
    const std::string& b = words[random() % words.size()];
    const auto id = std::to_string(random() % 100000);
    const auto limit = std::to_string(random() % 97);
    for (const std::string& piece :
         {std::string("function "), a, std::string("_"), id, std::string("(e,t){const n=e."), b,
          std::string("??"), limit,
          std::string(";if(n>t)return t;for(let r=0;r<n;r++){e.list[r]=\""), a, std::string("-"),
          id, std::string("\"+r}return e.emit(\""), b, std::string(":update\",{id:"), id,
          std::string(",count:n})}")}) {
      text += piece;
    }
    if (random() % 5 == 0) {
      text.append("export{").append(a).append("_").append(id).append(" as ");
      text.push_back(static_cast<char>('a' + random() % 26));
      text.append("};\n");
    }
  }
  text.resize(size);
  return text;
}

struct Spread {
  double median_us;
  double p10_us;
  double p90_us;
};

template <class F>
Spread measure(F&& run_once) {
  std::vector<double> us;
  us.reserve(kRuns);
  for (int i = 0; i < 10; ++i) {
    run_once();  // warm caches first
  }
  for (int i = 0; i < kRuns; ++i) {
    const auto start = Clock::now();
    run_once();
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  std::sort(us.begin(), us.end());
  return {us[us.size() / 2], us[us.size() / 10], us[us.size() * 9 / 10]};
}

std::size_t read_whole_file(const char* path, std::vector<std::uint8_t>& buffer) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return 0;
  }
  std::size_t total = 0;
  for (;;) {
    if (buffer.size() - total < 65536) {
      buffer.resize(buffer.size() + 65536);
    }
    const ssize_t got = ::read(fd, buffer.data() + total, buffer.size() - total);
    if (got <= 0) {
      break;
    }
    total += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return total;
}

void print(const char* what, const Spread& s) {
  std::printf("%-44s median %9.1f us   p10 %9.1f us   p90 %9.1f us\n", what, s.median_us, s.p10_us,
              s.p90_us);
}

}  // namespace

int main() {
  using namespace nuvik;
  const std::string script = javascript_like(kScriptSize);
  const std::vector<std::uint8_t> plain(script.begin(), script.end());

  auto stream = tools::embed::compress(plain);
  if (!stream) {
    std::fprintf(stderr, "compression failed: %s\n", stream.error().message.c_str());
    return 1;
  }
  const std::size_t compressed_size = stream.value().size();
  std::vector<tools::embed::EmbeddedFile> files;
  files.push_back(
      {"/index.html", tools::embed::compress(std::vector<std::uint8_t>{'<', 'p', '>'}).value()});
  files.push_back({std::string(kKey), std::move(stream).value()});
  auto built = tools::embed::BuiltTable::build(std::move(files));
  if (!built) {
    std::fprintf(stderr, "table failed: %s\n", built.error().message.c_str());
    return 1;
  }
  const embedded::Table table = built.value().table();

  const std::filesystem::path on_disk = std::filesystem::temp_directory_path() /
                                        ("nuvik-bench-" + std::to_string(::getpid()) + ".js");
  std::ofstream(on_disk, std::ios::binary)
      .write(script.data(), static_cast<std::streamsize>(script.size()));

  // Checks that both paths give the same bytes before timing them.
  const auto* entry = embedded::lookup(table, kKey);
  const auto check = entry != nullptr ? embedded::decompress(*entry) : std::nullopt;
  std::vector<std::uint8_t> disk_buffer;
  const std::size_t disk_size = read_whole_file(on_disk.c_str(), disk_buffer);
  disk_buffer.resize(disk_size);
  if (!check || *check != plain || disk_buffer != plain) {
    std::fprintf(stderr, "embedded or disk bytes differ from the original\n");
    std::filesystem::remove(on_disk);
    return 1;
  }

  std::size_t sink = 0;
  const Spread embedded = measure([&] {
    const auto* e = embedded::lookup(table, kKey);
    sink += embedded::decompress(*e)->size();
  });
  const Spread served =
      measure([&] { sink += embedded::serve_page_request(table, kKey)->bytes.size(); });
  const Spread disk = measure([&] {
    std::vector<std::uint8_t> buffer;
    sink += read_whole_file(on_disk.c_str(), buffer);
  });
  std::filesystem::remove(on_disk);

  std::printf("script: %zu bytes, Brotli stream: %zu bytes (%.1f%%), %d runs each\n", plain.size(),
              compressed_size,
              100.0 * static_cast<double>(compressed_size) / static_cast<double>(plain.size()),
              kRuns);
  print("embedded: lookup + decompress", embedded);
  print("embedded: serve_page_request", served);
  print("disk: open + read + close (page cache warm)", disk);
  std::printf("embedded / disk median: %.2fx\n", embedded.median_us / disk.median_us);
  return sink == 0 ? 1 : 0;
}
