#include "platform/gtk/page_probe.hpp"

#ifdef NUVIK_AUTOMATION
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#endif

namespace nuvik::platform::gtk {

void install_page_probe([[maybe_unused]] WebKitUserContentManager* content) {
#ifdef NUVIK_AUTOMATION
  // Read on the main thread, where windows are created; nothing else sets the environment.
  const char* path = std::getenv("NUVIK_PAGE_PROBE");  // NOLINT(concurrency-mt-unsafe)
  if (path == nullptr || *path == '\0') {
    return;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return;
  }
  const std::string source{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  const std::unique_ptr<WebKitUserScript, decltype(&webkit_user_script_unref)> script(
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr),
      &webkit_user_script_unref);
  webkit_user_content_manager_add_script(content, script.get());
#endif
}

}  // namespace nuvik::platform::gtk
