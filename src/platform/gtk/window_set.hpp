// The process's top-level windows, each with one web view showing a page of the application.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "config/window_definition.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/navigation_policy.hpp"
#include "platform/result.hpp"

namespace nuvik::platform::gtk {

struct WindowRecord {
  std::string label;
  GObjectPtr<GtkWindow> window;
  WebKitWebView* view = nullptr;  // owned by the window
  GObjectPtr<WebKitUserContentManager> content;
};

struct ViewOptions {
  WebKitWebContext* context = nullptr;
  WebKitSettings* settings = nullptr;
  const NavigationRules* navigation = nullptr;
  bool controlled_by_automation = false;
  std::string page_base;  // prefix of every page address
};

class WindowSet {
 public:
  explicit WindowSet(ViewOptions options) : options_(std::move(options)) {}
  WindowSet(const WindowSet&) = delete;
  WindowSet& operator=(const WindowSet&) = delete;
  ~WindowSet();

  // Creates, shows and loads a window. A label in use is refused.
  Result<WindowRecord*> open(const config::WindowDefinition& definition);
  WindowRecord* find(std::string_view label);
  WindowRecord* find(const WebKitWebView* view);
  [[nodiscard]] std::size_t size() const { return windows_.size(); }

  // Runs once the last window has been destroyed.
  void on_last_window_gone(std::function<void()> handler) { last_gone_ = std::move(handler); }

 private:
  static void on_destroy(GtkWidget* widget, gpointer self);
  static void on_view_close(WebKitWebView* view, gpointer window);
  WebKitWebView* new_view(WebKitUserContentManager* content);

  ViewOptions options_;
  std::map<std::string, std::unique_ptr<WindowRecord>, std::less<>> windows_;
  std::function<void()> last_gone_;
};

}  // namespace nuvik::platform::gtk
