#include "platform/call_router.hpp"

#include <utility>

#include "base/with_op.hpp"
#include "platform/operation_names.hpp"
#include "platform/origin.hpp"

namespace nuvik::platform {
namespace {

using nlohmann::json;

Error not_available(std::string_view op) {
  return make_error("\"" + std::string(op) + "\" is not available");
}

}  // namespace

CallRouter::CallRouter(const GrantTable& grants, const NavigationRules& rules, EventBus& bus,
                       WindowControl& windows, CommandHandler commands)
    : grants_(grants),
      rules_(rules),
      bus_(bus),
      windows_(windows),
      commands_(std::move(commands)) {}

Result<void> CallRouter::add_facility(Facility& facility) {
  for (std::string_view operation : facility.operations()) {
    if (!facility_ops_.emplace(std::string(operation), &facility).second) {
      return make_error("the operation \"" + std::string(operation) + "\" is registered twice");
    }
  }
  return {};
}

void CallRouter::route(const std::string& window_label, std::string_view page_address,
                       std::string op, json args, Reply reply) {
  if (!is_app_page(page_address, rules_)) {
    reply.reject(kNotOwnPage);
    return;
  }
  PageCall call{std::move(op),   std::move(args),      window_label,
                window_label,    std::string(kOrigin), {},
                std::move(reply)};

  // Application commands need no grant.
  if (!is_builtin_operation(call.name)) {
    if (!commands_ || !commands_(call)) {
      call.reply.reject("unknown command \"" + call.name + "\"");
    }
    return;
  }
  auto granted = check_access(grants_, call.name, {window_label, window_label, true});
  if (!granted) {
    call.reply.reject(granted.error().message);
    return;
  }
  if (auto facility = facility_ops_.find(call.name); facility != facility_ops_.end()) {
    for (const GrantEntry* entry : granted.value()) {
      if (entry->scope && *entry->scope < grants_.scopes.size()) {
        call.scopes.push_back(&grants_.scopes[*entry->scope]);
      }
    }
    facility->second->call(std::move(call));
    return;
  }
  auto result = run_builtin(window_label, call.name, call.args);
  if (result) {
    call.reply.resolve(result.value());
  } else {
    call.reply.reject(result.error().message);
  }
}

Result<json> CallRouter::run_builtin(const std::string& caller, std::string_view op,
                                     const json& args) {
  if (op.starts_with(ops::kEventPrefix)) {
    return run_event_op(caller, op, args);
  }
  if (op.starts_with(ops::kWindowPrefix)) {
    return run_window_op(caller, op, args);
  }
  if (op == ops::kWebviewList) {
    json views = json::array();
    for (const std::string& label : windows_.labels()) {
      views.push_back({{"label", label}, {"windowLabel", label}});
    }
    return views;
  }
  return not_available(op);
}

Result<json> CallRouter::run_event_op(const std::string& caller, std::string_view op,
                                      const json& args) {
  auto read = read_event_arguments(op, args);
  if (!read) {
    return not_available(op);
  }
  if (!*read) {
    return read->error();
  }
  EventArguments& event = read->value();
  const bool emits = event.op == EventOp::emit || event.op == EventOp::emit_to;
  if (emits && EventBus::is_reserved(event.event)) {
    return make_error(base::with_op(op, "\"" + event.event + "\" is the host's own event"));
  }
  switch (event.op) {
    case EventOp::unlisten:
      return json(bus_.unlisten(caller, event.id));
    case EventOp::emit:
      return json(bus_.emit_to_all(event.event, event.payload, caller));
    case EventOp::emit_to:
      // As for an event to all windows: the windows whose pages were handed it.
      if (bus_.emit_to(event.label, event.event, event.payload, caller)) {
        return json::array({event.label});
      }
      return json::array();
    case EventOp::listen: {
      auto id = bus_.listen(caller, std::move(event.event), std::move(event.target));
      if (!id) {
        return id.error();
      }
      return json(id.value());
    }
  }
  return not_available(op);
}

Result<json> CallRouter::run_window_op(const std::string& caller, std::string_view op,
                                       const json& args) {
  auto read = read_window_arguments(op, args);
  if (!read) {
    return read.error();
  }
  if (op == ops::kWindowList) {
    return json(windows_.labels());
  }
  if (op == ops::kWindowCreate) {
    auto opened = windows_.open(*read.value().definition);
    if (!opened) {
      return opened.error();
    }
    return json(nullptr);
  }
  // The window acted on: the one named, else the caller's own.
  const std::string target = read.value().label.value_or(caller);
  if (!windows_.has(target)) {
    return make_error("no window is labelled \"" + target + "\"");
  }
  if (auto answered = windows_.query(op, target, read.value())) {
    return std::move(*answered);
  }
  if (op == ops::kWindowShow) {
    windows_.show(target);
  } else if (op == ops::kWindowSetFocus) {
    windows_.focus(target);
  } else if (op == ops::kWindowClose) {
    // A page may close only its own window; windows that render other people's text never
    // close another one.
    if (target != caller) {
      return make_error("a page closes only its own window");
    }
    windows_.request_close(target);
  } else if (op == ops::kWindowDestroy) {
    windows_.destroy(target);
  } else if (op == ops::kWindowRequestUserAttention) {
    windows_.request_attention(target, read.value().critical);
  } else {
    return not_available(op);
  }
  return json(nullptr);
}

}  // namespace nuvik::platform
