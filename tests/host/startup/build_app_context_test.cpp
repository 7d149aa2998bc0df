#include "config/build_app_context.hpp"

#include <gtest/gtest.h>

namespace nuvik::config {
namespace {

using platform::AppContext;
using platform::WindowDefinition;

TEST(AppContext, HoldsTheIdentityMainWindowIconAndFiles) {
  auto built = build_app_context();
  ASSERT_TRUE(built.ok()) << built.error().message;
  const AppContext& context = built.value();

  EXPECT_EQ(context.config.identity.product_name, "Nuvik");
  EXPECT_EQ(context.config.identity.version_text, "0.1.0");
  EXPECT_EQ(context.config.identity.identifier, "im.nuvik");
  EXPECT_EQ(context.package.name, "Nuvik");
  EXPECT_EQ(context.package.package_name, "nuvik");
  EXPECT_EQ(context.package.description, "Nuvik");
  EXPECT_EQ(context.package.version.minor, 1);

  ASSERT_EQ(context.config.windows.size(), 1U);
  const WindowDefinition& main = context.config.windows[0];
  EXPECT_EQ(main.label, "main");
  EXPECT_EQ(main.url, "/");
  EXPECT_EQ(main.title, "Nuvik");
  EXPECT_EQ(main.width, 280);
  EXPECT_EQ(main.height, 520);
  EXPECT_EQ(main.min_width, 275);
  EXPECT_FALSE(main.min_height || main.max_width || main.max_height);
  EXPECT_TRUE(main.resizable && main.visible && main.focus && main.decorations);

  EXPECT_EQ(context.default_window_icon.width, 32);
  EXPECT_EQ(context.default_window_icon.height, 32);
  EXPECT_EQ(context.default_window_icon.rgba.size(), 4096U);

  ASSERT_NE(context.assets, nullptr);
  EXPECT_NE(embedded::lookup(*context.assets, "/index.html"), nullptr);
  EXPECT_FALSE(context.config.build.dev_server_url);
}

TEST(AppContext, VersionConstantsParseOnlyWhenWellFormed) {
  struct Case {
    const char* text;
    bool ok;
  };
  for (const Case c : {Case{"0.1.0", true}, Case{"10.20.30", true}, Case{"1.2", false},
                       Case{"", false}, Case{"a.b.c", false}, Case{"01.0.0", false},
                       Case{"1.2.3.4", false}, Case{"1..3", false}, Case{"-1.0.0", false}}) {
    EXPECT_EQ(parse_semantic_version(c.text).ok(), c.ok) << c.text;
  }
  auto parsed = parse_semantic_version("10.20.30");
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(parsed.value().major, 10);
  EXPECT_EQ(parsed.value().patch, 30);
}

TEST(AppContext, DevelopmentServerAddressMustBeHttp) {
  EXPECT_FALSE(parse_dev_server_url("").value());
  EXPECT_EQ(parse_dev_server_url("http://localhost:1420").value(), "http://localhost:1420");
  EXPECT_FALSE(parse_dev_server_url("ftp://localhost").ok());
  EXPECT_FALSE(parse_dev_server_url("http://").ok());
  EXPECT_FALSE(parse_dev_server_url("http://a b").ok());
}

}  // namespace
}  // namespace nuvik::config
