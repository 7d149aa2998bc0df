// Where a view may go, and which pages the host answers, with and without a development server.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/navigation_rules.hpp"

namespace nuvik::platform {
namespace {

struct Case {
  std::string uri;
  bool may_load;
  bool answered;
};

void check(const NavigationRules& rules, const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(navigation_allowed(c.uri, rules), c.may_load) << c.uri;
    EXPECT_EQ(is_app_page(c.uri, rules), c.answered) << c.uri;
  }
}

TEST(NavigationRules, ProductBuildsStayOnTheOwnOrigin) {
  check(NavigationRules{},
        {
            {"nuvik://localhost/", true, true},
            {"nuvik://localhost/chat?buddy=7", true, true},
            {"about:blank", true, false},  // a view may be empty, but no blank page is answered
            {"about:blank#x", false, false},
            {"about:srcdoc", false, false},
            {"", false, false},
            {"https://example.com/", false, false},
            {"http://127.0.0.1:5173/", false, false},
            {"nuvik://localhost:1/", false, false},
            {"nuvik://user@localhost/", false, false},
            {"data:text/html,hi", false, false},
            {"javascript:alert(1)", false, false},
            {"file:///etc/passwd", false, false},
        });
}

TEST(NavigationRules, DevelopmentBuildsAlsoAllowTheServersOrigin) {
  check(NavigationRules{std::string("http://127.0.0.1:5173")},
        {
            {"http://127.0.0.1:5173", true, true},
            {"http://127.0.0.1:5173/", true, true},
            {"http://127.0.0.1:5173/chat?buddy=7", true, true},
            {"http://127.0.0.1:51730/", false, false},  // another port
            {"http://127.0.0.1:5173.evil/", false, false},
            {"http://127.0.0.1:5173@evil/", false, false},
            {"http://127.0.0.1:5173?x", false, false},
            {"https://127.0.0.1:5173/", false, false},
            {"HTTP://127.0.0.1:5173/", false, false},
            {"http://127.0.0.1:517", false, false},
            {"nuvik://localhost/", true, true},  // the own origin stays allowed
            {"about:blank", true, false},
            {"https://example.com/", false, false},
            {"", false, false},
        });
}

}  // namespace
}  // namespace nuvik::platform
