#include "commands/link_pace.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace nuvik::commands {

LinkPace::LinkPace(Clock clock) : clock_(std::move(clock)) {}

bool LinkPace::take(std::string_view window) {
  const auto now = clock_();
  auto found = allowances_.find(window);
  if (found == allowances_.end()) {
    found = allowances_.emplace(std::string(window), Allowance{kBurst, now, false}).first;
  }
  Allowance& allowance = found->second;
  const auto regained = (now - allowance.at) / kRefill;
  if (regained > 0) {
    allowance.left =
        static_cast<int>(std::min<decltype(regained)>(kBurst, allowance.left + regained));
    allowance.at += regained * kRefill;
  }
  if (allowance.left >= kBurst) {
    allowance.at = now;
  }
  if (allowance.left > 0) {
    --allowance.left;
    allowance.told = false;
    return true;
  }
  if (!allowance.told) {
    allowance.told = true;
    std::fprintf(stderr, "nuvik: links from the window \"%.*s\" are not opened: too many at once\n",
                 static_cast<int>(window.size()), window.data());
  }
  return false;
}

}  // namespace nuvik::commands
