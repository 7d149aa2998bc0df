// The floor's event bus between its views: the least code on the client's native path. A page
// calls one script-message handler with replies; the host keeps which view listens to which
// event and delivers by evaluating a page-side dispatcher in each listening view.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace nuvik::bench {

class FloorBus {
 public:
  FloorBus() = default;
  FloorBus(const FloorBus&) = delete;
  FloorBus& operator=(const FloorBus&) = delete;
  FloorBus(FloorBus&&) = delete;
  FloorBus& operator=(FloorBus&&) = delete;
  ~FloorBus() = default;

  // Gives the view's pages `window.__floorBus` (listen, emit). The bus must outlive the view.
  void install(WebKitUserContentManager* content, WebKitWebView* view);

 private:
  struct Listener {
    WebKitWebView* view = nullptr;
    std::string event;  // the name as JSON text
  };
  struct Binding {
    FloorBus* bus;
    WebKitWebView* view;
  };

  static gboolean on_message(WebKitUserContentManager* content, JSCValue* message,
                             WebKitScriptMessageReply* reply, gpointer data);
  static void on_view_destroyed(GtkWidget* view, gpointer data);
  void emit(const std::string& event_json, const std::string& payload_json) const;

  std::vector<Listener> listeners_;
};

}  // namespace nuvik::bench
