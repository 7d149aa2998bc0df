#include "platform/origin.hpp"

#include <glib.h>

#include <string>

#include "platform/gtk/gobject_ptr.hpp"

namespace nuvik::platform::gtk {

bool is_own_origin(std::string_view uri) {
  const std::string text(uri);
  GUriPtr parsed(g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED, nullptr));
  if (!parsed) {
    return false;
  }
  const char* scheme = g_uri_get_scheme(parsed.get());
  const char* host = g_uri_get_host(parsed.get());
  return scheme != nullptr && host != nullptr && kScheme == scheme && kHost == host &&
         g_uri_get_port(parsed.get()) == -1 && g_uri_get_userinfo(parsed.get()) == nullptr;
}

}  // namespace nuvik::platform::gtk
