#include "platform/gtk/gtk_host.hpp"

#include <gtk/gtk.h>

#include <cstdio>
#include <filesystem>
#include <utility>

#include "platform/gtk/automation.hpp"
#include "platform/gtk/bridge_script.hpp"
#include "platform/gtk/main_thread.hpp"
#include "platform/gtk/page_bridge.hpp"
#include "platform/gtk/page_probe.hpp"
#include "platform/gtk/paste_pictures.hpp"
#include "platform/gtk/web_context.hpp"
#include "platform/host_events.hpp"
#include "platform/origin.hpp"

namespace nuvik::platform::gtk {
namespace {

using nlohmann::json;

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
  windows_ = std::make_unique<WindowSet>(ViewOptions{
      web_context_.get(), view_settings_.get(), &navigation_, automated,
      context_.config.build.dev_server_url.value_or(std::string(kOrigin)), this,
      context_.config.windows.empty() ? std::string() : context_.config.windows.front().label});
  window_control_ = std::make_unique<GtkWindowControl>(*windows_);
  router_ = std::make_unique<CallRouter>(context_.grants, navigation_, bus_, *window_control_,
                                         settings_.commands);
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
    if (auto added = router_->add_facility(*facility); !added) {
      return HostError{HostFailure::run, added.error().message};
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
  install_page_probe(window.content.get());
  take_pasted_pictures(
      window.view,
      PastePictures{
          [this, label = window.label] { return takes_pasted_pictures(bus_, label); },
          [this, label = window.label](const std::string& type, const std::string& base64) {
            hand_pasted_picture(bus_, label, type, base64);
          }});
}

void GtkHost::page_committed(WindowRecord& window) {
  bus_.forget(window.label);
}

bool GtkHost::close_requested(WindowRecord& window) {
  return offer_close_to_page(bus_, window.label);
}

void GtkHost::focus_changed(WindowRecord& window, bool focused) {
  if (focused && window.attention) {
    window.attention = false;
    gtk_window_set_urgency_hint(window.window.get(), FALSE);
  }
  tell_focus(bus_, window.label, focused);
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
  std::fprintf(stderr, "nuvik: %s\n", recovery_report(ended_because_, steps).c_str());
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

void GtkHost::handle_call(WebKitWebView* view, std::string op, json args, Reply reply) {
  WindowRecord* caller = windows_->find(view);
  if (caller == nullptr) {
    reply.reject(kNotOwnPage);
    return;
  }
  const char* address = webkit_web_view_get_uri(view);
  router_->route(caller->label, address == nullptr ? "" : address, std::move(op), std::move(args),
                 std::move(reply));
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
