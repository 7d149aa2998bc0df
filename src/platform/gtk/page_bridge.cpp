#include "platform/gtk/page_bridge.hpp"

#include <memory>
#include <utility>

#include "platform/bridge_message.hpp"
#include "platform/call_router.hpp"
#include "platform/gtk/bridge_script.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/js_value_json.hpp"
#include "platform/gtk/main_thread.hpp"

namespace nuvik::platform::gtk {
namespace {

// Holds the page's pending promise; released on the main thread only.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(retain(context)) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  ~PendingReply() { webkit_script_message_reply_unref(reply_); }

  void answer(bool resolved, const std::string& text) {
    if (resolved) {
      GObjectPtr<JSCValue> value = adopt(jsc_value_new_from_json(context_.get(), text.c_str()));
      webkit_script_message_reply_return_value(reply_, value.get());
    } else {
      webkit_script_message_reply_return_error_message(reply_, text.c_str());
    }
  }

 private:
  WebKitScriptMessageReply* reply_;
  GObjectPtr<JSCContext> context_;
};

Reply make_reply(WebKitScriptMessageReply* reply, JSCContext* context) {
  auto pending = std::make_unique<PendingReply>(reply, context);
  return Reply([pending = std::shared_ptr<PendingReply>(std::move(pending))](
                   bool resolved, std::string text) mutable {
    // Whatever thread answers, the page's promise is settled, and released, on the main thread.
    run_on_main([pending = std::move(pending), resolved, text = std::move(text)] {
      pending->answer(resolved, text);
    });
  });
}

struct BridgeBinding {
  WebKitWebView* view;
  const BridgeCall* on_call;
  std::string token;  // what the view's bridge script sends with every call
};

gboolean on_message(WebKitUserContentManager* /*content*/, JSCValue* value,
                    WebKitScriptMessageReply* reply, gpointer data) {
  const auto* binding = static_cast<const BridgeBinding*>(data);
  Reply answer = make_reply(reply, jsc_value_get_context(value));
  // A value that JSON cannot carry reads as null, which names no operation.
  auto message = read_bridge_message(json_from_js_value(value).value_or(nlohmann::json()));
  if (!message) {
    answer.reject(message.error().message);
    return TRUE;
  }
  // Every frame of the view sees the handler; only the top document's script has the token.
  if (message.value().token != binding->token) {
    answer.reject(kNotOwnPage);
    return TRUE;
  }
  (*binding->on_call)(binding->view, std::move(message.value().op), std::move(message.value().args),
                      std::move(answer));
  return TRUE;
}

}  // namespace

void install_bridge(WebKitUserContentManager* content, WebKitWebView* view,
                    const std::string& label, const BridgeCall* on_call) {
  webkit_user_content_manager_register_script_message_handler_with_reply(
      content, kBridgeHandlerName, nullptr);
  auto* binding = new BridgeBinding{view, on_call, new_bridge_token()};
  g_signal_connect_data(
      content, "script-message-with-reply-received::nuvik", G_CALLBACK(on_message), binding,
      [](gpointer data, GClosure*) { delete static_cast<BridgeBinding*>(data); }, GConnectFlags{});
  const std::string source = bridge_script(label, binding->token);
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

}  // namespace nuvik::platform::gtk
