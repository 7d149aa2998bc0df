#include "platform/gtk/gtk_host.hpp"

#include <gtk/gtk.h>

#include <cstdio>
#include <filesystem>
#include <utility>

#include "platform/grants.hpp"
#include "platform/gtk/automation.hpp"
#include "platform/gtk/bridge_script.hpp"
#include "platform/gtk/main_thread.hpp"
#include "platform/gtk/page_bridge.hpp"
#include "platform/gtk/web_context.hpp"
#include "platform/gtk/window_queries.hpp"
#include "platform/host_arguments.hpp"
#include "platform/operations.hpp"
#include "platform/origin.hpp"

namespace nuvik::platform::gtk {
namespace {

using nlohmann::json;

// Events the host sends a window about itself; the page side knows them by the same names.
constexpr std::string_view kFocusEvent = "host:window-focus";
constexpr std::string_view kCloseRequestedEvent = "host:close-requested";

GObjectPtr<GdkPixbuf> window_icon_pixbuf(const WindowIcon& icon) {
  if (icon.rgba.size() != static_cast<std::size_t>(icon.width) * icon.height * 4) {
    return nullptr;
  }
  // The pixels are constant data of the program, so the pixbuf may borrow them.
  return adopt(gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                        icon.height, icon.width * 4, nullptr, nullptr));
}

std::filesystem::path app_data_dir(const Identity& identity) {
  return std::filesystem::path(g_get_user_data_dir()) / identity.identifier;
}

}  // namespace

