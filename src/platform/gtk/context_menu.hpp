// The web view's context menu, trimmed to what a window of this program offers.
#pragma once

#include <webkit2/webkit2.h>

#include "platform/context_menu.hpp"

namespace nuvik::platform::gtk {

// Every context menu of `view` keeps only the entries that `rules` keep; a menu left with no entry
// is not shown. Test builds write each menu, numbered, to the output ("nuvik: context menu 3: cut
// copy paste"; "none" for a menu not shown).
void limit_context_menu(WebKitWebView* view, MenuRules rules = build_menu_rules());

// The host's name of one of the web view's own entries; `unknown` for any other.
MenuEntry menu_entry_of(WebKitContextMenuAction action);

}  // namespace nuvik::platform::gtk
