#include "platform/gtk/bridge_script.hpp"

#include <nlohmann/json.hpp>

#include "platform/operation_names.hpp"

namespace nuvik::platform::gtk {
namespace {

constexpr std::string_view kScript = R"js((() => {
  "use strict";
  const token = __TOKEN__;
  const post = (message) => window.webkit.messageHandlers.nuvik.postMessage({ ...message, token });
  const handlers = new Map();
  // The host can send a listener's first events before its answer to the registration: while
  // a registration is under way, events for a listener not known yet wait for it.
  const waiting = new Map();
  let registering = 0;
  const bridge = Object.freeze({
    label: __LABEL__,
    invoke: (op, args) => post({ op, args: args ?? {} }),
    async listen(event, target, handler) {
      registering += 1;
      let id;
      try {
        id = await post({ op: __LISTEN__, args: { event, target } });
      } finally {
        registering -= 1;
      }
      handlers.set(id, handler);
      const early = waiting.get(id) ?? [];
      waiting.delete(id);
      if (registering === 0) waiting.clear();
      for (const record of early) queueMicrotask(() => handler(record));
      return id;
    },
    unlisten(id) {
      handlers.delete(id);
      return post({ op: __UNLISTEN__, args: { id } });
    },
    dispatch(id, record) {
      const handler = handlers.get(id);
      if (handler) handler(record);
      else if (registering > 0) {
        if (!waiting.has(id)) waiting.set(id, []);
        waiting.get(id).push(record);
      }
    },
  });
  Object.defineProperty(window, "__nuvik", { value: bridge });
})();)js";

}  // namespace

std::string bridge_script(std::string_view window_label, std::string_view token) {
  std::string script(kScript);
  const auto fill = [&script](std::string_view placeholder, std::string_view value) {
    script.replace(script.find(placeholder), placeholder.size(),
                   nlohmann::json(std::string(value))
                       .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  };
  // The operation names go in first: a label could hold a placeholder's text.
  fill("__LISTEN__", ops::kEventListen);
  fill("__UNLISTEN__", ops::kEventUnlisten);
  fill("__LABEL__", window_label);
  fill("__TOKEN__", token);
  return script;
}

std::string dispatch_call(std::uint64_t listener_id, const std::string& record_json) {
  return "window.__nuvik&&window.__nuvik.dispatch(" + std::to_string(listener_id) + "," +
         record_json + ")";
}

}  // namespace nuvik::platform::gtk
