// A script of the benchmarks' that builds for tests run at the start of every page.
#pragma once

#include <webkit2/webkit2.h>

namespace nuvik::platform::gtk {

// In builds for tests, adds the file named by "NUVIK_PAGE_PROBE" (when set and readable) to the
// view's scripts, run at the document's start before the page's own. Other builds add nothing.
void install_page_probe(WebKitUserContentManager* content);

}  // namespace nuvik::platform::gtk
