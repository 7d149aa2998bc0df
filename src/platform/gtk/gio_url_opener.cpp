#include "platform/gtk/gio_url_opener.hpp"

#include <gio/gio.h>

#include "platform/gtk/gobject_ptr.hpp"

namespace nuvik::platform::gtk {

Result<void> GioUrlOpener::open(const std::string& url) {
  // GIO takes a C string: a NUL inside would silently cut the link short.
  if (url.find('\0') != std::string::npos) {
    return make_error("the URL contains a NUL character");
  }
  GErrorSlot error;
  if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, error.out()) == FALSE) {
    return make_error(error.failed() ? error.message() : "the URL could not be opened");
  }
  return {};
}

}  // namespace nuvik::platform::gtk

namespace nuvik::platform {

UrlOpener& system_url_opener() {
  static gtk::GioUrlOpener opener;  // keeps no state
  return opener;
}

}  // namespace nuvik::platform
