#include "platform/gtk/web_context.hpp"

#include <memory>
#include <string>
#include <utility>

#include "platform/gtk/scheme_server.hpp"

namespace nuvik::platform::gtk {
namespace {

constexpr const char* kWebDataFolder = "nuvik";
constexpr guint kWebDataSaveLimitMs = 1000;

// Freed by the fetch's answer, which may come after the time limit has called `done`.
struct PendingSave {
  std::function<void()> done;
  guint limit_source = 0;
  bool finished = false;

  void finish() {
    if (finished) {
      return;
    }
    finished = true;
    done();
  }
};

void on_web_data_fetched(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingSave> pending(static_cast<PendingSave*>(data));
  GList* entries = webkit_website_data_manager_fetch_finish(WEBKIT_WEBSITE_DATA_MANAGER(source),
                                                            result, nullptr);
  g_list_free_full(entries, reinterpret_cast<GDestroyNotify>(webkit_website_data_unref));
  if (pending->limit_source != 0) {
    g_source_remove(pending->limit_source);
  }
  pending->finish();
}

gboolean on_web_data_save_limit(gpointer data) {
  auto* pending = static_cast<PendingSave*>(data);
  pending->limit_source = 0;
  pending->finish();
  return G_SOURCE_REMOVE;
}

std::string join(const char* base, const char* leaf) {
  GCharPtr path(g_build_filename(base, leaf, nullptr));
  return path.get();
}

// The C library also looks for locales in the folders that LOCPATH names; the sandbox shows only
// the system's. Those folders are shown to the pages' process as well, read-only, so that the
// pages take the language and formats the host has. The sandbox refuses the root, the system's
// own trees and the home itself; a folder that does not exist cannot be shown.
void show_locale_folders(WebKitWebContext* context) {
  const char* folders = g_getenv("LOCPATH");  // the C library's, not one of ours
  if (folders == nullptr) {
    return;
  }
  std::unique_ptr<gchar*, decltype(&g_strfreev)> each(g_strsplit(folders, ":", -1), g_strfreev);
  for (gchar** folder = each.get(); *folder != nullptr; ++folder) {
    const std::string path = *folder;
    const auto under = [&path](const std::string& root) {
      return path == root || path.starts_with(root + "/");
    };
    const bool refused = path == "/" || path == "/home" || path == g_get_home_dir() ||
                         under("/sys") || under("/proc") || under("/dev");
    if (g_path_is_absolute(path.c_str()) && !refused &&
        g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
      webkit_web_context_add_path_to_sandbox(context, path.c_str(), TRUE);
    }
  }
}

}  // namespace

GObjectPtr<WebKitWebContext> create_web_context(const AppContext& context) {
  const std::string data_dir = join(g_get_user_data_dir(), kWebDataFolder);
  const std::string cache_dir = join(g_get_user_cache_dir(), kWebDataFolder);
  GObjectPtr<WebKitWebsiteDataManager> data = adopt(webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr));
  GObjectPtr<WebKitWebContext> web_context =
      adopt(webkit_web_context_new_with_website_data_manager(data.get()));
  // The pages' process runs confined (bubblewrap, with its D-Bus filtered by xdg-dbus-proxy): a
  // fault in the web engine that a buddy's content reached would not have the user's rights. It
  // must be on before the first web process starts. The pages need nothing of the user's files:
  // local storage lives in the network process, and the host serves the pages, plays the sounds
  // and writes the data folder itself.
  webkit_web_context_set_sandbox_enabled(web_context.get(), TRUE);
  show_locale_folders(web_context.get());
  register_app_scheme(web_context.get(), *context.assets);
  return web_context;
}

void after_web_data_saved(WebKitWebContext* context, std::function<void()> done) {
  // A fetch is answered from the queue that writes local storage, after the work that the closed
  // pages left on it.
  auto pending = std::make_unique<PendingSave>(PendingSave{std::move(done)});
  pending->limit_source = g_timeout_add(kWebDataSaveLimitMs, on_web_data_save_limit, pending.get());
  webkit_website_data_manager_fetch(webkit_web_context_get_website_data_manager(context),
                                    WEBKIT_WEBSITE_DATA_LOCAL_STORAGE, nullptr, on_web_data_fetched,
                                    pending.release());
}

GObjectPtr<WebKitSettings> create_view_settings() {
  GObjectPtr<WebKitSettings> settings = adopt(webkit_settings_new());
  webkit_settings_set_enable_javascript(settings.get(), TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings.get(), FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings.get(), FALSE);
  // The host plays the sounds. A page's own media pipeline, torn down while it is still starting,
  // can hang the web process that every window shares.
  webkit_settings_set_enable_media(settings.get(), FALSE);
  webkit_settings_set_enable_webaudio(settings.get(), FALSE);
  webkit_settings_set_enable_media_stream(settings.get(), FALSE);
  webkit_settings_set_enable_mediasource(settings.get(), FALSE);
  webkit_settings_set_enable_encrypted_media(settings.get(), FALSE);
  // No accelerated compositing: with it, on an X desktop without a compositing manager (Xvfb and
  // openbox, as many X11 desktops run), the part of a window without the focus that another
  // window had covered stayed grey until the page painted there again.
  webkit_settings_set_hardware_acceleration_policy(settings.get(),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
#ifdef NUVIK_PAGE_CONSOLE
  webkit_settings_set_enable_write_console_messages_to_stdout(settings.get(), TRUE);
#endif
#ifdef NUVIK_INSPECTOR
  webkit_settings_set_enable_developer_extras(settings.get(), TRUE);
#endif
  return settings;
}

}  // namespace nuvik::platform::gtk
