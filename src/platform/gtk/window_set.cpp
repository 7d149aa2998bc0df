#include "platform/gtk/window_set.hpp"

#include <utility>

#include "platform/gtk/context_menu.hpp"
#include "platform/window_placement.hpp"
#include "platform/window_title.hpp"

namespace nuvik::platform::gtk {

WindowSet::~WindowSet() {
  for (auto& [label, record] : windows_) {
    g_signal_handlers_disconnect_by_data(record->window.get(), this);
  }
}

WebKitWebView* WindowSet::new_view(WebKitUserContentManager* content) {
  // Later windows share the first live view's web process: far less memory, much faster opens.
  WebKitWebView* related = windows_.empty() ? nullptr : windows_.begin()->second->view;
  GObject* view = nullptr;
  if (related != nullptr) {
    view = static_cast<GObject*>(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related,
                                              "user-content-manager", content, "settings",
                                              options_.settings, nullptr));
  } else {
    view = static_cast<GObject*>(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", options_.context, "user-content-manager",
                     content, "settings", options_.settings, "is-controlled-by-automation",
                     options_.controlled_by_automation ? TRUE : FALSE, nullptr));
  }
  return WEBKIT_WEB_VIEW(view);
}

Result<WindowRecord*> WindowSet::open(const WindowDefinition& definition) {
  if (definition.label.empty()) {
    return make_error("a window needs a label");
  }
  if (windows_.contains(definition.label)) {
    return make_error("a window labelled \"" + definition.label + "\" already exists");
  }
  if (!definition.url.starts_with("/")) {
    return make_error("a window shows a page of the application, not \"" + definition.url + "\"");
  }

  auto record = std::make_unique<WindowRecord>();
  record->label = definition.label;
  record->content = adopt(webkit_user_content_manager_new());
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  record->window = retain(GTK_WINDOW(window));
  record->view = new_view(record->content.get());
  if (record->view == nullptr) {
    gtk_widget_destroy(window);
    return make_error("the web view could not be created");
  }

  gtk_window_set_title(GTK_WINDOW(window), window_title(definition.title).c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), definition.width, definition.height);
  gtk_window_set_resizable(GTK_WINDOW(window), definition.resizable ? TRUE : FALSE);
  gtk_window_set_decorated(GTK_WINDOW(window), definition.decorations ? TRUE : FALSE);
  gtk_window_set_accept_focus(GTK_WINDOW(window), definition.focus ? TRUE : FALSE);
  GdkGeometry geometry{};
  int hints = 0;
  if (definition.min_width || definition.min_height) {
    geometry.min_width = definition.min_width.value_or(1);
    geometry.min_height = definition.min_height.value_or(1);
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (definition.max_width || definition.max_height) {
    geometry.max_width = definition.max_width.value_or(G_MAXSHORT);
    geometry.max_height = definition.max_height.value_or(G_MAXSHORT);
    hints |= GDK_HINT_MAX_SIZE;
  }
  if (hints != 0) {
    gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &geometry,
                                  static_cast<GdkWindowHints>(hints));
  }

  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(record->view));
  guard_navigation(record->view, *options_.navigation);
  limit_context_menu(record->view);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(window, "focus-out-event", G_CALLBACK(on_focus_out), this);
  g_signal_connect(window, "window-state-event", G_CALLBACK(on_state), this);
  g_signal_connect(record->view, "close", G_CALLBACK(on_view_close), window);
  g_signal_connect(record->view, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(record->view, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                   this);
  if (options_.observer != nullptr) {
    options_.observer->window_created(*record);
  }

  const std::string address = options_.page_base + definition.url;
  webkit_web_view_load_uri(record->view, address.c_str());
  // A visible window is mapped once its page has committed. Mapped before, the view may wait
  // on this thread, up to half a second, for a first frame of a page whose files only this
  // thread can serve.
  record->show_when_committed = definition.visible;
  gtk_widget_show(GTK_WIDGET(record->view));

  WindowRecord* result = record.get();
  windows_.emplace(definition.label, std::move(record));
  return result;
}

WindowRecord* WindowSet::find(std::string_view label) {
  auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : found->second.get();
}

WindowRecord* WindowSet::find(const WebKitWebView* view) {
  for (auto& [label, record] : windows_) {
    if (record->view == view) {
      return record.get();
    }
  }
  return nullptr;
}

std::vector<std::string> WindowSet::labels() const {
  std::vector<std::string> result;
  result.reserve(windows_.size());
  for (const auto& [label, record] : windows_) {
    result.push_back(label);
  }
  return result;
}

WindowRecord* WindowSet::find_widget(const GtkWidget* widget) {
  for (auto& [label, record] : windows_) {
    if (GTK_WIDGET(record->window.get()) == widget) {
      return record.get();
    }
  }
  return nullptr;
}

void WindowSet::on_destroy(GtkWidget* widget, gpointer self) {
  auto* set = static_cast<WindowSet*>(self);
  for (auto it = set->windows_.begin(); it != set->windows_.end(); ++it) {
    if (GTK_WIDGET(it->second->window.get()) == widget) {
      const std::string label = it->second->label;
      WebKitWebView* view = it->second->view;
      set->windows_.erase(it);
      if (set->options_.observer != nullptr) {
        set->options_.observer->window_destroyed(label, view);
      }
      break;
    }
  }
  if (set->windows_.empty() && set->last_gone_) {
    set->last_gone_();
  }
}

