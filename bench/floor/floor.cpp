// The least GTK 3 + WebKitGTK program that shows the client's page: one window per view, the
// page shell and scripts read from a folder on every request, later views related to the first.
// Its one host operation is "window.create", so that a page can open a further view the way the
// client's pages do; the call may name a script to run at the new page's start. Its views meet
// through a bus of their own (floor_bus.cpp). Benchmarks measure the client against it.
// Usage: nuvik-floor <dist folder> [views]
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "floor_bus.hpp"
#include "glib_ptr.hpp"

namespace {

using nuvik::bench::GBytesUnref;
using nuvik::bench::GObjectPtr;
using nuvik::bench::GText;
using nuvik::bench::UserScriptUnref;

constexpr int kDefaultWidth = 280;
constexpr int kDefaultHeight = 520;

struct Floor {
  std::string dist;
  WebKitWebContext* context = nullptr;
  std::vector<WebKitWebView*> views;
  int open_windows = 0;
  nuvik::bench::FloorBus bus;
};

const char* content_type(const std::string& path) {
  auto ends = [&](const char* suffix) {
    const std::string s(suffix);
    return path.size() >= s.size() && path.compare(path.size() - s.size(), s.size(), s) == 0;
  };
  if (ends(".js"))
    return "text/javascript";
  if (ends(".svg"))
    return "image/svg+xml";
  if (ends(".wav"))
    return "audio/x-wav";
  if (ends(".css"))
    return "text/css";
  return "text/html";
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  auto* floor = static_cast<Floor*>(data);
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.empty() || path.back() == '/' || path.find('.') == std::string::npos) {
    path = "/index.html";
  }
  std::ifstream file(floor->dist + path, std::ios::binary);
  if (!file) {
    file.open(floor->dist + "/index.html", std::ios::binary);
    path = "/index.html";
  }
  std::stringstream bytes;
  bytes << file.rdbuf();
  const std::string text = bytes.str();
  const std::unique_ptr<GBytes, GBytesUnref> body(g_bytes_new(text.data(), text.size()));
  const GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(body.get()));
  const GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(text.size())));
  webkit_uri_scheme_response_set_content_type(response.get(), content_type(path));
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", content_type(path));
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// The page expects a host bridge; this one opens windows and refuses every other call, as a host
// without grants would: a listener too, so that a page does not wait for answers that no one
// sends here.
constexpr const char* kStubBridge = R"js(Object.defineProperty(window, "__nuvik", { value: {
  label: "main",
  invoke: (op, args) => op === "window.create"
    ? window.webkit.messageHandlers.floor.postMessage(args ?? {})
    : Promise.reject(new Error("no host")),
  listen: () => Promise.reject(new Error("no host")),
  unlisten: () => Promise.resolve(false),
}});)js";

void on_destroy(GtkWidget*, gpointer data) {
  auto* floor = static_cast<Floor*>(data);
  if (--floor->open_windows == 0)
    gtk_main_quit();
}

void on_close(WebKitWebView*, gpointer window) {
  gtk_widget_destroy(GTK_WIDGET(window));
}

gboolean on_floor_call(WebKitUserContentManager*, JSCValue* args, WebKitScriptMessageReply* reply,
                       gpointer data);

// Shown once the page has committed, as the client does: mapped before, the view can wait up to
// half a second on this thread for a first frame of a page that this thread serves.
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer window) {
  if (event != WEBKIT_LOAD_COMMITTED && event != WEBKIT_LOAD_FINISHED)
    return;
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_load_changed), window);
  gtk_widget_show_all(GTK_WIDGET(window));
}

