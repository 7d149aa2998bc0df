#include "platform/gtk/window_queries.hpp"

#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <string>

namespace nuvik::platform::gtk {
namespace {

using nlohmann::json;
using Query = std::function<Result<json>(WindowRecord&, const WindowArguments&)>;

GtkWindow* native(WindowRecord& window) {
  return window.window.get();
}

bool has_state(const WindowRecord& window, GdkWindowState flag) {
  return (window.state & flag) != 0;
}

json position(int x, int y) {
  return {{"x", x}, {"y", y}};
}
json size(int width, int height) {
  return {{"width", width}, {"height", height}};
}

json describe(GdkMonitor* monitor) {
  if (monitor == nullptr) {
    return nullptr;
  }
  GdkRectangle area{};
  gdk_monitor_get_geometry(monitor, &area);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  return {{"name", model == nullptr ? json(nullptr) : json(model)},
          {"position", position(area.x * scale, area.y * scale)},
          {"size", size(area.width * scale, area.height * scale)},
          {"scaleFactor", scale}};
}

GdkDisplay* display_of(WindowRecord& window) {
  return gtk_widget_get_display(GTK_WIDGET(native(window)));
}

const std::map<std::string, Query, std::less<>>& queries() {
  static const std::map<std::string, Query, std::less<>> table = {
      {"window.title",
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         const char* title = gtk_window_get_title(native(w));
         return json(title == nullptr ? "" : title);
       }},
      {"window.theme",
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         gboolean dark = FALSE;
         g_object_get(gtk_widget_get_settings(GTK_WIDGET(native(w))),
                      "gtk-application-prefer-dark-theme", &dark, nullptr);
         return json(dark != FALSE ? "dark" : "light");
       }},
      {"window.scale_factor",
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         return json(gtk_widget_get_scale_factor(GTK_WIDGET(native(w))));
       }},
      {"window.inner_position",
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         int x = 0;
         int y = 0;
         if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(native(w)))) {
           gdk_window_get_origin(gdk, &x, &y);
         }
         const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(native(w)));
         return position(x * scale, y * scale);
       }},
      {"window.outer_position",
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         int x = 0;
         int y = 0;
         gtk_window_get_position(native(w), &x, &y);
         const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(native(w)));
         return position(x * scale, y * scale);
       }},
      {"window.inner_size",
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         GtkAllocation area{};
         gtk_widget_get_allocation(GTK_WIDGET(w.view), &area);
         const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(native(w)));
         return size(area.width * scale, area.height * scale);
       }},
      {"window.outer_size",
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         int width = 0;
         int height = 0;
         gtk_window_get_size(native(w), &width, &height);
         const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(native(w)));
         return size(width * scale, height * scale);
       }},
      {"window.is_fullscreen",
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         return json(has_state(w, GDK_WINDOW_STATE_FULLSCREEN));
       }},
      {"window.is_minimized",
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         return json(has_state(w, GDK_WINDOW_STATE_ICONIFIED));
       }},
      {"window.is_maximized",
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         return json(gtk_window_is_maximized(native(w)) != FALSE);
       }},
      {"window.is_focused",
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         return json(gtk_window_is_active(native(w)) != FALSE);
       }},
      {"window.is_decorated",
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         return json(gtk_window_get_decorated(native(w)) != FALSE);
       }},
      {"window.is_resizable",
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         return json(gtk_window_get_resizable(native(w)) != FALSE);
       }},
      {"window.is_maximizable",
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         return json(gtk_window_get_resizable(native(w)) != FALSE);
       }},
      {"window.is_minimizable",
       [](WindowRecord&, const WindowArguments&) -> Result<json> { return json(true); }},
      {"window.is_closable",
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         return json(gtk_window_get_deletable(native(w)) != FALSE);
       }},
      {"window.is_visible",
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         return json(gtk_widget_get_visible(GTK_WIDGET(native(w))) != FALSE);
       }},
      {"window.is_enabled",
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         return json(gtk_widget_get_sensitive(GTK_WIDGET(native(w))) != FALSE);
       }},
      {"window.is_always_on_top",
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         return json(has_state(w, GDK_WINDOW_STATE_ABOVE));
       }},
      {"window.current_monitor",
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(native(w)));
         return describe(gdk == nullptr ? nullptr
                                        : gdk_display_get_monitor_at_window(display_of(w), gdk));
       }},
      {"window.primary_monitor",
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         return describe(gdk_display_get_primary_monitor(display_of(w)));
       }},
      {"window.available_monitors",
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         json monitors = json::array();
         GdkDisplay* display = display_of(w);
         for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
           monitors.push_back(describe(gdk_display_get_monitor(display, i)));
         }
         return monitors;
       }},
      {"window.monitor_from_point",
       [](WindowRecord& w, const WindowArguments& args) -> Result<json> {
         if (!args.point) {
           return make_error("window.monitor_from_point: \"x\" and \"y\" must be numbers");
         }
         return describe(
             gdk_display_get_monitor_at_point(display_of(w), args.point->x, args.point->y));
       }},
      {"window.cursor_position",
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         int x = 0;
         int y = 0;
         GdkSeat* seat = gdk_display_get_default_seat(display_of(w));
         if (GdkDevice* pointer = seat == nullptr ? nullptr : gdk_seat_get_pointer(seat)) {
           gdk_device_get_position(pointer, nullptr, &x, &y);
         }
         return position(x, y);
       }},
      {"window.toggle_maximize",
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         if (gtk_window_is_maximized(native(w)) != FALSE) {
           gtk_window_unmaximize(native(w));
         } else {
           gtk_window_maximize(native(w));
         }
         return json(nullptr);
       }},
  };
  return table;
}

}  // namespace

std::optional<Result<nlohmann::json>> answer_window_query(std::string_view operation,
                                                          WindowRecord& window,
                                                          const WindowArguments& args) {
  const auto& table = queries();
  auto found = table.find(operation);
  if (found == table.end()) {
    return std::nullopt;
  }
  return found->second(window, args);
}

}  // namespace nuvik::platform::gtk