gboolean WindowSet::on_delete(GtkWidget* widget, GdkEvent* /*event*/, gpointer self) {
  auto* set = static_cast<WindowSet*>(self);
  WindowRecord* record = set->find_widget(widget);
  const bool page_closes = record != nullptr && set->options_.observer != nullptr &&
                           set->options_.observer->close_requested(*record);
  return page_closes ? TRUE : FALSE;
}

gboolean WindowSet::on_focus_in(GtkWidget* widget, GdkEvent* /*event*/, gpointer self) {
  auto* set = static_cast<WindowSet*>(self);
  if (WindowRecord* record = set->find_widget(widget); record && set->options_.observer) {
    set->options_.observer->focus_changed(*record, true);
  }
  return FALSE;
}

gboolean WindowSet::on_focus_out(GtkWidget* widget, GdkEvent* /*event*/, gpointer self) {
  auto* set = static_cast<WindowSet*>(self);
  if (WindowRecord* record = set->find_widget(widget); record && set->options_.observer) {
    set->options_.observer->focus_changed(*record, false);
  }
  return FALSE;
}

gboolean WindowSet::on_state(GtkWidget* widget, GdkEventWindowState* event, gpointer self) {
  if (WindowRecord* record = static_cast<WindowSet*>(self)->find_widget(widget)) {
    record->state = event->new_window_state;
  }
  return FALSE;
}

void WindowSet::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  auto* set = static_cast<WindowSet*>(self);
  if (event != WEBKIT_LOAD_COMMITTED && event != WEBKIT_LOAD_FINISHED) {
    return;
  }
  WindowRecord* record = set->find(view);
  if (record == nullptr) {
    return;
  }
  // A load that failed before committing finishes all the same: the window shows then.
  if (record->show_when_committed) {
    record->show_when_committed = false;
    set->place_beside_anchor(*record);
    gtk_widget_show_all(GTK_WIDGET(record->window.get()));
  }
  if (event == WEBKIT_LOAD_COMMITTED && set->options_.observer != nullptr) {
    set->options_.observer->page_committed(*record);
  }
}

void WindowSet::on_web_process_terminated(WebKitWebView* view,
                                          WebKitWebProcessTerminationReason reason, gpointer self) {
  auto* set = static_cast<WindowSet*>(self);
  WindowRecord* record = set->find(view);
  if (record == nullptr || set->options_.observer == nullptr) {
    return;
  }
  ProcessEnd end = ProcessEnd::crashed;
  if (reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT) {
    end = ProcessEnd::memory_limit;
  } else if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
    end = ProcessEnd::ended_by_host;
  }
  record->page_ended = true;
  set->options_.observer->page_ended(*record, end);
}

// Before the window is first shown: beside the anchor window, inside the work area of its monitor.
// The anchor's frame tells how much the window manager adds around a window.
void WindowSet::place_beside_anchor(const WindowRecord& record) {
  WindowRecord* anchor = find(options_.anchor_label);
  if (anchor == nullptr || anchor == &record ||
      gtk_widget_get_mapped(GTK_WIDGET(record.window.get())) ||
      !gtk_widget_get_mapped(GTK_WIDGET(anchor->window.get()))) {
    return;
  }
  GdkWindow* anchor_window = gtk_widget_get_window(GTK_WIDGET(anchor->window.get()));
  GdkRectangle frame{};
  gdk_window_get_frame_extents(anchor_window, &frame);
  const int added_width = frame.width - gdk_window_get_width(anchor_window);
  const int added_height = frame.height - gdk_window_get_height(anchor_window);
  GdkMonitor* monitor =
      gdk_display_get_monitor_at_window(gdk_window_get_display(anchor_window), anchor_window);
  if (monitor == nullptr) {
    return;
  }
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  int width = 0;
  int height = 0;
  gtk_window_get_default_size(record.window.get(), &width, &height);
  int others_open = 0;
  for (const auto& [label, other] : windows_) {
    if (other.get() != &record && other.get() != anchor &&
        gtk_widget_get_visible(GTK_WIDGET(other->window.get()))) {
      ++others_open;
    }
  }
  const ScreenPoint corner = place_beside({area.x, area.y, area.width, area.height},
                                          {frame.x, frame.y, frame.width, frame.height},
                                          width + added_width, height + added_height, others_open);
  gtk_window_move(record.window.get(), corner.x, corner.y);
}

// GTK ignores a close for a window that has no native window yet; realizing makes one without
// showing it.
void WindowSet::request_close(GtkWindow* window) {
  gtk_widget_realize(GTK_WIDGET(window));
  gtk_window_close(window);
}

// window.close() and the automation driver's "close window" go through the close request.
void WindowSet::on_view_close(WebKitWebView* /*view*/, gpointer window) {
  request_close(GTK_WINDOW(window));
}

}  // namespace nuvik::platform::gtk
