// How fast one window's links open: a few at once, then one each second, so that a person
// clicking links never notices it and a page that asks without end starts the browser a few
// times only.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace nuvik::commands {

class LinkPace {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  static constexpr int kBurst = 10;
  static constexpr std::chrono::milliseconds kRefill{1000};

  explicit LinkPace(Clock clock = [] { return std::chrono::steady_clock::now(); });

  // Whether a link from the window `window` may open now; each yes uses one up. The first no
  // after a yes is logged, so a flood writes a line now and then, not one per link.
  bool take(std::string_view window);

 private:
  struct Allowance {
    int left = kBurst;
    std::chrono::steady_clock::time_point at;
    bool told = false;
  };

  Clock clock_;
  std::map<std::string, Allowance, std::less<>> allowances_;
};

}  // namespace nuvik::commands
