#include "platform/gtk/window_control.hpp"

#include <gtk/gtk.h>

#include "platform/gtk/window_queries.hpp"

namespace nuvik::platform::gtk {

std::vector<std::string> GtkWindowControl::labels() const {
  return windows_.labels();
}

bool GtkWindowControl::has(std::string_view label) const {
  return windows_.find(label) != nullptr;
}

Result<void> GtkWindowControl::open(const WindowDefinition& definition) {
  auto opened = windows_.open(definition);
  if (!opened) {
    return opened.error();
  }
  return {};
}

std::optional<Result<nlohmann::json>> GtkWindowControl::query(std::string_view op,
                                                              std::string_view label,
                                                              const WindowArguments& args) {
  WindowRecord* window = windows_.find(label);
  if (window == nullptr) {
    return std::nullopt;
  }
  return answer_window_query(op, *window, args);
}

void GtkWindowControl::show(std::string_view label) {
  if (WindowRecord* window = windows_.find(label)) {
    gtk_widget_show_all(GTK_WIDGET(window->window.get()));
  }
}

void GtkWindowControl::focus(std::string_view label) {
  if (WindowRecord* window = windows_.find(label)) {
    gtk_window_present(window->window.get());
  }
}

void GtkWindowControl::request_close(std::string_view label) {
  if (WindowRecord* window = windows_.find(label)) {
    WindowSet::request_close(window->window.get());
  }
}

void GtkWindowControl::destroy(std::string_view label) {
  if (WindowRecord* window = windows_.find(label)) {
    gtk_widget_destroy(GTK_WIDGET(window->window.get()));
  }
}

void GtkWindowControl::request_attention(std::string_view label, bool critical) {
  if (WindowRecord* window = windows_.find(label)) {
    window->attention = critical;
    gtk_window_set_urgency_hint(window->window.get(), critical ? TRUE : FALSE);
  }
}

}  // namespace nuvik::platform::gtk
