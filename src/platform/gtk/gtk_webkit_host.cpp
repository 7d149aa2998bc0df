#include "platform/gtk/gtk_webkit_host.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <set>
#include <string>
#include <utility>

#include "config/identity.hpp"
#include "platform/gtk/automation.hpp"
#include "platform/gtk/origin.hpp"
#include "platform/gtk/web_context.hpp"
#include "platform/gtk/window_set.hpp"

namespace nuvik::platform::gtk {
namespace {

std::optional<HostError> check_facilities(const HostSettings& settings) {
  std::set<std::string_view> seen;
  for (const auto& facility : settings.facilities) {
    for (std::string_view operation : facility->operations()) {
      if (!seen.insert(operation).second) {
        return HostError{HostFailure::run,
                         "the operation \"" + std::string(operation) + "\" is registered twice"};
      }
    }
  }
  return std::nullopt;
}

GObjectPtr<GdkPixbuf> window_icon_pixbuf(const config::WindowIcon& icon) {
  if (icon.rgba.size() != static_cast<std::size_t>(icon.width) * icon.height * 4) {
    return nullptr;
  }
  // The pixels are constant data of the program, so the pixbuf may borrow them.
  return adopt(gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                        icon.height, icon.width * 4, nullptr, nullptr));
}

// A window the automation driver asked for: a copy of the first window under a label of its own.
WebKitWebView* open_automation_window(WindowSet& windows, config::WindowDefinition definition) {
  static int opened = 0;
  definition.label = "automation-" + std::to_string(++opened);
  auto record = windows.open(definition);
  return record ? record.value()->view : nullptr;
}

}  // namespace

std::optional<HostError> run_host(HostSettings settings, config::AppContext context) {
  g_set_prgname(std::string(config::kPackageName).c_str());
  g_set_application_name(context.config.identity.product_name.c_str());
  if (gtk_init_check(nullptr, nullptr) == FALSE) {
    return HostError{HostFailure::run, "the windowing system could not be opened (no display?)"};
  }
  if (context.assets == nullptr) {
    return HostError{HostFailure::run, "the application context holds no embedded files"};
  }
  if (auto failure = check_facilities(settings)) {
    return failure;
  }

  GObjectPtr<WebKitWebContext> web_context = create_web_context(context);
  GObjectPtr<WebKitSettings> view_settings = create_view_settings();
  NavigationRules navigation{context.config.build.dev_server_url};
  const bool automated = automation_requested();

  WindowSet windows(
      ViewOptions{web_context.get(), view_settings.get(), &navigation, automated,
                  context.config.build.dev_server_url.value_or(std::string(kOrigin))});
  windows.on_last_window_gone([] { gtk_main_quit(); });
  if (automated) {
    allow_automation(web_context.get(), [&windows, &context](bool first) -> WebKitWebView* {
      if (first) {
        WindowRecord* main = windows.find("main");
        return main == nullptr ? nullptr : main->view;
      }
      return open_automation_window(windows, context.config.windows.front());
    });
  }

  GObjectPtr<GdkPixbuf> icon = window_icon_pixbuf(context.default_window_icon);
  if (icon) {
    gtk_window_set_default_icon(icon.get());
  }

  for (const auto& definition : context.config.windows) {
    auto opened = windows.open(definition);
    if (!opened) {
      return HostError{HostFailure::setup,
                       "the window \"" + definition.label +
                           "\" could not be created: " + opened.error().message};
    }
  }
  const SetupHook setup = std::move(settings.setup);
  if (auto hook = setup ? setup() : Result<void>{}; !hook) {
    return HostError{HostFailure::setup, hook.error().message};
  }

  if (windows.size() > 0) {
    gtk_main();
  }
  return std::nullopt;
}

}  // namespace nuvik::platform::gtk
