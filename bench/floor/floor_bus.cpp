#include "floor_bus.hpp"

#include <algorithm>
#include <memory>

#include "glib_ptr.hpp"

namespace nuvik::bench {
namespace {

constexpr const char* kHandler = "floorBus";

// The page half: a call per listen and per emit, one handler per event name in the page.
constexpr const char* kPageBus = R"js(Object.defineProperty(window, "__floorBus", { value: (() => {
  const handlers = new Map();
  const post = (message) => window.webkit.messageHandlers.floorBus.postMessage(message);
  return Object.freeze({
    listen(event, handler) {
      handlers.set(event, handler);
      return post({ op: "listen", event });
    },
    emit: (event, payload) => post({ op: "emit", event, payload: payload ?? null }),
    deliver(event, payload) {
      const handler = handlers.get(event);
      if (handler) handler(payload);
    },
  });
})() });)js";

// The property as JSON text ("null" when it is missing).
std::string json_property(JSCValue* message, const char* name) {
  const GObjectPtr<JSCValue> value(jsc_value_object_get_property(message, name));
  const GText text(value ? jsc_value_to_json(value.get(), 0) : nullptr);
  return text ? text.get() : "null";
}

}  // namespace

void FloorBus::install(WebKitUserContentManager* content, WebKitWebView* view) {
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandler,
                                                                         nullptr);
  auto* binding = new Binding{this, view};
  g_signal_connect_data(
      content, "script-message-with-reply-received::floorBus", G_CALLBACK(on_message), binding,
      [](gpointer data, GClosure*) { delete static_cast<Binding*>(data); }, GConnectFlags{});
  g_signal_connect(view, "destroy", G_CALLBACK(on_view_destroyed), this);
  const std::unique_ptr<WebKitUserScript, UserScriptUnref> script(
      webkit_user_script_new(kPageBus, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  webkit_user_content_manager_add_script(content, script.get());
}

gboolean FloorBus::on_message(WebKitUserContentManager* /*content*/, JSCValue* message,
                              WebKitScriptMessageReply* reply, gpointer data) {
  const auto* binding = static_cast<const Binding*>(data);
  if (jsc_value_is_object(message)) {
    const std::string op = json_property(message, "op");
    if (op == R"("listen")") {
      binding->bus->listeners_.push_back(Listener{binding->view, json_property(message, "event")});
    } else if (op == R"("emit")") {
      binding->bus->emit(json_property(message, "event"), json_property(message, "payload"));
    }
  }
  const GObjectPtr<JSCValue> answer(jsc_value_new_null(jsc_value_get_context(message)));
  webkit_script_message_reply_return_value(reply, answer.get());
  return TRUE;
}

void FloorBus::emit(const std::string& event_json, const std::string& payload_json) const {
  const std::string call = "window.__floorBus.deliver(" + event_json + "," + payload_json + ")";
  for (const Listener& listener : listeners_) {
    if (listener.event == event_json) {
      webkit_web_view_evaluate_javascript(listener.view, call.c_str(),
                                          static_cast<gssize>(call.size()), nullptr, nullptr,
                                          nullptr, nullptr, nullptr);
    }
  }
}

void FloorBus::on_view_destroyed(GtkWidget* view, gpointer data) {
  auto* bus = static_cast<FloorBus*>(data);
  std::erase_if(bus->listeners_,
                [view](const Listener& listener) { return GTK_WIDGET(listener.view) == view; });
}

}  // namespace nuvik::bench
