#include "platform/gtk/web_context.hpp"

#include <string>

#include "platform/gtk/scheme_server.hpp"

namespace nuvik::platform::gtk {
namespace {

constexpr const char* kWebDataFolder = "nuvik";

std::string join(const char* base, const char* leaf) {
  GCharPtr path(g_build_filename(base, leaf, nullptr));
  return path.get();
}

}  // namespace

GObjectPtr<WebKitWebContext> create_web_context(const config::AppContext& context) {
  const std::string data_dir = join(g_get_user_data_dir(), kWebDataFolder);
  const std::string cache_dir = join(g_get_user_cache_dir(), kWebDataFolder);
  GObjectPtr<WebKitWebsiteDataManager> data = adopt(webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr));
  GObjectPtr<WebKitWebContext> web_context =
      adopt(webkit_web_context_new_with_website_data_manager(data.get()));
  register_app_scheme(web_context.get(), *context.assets);
  return web_context;
}

GObjectPtr<WebKitSettings> create_view_settings() {
  GObjectPtr<WebKitSettings> settings = adopt(webkit_settings_new());
  webkit_settings_set_enable_javascript(settings.get(), TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings.get(), FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings.get(), FALSE);
#ifdef NUVIK_PAGE_CONSOLE
  webkit_settings_set_enable_write_console_messages_to_stdout(settings.get(), TRUE);
  webkit_settings_set_enable_developer_extras(settings.get(), TRUE);
#endif
  return settings;
}

}  // namespace nuvik::platform::gtk
