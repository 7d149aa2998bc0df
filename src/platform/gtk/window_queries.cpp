#include "platform/gtk/window_queries.hpp"

#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <string>

#include "base/with_op.hpp"
#include "platform/operation_names.hpp"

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

const std::map<std::string_view, Query, std::less<>>& queries() {
  static const std::map<std::string_view, Query, std::less<>> kTable = {
      {ops::kWindowTitle,
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         const char* title = gtk_window_get_title(native(w));
         return json(title == nullptr ? "" : title);
       }},
      {ops::kWindowTheme,
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         gboolean dark = FALSE;
         g_object_get(gtk_widget_get_settings(GTK_WIDGET(native(w))),
                      "gtk-application-prefer-dark-theme", &dark, nullptr);
         return json(dark != FALSE ? "dark" : "light");
       }},
      {ops::kWindowScaleFactor,
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         return json(gtk_widget_get_scale_factor(GTK_WIDGET(native(w))));
       }},
      {ops::kWindowInnerPosition,
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         int x = 0;
         int y = 0;
         if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(native(w)))) {
           gdk_window_get_origin(gdk, &x, &y);
         }
         const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(native(w)));
         return position(x * scale, y * scale);
       }},
      {ops::kWindowOuterPosition,
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         int x = 0;
         int y = 0;
         gtk_window_get_position(native(w), &x, &y);
         const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(native(w)));
         return position(x * scale, y * scale);
       }},
      {ops::kWindowInnerSize,
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         GtkAllocation area{};
         gtk_widget_get_allocation(GTK_WIDGET(w.view), &area);
         const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(native(w)));
         return size(area.width * scale, area.height * scale);
       }},
      {ops::kWindowOuterSize,
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         int width = 0;
         int height = 0;
         gtk_window_get_size(native(w), &width, &height);
         const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(native(w)));
         return size(width * scale, height * scale);
       }},
      {ops::kWindowIsFullscreen,
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         return json(has_state(w, GDK_WINDOW_STATE_FULLSCREEN));
       }},
      {ops::kWindowIsMinimized,
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         return json(has_state(w, GDK_WINDOW_STATE_ICONIFIED));
       }},
      {ops::kWindowIsMaximized,
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         return json(gtk_window_is_maximized(native(w)) != FALSE);
       }},
      {ops::kWindowIsFocused,
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         return json(gtk_window_is_active(native(w)) != FALSE);
       }},
      {ops::kWindowIsDecorated,
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         return json(gtk_window_get_decorated(native(w)) != FALSE);
       }},
      {ops::kWindowIsResizable,
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         return json(gtk_window_get_resizable(native(w)) != FALSE);
       }},
      {ops::kWindowIsMaximizable,
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         return json(gtk_window_get_resizable(native(w)) != FALSE);
       }},
      {ops::kWindowIsMinimizable,
       [](WindowRecord&, const WindowArguments&) -> Result<json> { return json(true); }},
      {ops::kWindowIsClosable,
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         return json(gtk_window_get_deletable(native(w)) != FALSE);
       }},
      {ops::kWindowIsVisible,
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         return json(gtk_widget_get_visible(GTK_WIDGET(native(w))) != FALSE);
       }},
      {ops::kWindowIsEnabled,
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         return json(gtk_widget_get_sensitive(GTK_WIDGET(native(w))) != FALSE);
       }},
      {ops::kWindowIsAlwaysOnTop,
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         return json(has_state(w, GDK_WINDOW_STATE_ABOVE));
       }},
      {ops::kWindowCurrentMonitor,
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(native(w)));
         return describe(gdk == nullptr ? nullptr
                                        : gdk_display_get_monitor_at_window(display_of(w), gdk));
       }},
      {ops::kWindowPrimaryMonitor,
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         return describe(gdk_display_get_primary_monitor(display_of(w)));
       }},
      {ops::kWindowAvailableMonitors,
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         json monitors = json::array();
         GdkDisplay* display = display_of(w);
         for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
           monitors.push_back(describe(gdk_display_get_monitor(display, i)));
         }
         return monitors;
       }},
      {ops::kWindowMonitorFromPoint,
       [](WindowRecord& w, const WindowArguments& args) -> Result<json> {
         if (!args.point) {
           return make_error(
               base::with_op(ops::kWindowMonitorFromPoint, R"("x" and "y" must be numbers)"));
         }
         return describe(
             gdk_display_get_monitor_at_point(display_of(w), args.point->x, args.point->y));
       }},
      {ops::kWindowCursorPosition,
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         int x = 0;
         int y = 0;
         GdkSeat* seat = gdk_display_get_default_seat(display_of(w));
         if (GdkDevice* pointer = seat == nullptr ? nullptr : gdk_seat_get_pointer(seat)) {
           gdk_device_get_position(pointer, nullptr, &x, &y);
         }
         return position(x, y);
       }},
      {ops::kWindowToggleMaximize,
       [](WindowRecord& w, const WindowArguments&) -> Result<json> {
         if (gtk_window_is_maximized(native(w)) != FALSE) {
           gtk_window_unmaximize(native(w));
         } else {
           gtk_window_maximize(native(w));
         }
         return json(nullptr);
       }},
  };
  return kTable;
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
