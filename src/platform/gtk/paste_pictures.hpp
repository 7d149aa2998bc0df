// Pictures pasted into a window's page from the system clipboard (see
// platform/pasted_pictures.hpp). The web view gives a page's paste no picture, so the host takes
// the paste: Ctrl+V and Shift+Insert, and the context menu's Paste.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace nuvik::platform::gtk {

struct PastePictures {
  // Whether the page takes pictures now.
  std::function<bool()> page_takes_pictures;
  // Hands the page a picture: its type and its bytes in base64.
  std::function<void(const std::string& type, const std::string& base64)> hand_to_page;
};

// While the view's page takes pictures, the paste keys go to the host: it hands the page the
// clipboard's picture, or, when there is none, has the view paste as usual.
void take_pasted_pictures(WebKitWebView* view, PastePictures handling);

// The context menu's Paste entry, which pastes as usual, also hands the page the clipboard's
// picture (for a view set up by take_pasted_pictures).
void hand_pictures_on_menu_paste(WebKitWebView* view, WebKitContextMenuItem* paste);

}  // namespace nuvik::platform::gtk