WebKitWebView* open_view(Floor& floor, const std::string& path = "/", int width = kDefaultWidth,
                         int height = kDefaultHeight, const std::string& start_script = {}) {
  const GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  webkit_user_content_manager_register_script_message_handler_with_reply(content.get(), "floor",
                                                                         nullptr);
  g_signal_connect(content.get(), "script-message-with-reply-received::floor",
                   G_CALLBACK(on_floor_call), &floor);
  const std::unique_ptr<WebKitUserScript, UserScriptUnref> script(
      webkit_user_script_new(kStubBridge, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  webkit_user_content_manager_add_script(content.get(), script.get());
  WebKitWebView* view = nullptr;
  if (floor.views.empty()) {
    const bool automated = std::getenv("WEBKIT_INSPECTOR_SERVER") != nullptr;
    view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", floor.context,
                                        "user-content-manager", content.get(),
                                        "is-controlled-by-automation", automated, nullptr));
  } else {
    view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", floor.views[0],
                                        "user-content-manager", content.get(), nullptr));
  }
  floor.bus.install(content.get(), view);
  if (!start_script.empty()) {
    const std::unique_ptr<WebKitUserScript, UserScriptUnref> start(
        webkit_user_script_new(start_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(content.get(), start.get());
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "floor");
  gtk_window_set_default_size(GTK_WINDOW(window), width, height);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), &floor);
  g_signal_connect(view, "close", G_CALLBACK(on_close), window);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), window);
  const std::string address = "nuvik://localhost" + path;
  webkit_web_view_load_uri(view, address.c_str());
  gtk_widget_show(GTK_WIDGET(view));
  floor.views.push_back(view);
  ++floor.open_windows;
  return view;
}

// A text or number property of the call's argument object, as text.
std::string text_property(JSCValue* args, const char* name, const char* fallback) {
  if (!jsc_value_is_object(args) || !jsc_value_object_has_property(args, name))
    return fallback;
  const GObjectPtr<JSCValue> value(jsc_value_object_get_property(args, name));
  const GText text(jsc_value_to_string(value.get()));
  return text ? text.get() : fallback;
}

gboolean on_floor_call(WebKitUserContentManager*, JSCValue* args, WebKitScriptMessageReply* reply,
                       gpointer data) {
  auto* floor = static_cast<Floor*>(data);
  const std::string asked = text_property(args, "url", "/");
  const std::string path = !asked.empty() && asked.front() == '/' ? asked : std::string(1, '/');
  const int width = std::atoi(text_property(args, "width", "0").c_str());
  const int height = std::atoi(text_property(args, "height", "0").c_str());
  open_view(*floor, path, width > 0 ? width : kDefaultWidth, height > 0 ? height : kDefaultHeight,
            text_property(args, "script", ""));
  const GObjectPtr<JSCValue> answer(jsc_value_new_null(jsc_value_get_context(args)));
  webkit_script_message_reply_return_value(reply, answer.get());
  return TRUE;
}

WebKitWebView* on_driver_view(WebKitAutomationSession*, gpointer data) {
  auto* floor = static_cast<Floor*>(data);
  static bool first = true;
  if (first) {
    first = false;
    return floor->views.front();
  }
  return open_view(*floor);
}

void on_automation(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "nuvik");
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_driver_view), data);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    g_printerr("usage: nuvik-floor <dist folder> [views]\n");
    return 2;
  }
  g_set_prgname("nuvik-floor");
  gtk_init(&argc, &argv);
  Floor floor;
  floor.dist = argv[1];
  const int views = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
  const GObjectPtr<WebKitWebContext> context(webkit_web_context_new());
  floor.context = context.get();
  webkit_web_context_register_uri_scheme(floor.context, "nuvik", serve, &floor, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(floor.context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "nuvik");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "nuvik");
  if (std::getenv("WEBKIT_INSPECTOR_SERVER") != nullptr) {
    webkit_web_context_set_automation_allowed(floor.context, TRUE);
    g_signal_connect(floor.context, "automation-started", G_CALLBACK(on_automation), &floor);
  }
  for (int i = 0; i < views; ++i)
    open_view(floor);
  gtk_main();
  return 0;
}
