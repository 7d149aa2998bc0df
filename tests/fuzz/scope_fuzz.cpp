// Random paths against a real data folder with links: whatever resolve_in_scope allows lies
// inside the resolved data folder, by its own answer and by the kernel's, and has no ".." or NUL.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "fuzz_support.hpp"
#include "platform/files/scope.hpp"
#include "platform/grants.hpp"

namespace {

namespace fs = std::filesystem;
using nuvik::fuzz::is_within;
using nuvik::platform::ScopeRecord;

// Four scope records, one per variant picked from the input's flag byte. Each takes a list of
// allowed patterns and then a second list, which in kAllButHistory holds the history folder that
// the variant-1 check below requires the result to stay out of.
const ScopeRecord kAll{{{"$APPDATA/**"}}, {}};
const ScopeRecord kAllButHistory{{{"$APPDATA/**"}}, {{"$APPDATA/Nuvik/history/**"}}};
const ScopeRecord kNuvikOnly{{{"$APPDATA/Nuvik/**"}}, {}};
const ScopeRecord kSettingsOnly{{{"$APPDATA/Nuvik/settings.json"}}, {}};

// Splits on every '/', so a leading slash gives an empty first step and a trailing slash an empty
// last one, because the loop runs while start <= size. For example "/a/" gives "", "a", "", and
// "/a/../b" gives "", "a", "..", "b".
bool has_step(std::string_view path, std::string_view step) {
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (path.substr(start, end - start) == step) {
      return true;
    }
    start = end + 1;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An empty input has no flag byte, so it tests nothing.
  if (size == 0) {
    return 0;
  }
  const auto& folder = nuvik::fuzz::data_folder();
  // Bit 0 picks the route to the data folder: through the linked-share link, or direct. Bits 1 and
  // 2 pick the scope variant, and higher bits are ignored. For example, 0x05 takes the linked
  // route and variant (5 >> 1) & 3 = 2.
  const std::uint8_t flags = data[0];
  const fs::path data_dir = (flags & 1U) != 0 ? folder.linked_data() : folder.data();
  const int variant = (flags >> 1U) & 3U;
  std::vector<const ScopeRecord*> scopes;
  switch (variant) {
    case 0:
      scopes = {&kAll};
      break;
    case 1:
      scopes = {&kAllButHistory};
      break;
    case 2:
      // A null entry comes before kNuvikOnly, and an allowed result must still lie under Nuvik.
      scopes = {nullptr, &kNuvikOnly};
      break;
    default:
      scopes = {&kSettingsOnly};
      break;
  }
  // The rest of the input is the path, with @D, @S and @O swapped for real folders so that short
  // inputs reach the links.
  const std::string path = nuvik::fuzz::expand_places(
      std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), data_dir);

  auto result = nuvik::platform::files::resolve_in_scope(scopes, path, data_dir);
  // A refusal only has to carry a non-empty message.
  if (!result) {
    FUZZ_CHECK(!result.error().message.empty());
    return 0;
  }
  // What is written: absolute, no NUL, no ".." step.
  FUZZ_CHECK(!path.empty() && path.front() == '/');
  FUZZ_CHECK(path.find('\0') == std::string::npos);
  FUZZ_CHECK(!has_step(path, ".."));

  const fs::path& allowed = result.value();
  const std::string text = allowed.string();
  FUZZ_CHECK(!text.empty() && text.front() == '/');
  FUZZ_CHECK(text.find('\0') == std::string::npos);
  FUZZ_CHECK(!has_step(text, "..") && !has_step(text, "."));
  // The leading empty step is cut off first, so only the root itself may contain an empty step; a
  // doubled or trailing slash fails.
  FUZZ_CHECK(text == "/" || !has_step(text.substr(1), ""));

  // Comparing against the canonical form means paths reached through linked-share must still come
  // back under the real folder.
  const fs::path real_data = fs::canonical(folder.data());
  FUZZ_CHECK(is_within(real_data, allowed));
  // Where the kernel takes the result: the same place, with every link already resolved.
  std::error_code error;
  // weakly_canonical resolves links in the existing prefix, so equality means resolve_in_scope
  // already followed every link itself.
  const fs::path kernel = fs::weakly_canonical(allowed, error);
  FUZZ_CHECK(!error);
  FUZZ_CHECK(is_within(real_data, kernel));
  FUZZ_CHECK(kernel == allowed);

  switch (variant) {
    case 1:
      FUZZ_CHECK(!is_within(real_data / "Nuvik" / "history", allowed));
      break;
    case 2:
      FUZZ_CHECK(is_within(real_data / "Nuvik", allowed));
      break;
    case 3:
      // Any accepted input, however it spells the file, must come out as exactly this one path.
      FUZZ_CHECK(allowed == real_data / "Nuvik" / "settings.json");
      break;
    default:
      break;
  }
  return 0;
}
