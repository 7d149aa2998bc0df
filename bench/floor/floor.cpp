// The least GTK 3 + WebKitGTK program that shows the client's page: one window per view, the
// page shell and scripts read from a folder on every request, later views related to the first.
// Benchmarks measure the client against it. Usage: nuvik-floor <dist folder> [views]
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Floor {
  std::string dist;
  WebKitWebContext* context = nullptr;
  std::vector<WebKitWebView*> views;
  int open_windows = 0;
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
  GBytes* body = g_bytes_new(bytes.str().data(), bytes.str().size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  webkit_uri_scheme_response_set_content_type(response, content_type(path));
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", content_type(path));
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(body);
}

// The page expects a host bridge; this one refuses every call, as a host without grants would.
constexpr const char* kStubBridge = R"js(Object.defineProperty(window, "__nuvik", { value: {
  label: "main",
  invoke: () => Promise.reject(new Error("no host")),
  listen: () => Promise.resolve(0),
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

WebKitWebView* open_view(Floor& floor) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitUserScript* script =
      webkit_user_script_new(kStubBridge, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  WebKitWebView* view = nullptr;
  if (floor.views.empty()) {
    const bool automated = std::getenv("WEBKIT_INSPECTOR_SERVER") != nullptr;
    view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", floor.context,
                                        "user-content-manager", content,
                                        "is-controlled-by-automation", automated, nullptr));
  } else {
    view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", floor.views[0],
                                        "user-content-manager", content, nullptr));
  }
  g_object_unref(content);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "floor");
  gtk_window_set_default_size(GTK_WINDOW(window), 280, 520);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), &floor);
  g_signal_connect(view, "close", G_CALLBACK(on_close), window);
  webkit_web_view_load_uri(view, "nuvik://localhost/");
  gtk_widget_show_all(window);
  floor.views.push_back(view);
  ++floor.open_windows;
  return view;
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
  floor.context = webkit_web_context_new();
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
