// The process's top-level windows, each with one web view showing a page of the application.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/navigation_policy.hpp"
#include "platform/page_recovery.hpp"
#include "platform/window_definition.hpp"

namespace nuvik::platform::gtk {

struct WindowRecord {
  std::string label;
  GObjectPtr<GtkWindow> window;
  WebKitWebView* view = nullptr;  // owned by the window
  GObjectPtr<WebKitUserContentManager> content;
  GdkWindowState state{};            // the last state the window system reported
  bool attention = false;            // an attention request is waiting for the focus
  bool show_when_committed = false;  // a visible window waits for its page to commit
  bool page_ended = false;           // the process behind the page is gone; not loaded again yet
};

// What the windows tell their owner.
class WindowObserver {
 public:
  WindowObserver() = default;
  WindowObserver(const WindowObserver&) = delete;
  WindowObserver& operator=(const WindowObserver&) = delete;
  WindowObserver(WindowObserver&&) = delete;
  WindowObserver& operator=(WindowObserver&&) = delete;
  virtual ~WindowObserver() = default;

  // The view exists and has not loaded its page yet.
  virtual void window_created(WindowRecord& window) = 0;
  // A new document replaced the page; whatever the old page registered is gone.
  virtual void page_committed(WindowRecord& window) = 0;
  // The user or a page asked to close the window. True: the page runs its close path and
  // destroys the window itself.
  virtual bool close_requested(WindowRecord& window) = 0;
  virtual void focus_changed(WindowRecord& window, bool focused) = 0;
  // The process that ran the window's page has ended; the view shows nothing until it loads again.
  virtual void page_ended(WindowRecord& window, ProcessEnd end) = 0;
  virtual void window_destroyed(const std::string& label, WebKitWebView* view) = 0;
};

struct ViewOptions {
  WebKitWebContext* context = nullptr;
  WebKitSettings* settings = nullptr;
  const NavigationRules* navigation = nullptr;
  bool controlled_by_automation = false;
  std::string page_base;  // prefix of every page address
  WindowObserver* observer = nullptr;
  // The window that new windows are placed beside, on its monitor (the main window).
  std::string anchor_label;
};

class WindowSet {
 public:
  explicit WindowSet(ViewOptions options) : options_(std::move(options)) {}
  WindowSet(const WindowSet&) = delete;
  WindowSet& operator=(const WindowSet&) = delete;
  ~WindowSet();

  // Creates and loads a window, shown once its page has committed. A label in use is refused.
  Result<WindowRecord*> open(const WindowDefinition& definition);
  WindowRecord* find(std::string_view label);
  WindowRecord* find(const WebKitWebView* view);
  [[nodiscard]] std::size_t size() const { return windows_.size(); }
  [[nodiscard]] std::vector<std::string> labels() const;

  // The close request of the window manager's close button, also for a window not shown yet.
  static void request_close(GtkWindow* window);

  // Runs once the last window has been destroyed.
  void on_last_window_gone(std::function<void()> handler) { last_gone_ = std::move(handler); }

 private:
  static void on_destroy(GtkWidget* widget, gpointer self);
  static void on_view_close(WebKitWebView* view, gpointer window);
  static gboolean on_delete(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean on_focus_in(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean on_focus_out(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean on_state(GtkWidget* widget, GdkEventWindowState* event, gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static void on_web_process_terminated(WebKitWebView* view,
                                        WebKitWebProcessTerminationReason reason, gpointer self);
  WindowRecord* find_widget(const GtkWidget* widget);
  void place_beside_anchor(const WindowRecord& record);
  WebKitWebView* new_view(WebKitUserContentManager* content);

  ViewOptions options_;
  std::map<std::string, std::unique_ptr<WindowRecord>, std::less<>> windows_;
  std::function<void()> last_gone_;
};

}  // namespace nuvik::platform::gtk
