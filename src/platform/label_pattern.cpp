#include <string_view>

#include "platform/grants.hpp"

namespace nuvik::platform {

// Byte-wise glob with "*" as the only wildcard. On a mismatch after a "*", that "*" takes one
// more character and matching resumes; the last "*" seen is the only one worth retrying.
bool label_matches(std::string_view pattern, std::string_view label) {
  constexpr auto kNone = std::string_view::npos;
  std::size_t p = 0;
  std::size_t l = 0;
  std::size_t star = kNone;
  std::size_t star_label = 0;
  while (l < label.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_label = l;
    } else if (p < pattern.size() && pattern[p] == label[l]) {
      ++p;
      ++l;
    } else if (star != kNone) {
      p = star + 1;
      l = ++star_label;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') {
    ++p;
  }
  return p == pattern.size();
}

}  // namespace nuvik::platform
