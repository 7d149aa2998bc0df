#include "platform/gtk/gtk_webkit_host.hpp"

#include <gtk/gtk.h>

#include <string>
#include <utility>

#include "platform/gtk/gtk_host.hpp"

namespace nuvik::platform::gtk {

std::optional<HostError> run_host(HostSettings settings, AppContext context) {
  g_set_prgname(context.package.package_name.c_str());
  g_set_application_name(context.config.identity.product_name.c_str());
  if (gtk_init_check(nullptr, nullptr) == FALSE) {
    return HostError{HostFailure::run, "the windowing system could not be opened (no display?)"};
  }
  if (context.assets == nullptr) {
    return HostError{HostFailure::run, "the application context holds no embedded files"};
  }
  GtkHost host(std::move(settings), std::move(context));
  return host.run();
}

}  // namespace nuvik::platform::gtk

namespace nuvik::platform {

std::optional<HostError> run_platform_host(HostSettings settings, AppContext context) {
  return gtk::run_host(std::move(settings), std::move(context));
}

}  // namespace nuvik::platform
