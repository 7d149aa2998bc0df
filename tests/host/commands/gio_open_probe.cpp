// Opens argv[1] with the GIO opener in a process of its own, so that the test decides the XDG
// folders that GLib reads (once, on first use). Prints the failure text and exits 1 on failure.
#include <cstdio>

#include "platform/gtk/gio_url_opener.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: gio_open_probe URL\n", stderr);
    return 2;
  }
  nuvik::platform::gtk::GioUrlOpener opener;
  auto opened = opener.open(argv[1]);
  if (!opened) {
    std::fputs(opened.error().message.c_str(), stdout);
    return 1;
  }
  return 0;
}