GtkHost::GtkHost(HostSettings settings, AppContext context)
    : settings_(std::move(settings)),
      context_(std::move(context)),
      web_context_(create_web_context(context_)),
      view_settings_(create_view_settings()),
      navigation_{context_.config.build.dev_server_url},
      bus_([this](std::string_view window, std::uint64_t id, const std::string& record) {
        WindowRecord* listener = windows_ ? windows_->find(window) : nullptr;
        if (listener == nullptr) {
          return;
        }
        const std::string call = dispatch_call(id, record);
        webkit_web_view_evaluate_javascript(listener->view, call.c_str(),
                                            static_cast<gssize>(call.size()), nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
      }) {
  on_call_ = [this](WebKitWebView* view, std::string op, json args, Reply reply) {
    handle_call(view, std::move(op), std::move(args), std::move(reply));
  };
  const bool automated = automation_requested();
  windows_ = std::make_unique<WindowSet>(
      ViewOptions{web_context_.get(), view_settings_.get(), &navigation_, automated,
                  context_.config.build.dev_server_url.value_or(std::string(kOrigin)), this});
  windows_->on_last_window_gone(
      [this] { after_web_data_saved(web_context_.get(), [] { gtk_main_quit(); }); });
  if (automated) {
    allow_automation(web_context_.get(), context_.package,
                     [this](bool first_request) { return automation_view(first_request); });
  }
}

GtkHost::~GtkHost() {
  if (recovery_source_ != 0) {
    g_source_remove(recovery_source_);
  }
  // File tasks still queued finish before the process ends; their answers are not delivered.
  tasks_.drain();
}

std::optional<HostError> GtkHost::run() {
  const HostServices services{app_data_dir(context_.config.identity), &tasks_, run_on_main,
                              context_.assets};
  for (const auto& facility : settings_.facilities) {
    for (std::string_view operation : facility->operations()) {
      if (!facility_ops_.emplace(std::string(operation), facility.get()).second) {
        return HostError{HostFailure::run,
                         "the operation \"" + std::string(operation) + "\" is registered twice"};
      }
    }
    facility->attach(services);
  }

  if (GObjectPtr<GdkPixbuf> icon = window_icon_pixbuf(context_.default_window_icon)) {
    gtk_window_set_default_icon(icon.get());
  }
  for (const auto& definition : context_.config.windows) {
    auto opened = windows_->open(definition);
    if (!opened) {
      return HostError{HostFailure::setup,
                       "the window \"" + definition.label +
                           "\" could not be created: " + opened.error().message};
    }
  }
  if (settings_.setup) {
    if (auto hook = settings_.setup(); !hook) {
      return HostError{HostFailure::setup, hook.error().message};
    }
  }
  if (windows_->size() > 0) {
    gtk_main();
  }
  return std::nullopt;
}

void GtkHost::window_created(WindowRecord& window) {
  install_bridge(window.content.get(), window.view, window.label, &on_call_);
}

void GtkHost::page_committed(WindowRecord& window) {
  bus_.forget(window.label);
}

bool GtkHost::close_requested(WindowRecord& window) {
  if (!bus_.has_targeted_listener(kCloseRequestedEvent, window.label)) {
    return false;
  }
  bus_.emit_to(window.label, kCloseRequestedEvent, nullptr, std::nullopt);
  return true;
}

void GtkHost::focus_changed(WindowRecord& window, bool focused) {
  if (focused && window.attention) {
    window.attention = false;
    gtk_window_set_urgency_hint(window.window.get(), FALSE);
  }
  bus_.emit_to(window.label, kFocusEvent, focused, std::nullopt);
}

void GtkHost::window_destroyed(const std::string& label, WebKitWebView* /*view*/) {
  bus_.forget(label);
}

void GtkHost::page_ended(WindowRecord& window, ProcessEnd end) {
  // Its listeners are gone with it: a close request now closes the window at once.
  bus_.forget(window.label);
  ended_because_ = end;
  if (recovery_source_ == 0) {
    // Every view of the process hears of its end in the same turn; the recovery comes after.
    const auto wait = recovery_pacer_.next_wait(RecoveryPacer::Clock::now());
    recovery_source_ = g_timeout_add(static_cast<guint>(wait.count()), on_recover, this);
  }
}

gboolean GtkHost::on_recover(gpointer self) {
  auto* host = static_cast<GtkHost*>(self);
  host->recovery_source_ = 0;
  host->recover();
  return G_SOURCE_REMOVE;
}

void GtkHost::recover() {
  std::vector<std::string> ended;
  for (const std::string& label : windows_->labels()) {
    if (windows_->find(label)->page_ended) {
      ended.push_back(label);
    }
  }
  if (ended.empty()) {
    return;
  }
  const auto steps = plan_recovery(ended, context_.config.windows.front().label);
  std::string reloaded;
  std::string closed;
  for (const auto& step : steps) {
    std::string& list = step.action == PageRecovery::reload ? reloaded : closed;
    list += (list.empty() ? "" : ", ") + step.label;
  }
  std::fprintf(stderr, "nuvik: the pages' process %s; loading again: %s; closing: %s\n",
               std::string(describe(ended_because_)).c_str(),
               reloaded.empty() ? "none" : reloaded.c_str(),
               closed.empty() ? "none" : closed.c_str());
  std::fflush(stderr);
  for (const auto& step : steps) {
    WindowRecord* window = windows_->find(step.label);
    if (window == nullptr) {
      continue;
    }
    if (step.action == PageRecovery::close) {
      gtk_widget_destroy(GTK_WIDGET(window->window.get()));
    } else {
      window->page_ended = false;
      webkit_web_view_reload(window->view);
    }
  }
}

bool GtkHost::from_own_pages(WebKitWebView* view) const {
  const char* uri = webkit_web_view_get_uri(view);
  if (uri == nullptr) {
    return false;
  }
  return is_app_page(uri, navigation_);
}

void GtkHost::handle_call(WebKitWebView* view, std::string op, json args, Reply reply) {
  WindowRecord* caller = windows_->find(view);
  if (caller == nullptr || !from_own_pages(view)) {
    reply.reject("the host answers only the application's own pages");
    return;
  }
  PageCall call{std::move(op),   std::move(args),      caller->label,
                caller->label,   std::string(kOrigin), {},
                std::move(reply)};

  if (!is_builtin_operation(call.name)) {
    if (!settings_.commands || !settings_.commands(call)) {
      call.reply.reject("unknown command \"" + call.name + "\"");
    }
    return;
  }
  auto granted = check_access(context_.grants, call.name, {caller->label, caller->label, true});
  if (!granted) {
    call.reply.reject(granted.error().message);
    return;
  }
  if (auto facility = facility_ops_.find(call.name); facility != facility_ops_.end()) {
    for (const GrantEntry* entry : granted.value()) {
      if (entry->scope && *entry->scope < context_.grants.scopes.size()) {
        call.scopes.push_back(&context_.grants.scopes[*entry->scope]);
      }
    }
    facility->second->call(std::move(call));
    return;
  }
  auto result = run_builtin(*caller, call.name, call.args);
  if (result) {
    call.reply.resolve(result.value());
  } else {
    call.reply.reject(result.error().message);
  }
}

Result<json> GtkHost::run_builtin(WindowRecord& caller, std::string_view op, const json& args) {
  if (op.starts_with(ops::kEventPrefix)) {
    return run_event_op(caller, op, args);
  }
  if (op.starts_with(ops::kWindowPrefix)) {
    return run_window_op(caller, op, args);
  }
  if (op == ops::kWebviewList) {
    json views = json::array();
    for (const std::string& label : windows_->labels()) {
      views.push_back({{"label", label}, {"windowLabel", label}});
    }
    return views;
  }
  return make_error("\"" + std::string(op) + "\" is not available");
}

Result<json> GtkHost::run_event_op(WindowRecord& caller, std::string_view op, const json& args) {
  auto read = read_event_arguments(op, args);
  if (!read) {
    return make_error("\"" + std::string(op) + "\" is not available");
  }
  if (!*read) {
    return read->error();
  }
  EventArguments& event = read->value();
  const bool emits = event.op == EventOp::emit || event.op == EventOp::emit_to;
  if (emits && EventBus::is_reserved(event.event)) {
    return make_error(std::string(op) + ": \"" + event.event + "\" is the host's own event");
  }
  switch (event.op) {
    case EventOp::unlisten:
      return json(bus_.unlisten(caller.label, event.id));
    case EventOp::emit:
      bus_.emit_to_all(event.event, event.payload, caller.label);
      return json(nullptr);
    case EventOp::emit_to:
      bus_.emit_to(event.label, event.event, event.payload, caller.label);
      return json(nullptr);
    case EventOp::listen: {
      auto id = bus_.listen(caller.label, std::move(event.event), std::move(event.target));
      if (!id) {
        return id.error();
      }
      return json(id.value());
    }
  }
  return make_error("\"" + std::string(op) + "\" is not available");
}

Result<WindowRecord*> GtkHost::target_window(WindowRecord& caller,
                                             const std::optional<std::string>& label) {
  if (!label) {
    return &caller;
  }
  WindowRecord* window = windows_->find(*label);
  if (window == nullptr) {
    return make_error("no window is labelled \"" + *label + "\"");
  }
  return window;
}

Result<json> GtkHost::run_window_op(WindowRecord& caller, std::string_view op, const json& args) {
  auto read = read_window_arguments(op, args);
  if (!read) {
    return read.error();
  }
  if (op == ops::kWindowList) {
    return json(windows_->labels());
  }
  if (op == ops::kWindowCreate) {
    auto opened = windows_->open(*read.value().definition);
    if (!opened) {
      return opened.error();
    }
    return json(nullptr);
  }
  auto target = target_window(caller, read.value().label);
  if (!target) {
    return target.error();
  }
  WindowRecord& window = *target.value();
  if (auto answered = answer_window_query(op, window, read.value())) {
    return std::move(*answered);
  }
  GtkWindow* native = window.window.get();
  if (op == ops::kWindowShow) {
    gtk_widget_show_all(GTK_WIDGET(native));
  } else if (op == ops::kWindowSetFocus) {
    gtk_window_present(native);
  } else if (op == ops::kWindowClose) {
    // A page may close only its own window; windows that render other people's text never
    // close another one.
    if (&window != &caller) {
      return make_error("a page closes only its own window");
    }
    WindowSet::request_close(native);
  } else if (op == ops::kWindowDestroy) {
    gtk_widget_destroy(GTK_WIDGET(native));
  } else if (op == ops::kWindowRequestUserAttention) {
    window.attention = read.value().critical;
    gtk_window_set_urgency_hint(native, window.attention ? TRUE : FALSE);
  } else {
    return make_error("\"" + std::string(op) + "\" is not available");
  }
  return json(nullptr);
}

WebKitWebView* GtkHost::automation_view(bool first_request) {
  if (first_request) {
    WindowRecord* main = windows_->find("main");
    return main == nullptr ? nullptr : main->view;
  }
  WindowDefinition definition = context_.config.windows.front();
  definition.label = "automation-" + std::to_string(++automation_windows_);
  auto opened = windows_->open(definition);
  return opened ? opened.value()->view : nullptr;
}

}  // namespace nuvik::platform::gtk
