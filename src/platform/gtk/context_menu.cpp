#include "platform/gtk/context_menu.hpp"

#include <cstdio>
#include <vector>

#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/paste_pictures.hpp"

namespace nuvik::platform::gtk {
namespace {

#ifdef NUVIK_AUTOMATION
// Tests read the menus from the output: the automation driver does not see native menus.
constexpr bool kRecordMenus = true;
#else
constexpr bool kRecordMenus = false;
#endif

MenuEntry entry_of(WebKitContextMenuItem* item) {
  if (webkit_context_menu_item_is_separator(item)) {
    return MenuEntry::separator;
  }
  return menu_entry_of(webkit_context_menu_item_get_stock_action(item));
}

std::vector<MenuEntry> entries_of(WebKitContextMenu* menu) {
  std::vector<MenuEntry> entries;
  for (GList* item = webkit_context_menu_get_items(menu); item != nullptr; item = item->next) {
    entries.push_back(entry_of(WEBKIT_CONTEXT_MENU_ITEM(item->data)));
  }
  return entries;
}

void trim(WebKitContextMenu* menu, const MenuRules& rules) {
  // Held while the menu drops its own references.
  std::vector<GObjectPtr<WebKitContextMenuItem>> items;
  std::vector<MenuEntry> entries;
  for (GList* item = webkit_context_menu_get_items(menu); item != nullptr; item = item->next) {
    items.push_back(retain(WEBKIT_CONTEXT_MENU_ITEM(item->data)));
    entries.push_back(entry_of(items.back().get()));
  }
  const std::vector<std::size_t> kept = kept_menu_entries(entries, rules);
  std::size_t next_kept = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (next_kept < kept.size() && kept[next_kept] == i) {
      ++next_kept;
    } else {
      webkit_context_menu_remove(menu, items[i].get());
    }
  }
}

gboolean on_context_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent* /*event*/,
                         WebKitHitTestResult* /*hit*/, gpointer data) {
  trim(menu, *static_cast<const MenuRules*>(data));
  for (GList* item = webkit_context_menu_get_items(menu); item != nullptr; item = item->next) {
    auto* entry = WEBKIT_CONTEXT_MENU_ITEM(item->data);
    if (webkit_context_menu_item_get_stock_action(entry) == WEBKIT_CONTEXT_MENU_ACTION_PASTE) {
      hand_pictures_on_menu_paste(view, entry);
    }
  }
  if (kRecordMenus) {
    // Numbered, so that a test tells two equal menus apart.
    static unsigned long menus_shown = 0;
    std::fprintf(stderr, "nuvik: context menu %lu: %s\n", ++menus_shown,
                 describe_menu(entries_of(menu)).c_str());
    std::fflush(stderr);
  }
  return webkit_context_menu_get_n_items(menu) == 0 ? TRUE : FALSE;
}

}  // namespace

MenuEntry menu_entry_of(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_GO_BACK:
      return MenuEntry::back;
    case WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD:
      return MenuEntry::forward;
    case WEBKIT_CONTEXT_MENU_ACTION_STOP:
      return MenuEntry::stop;
    case WEBKIT_CONTEXT_MENU_ACTION_RELOAD:
      return MenuEntry::reload;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK:
      return MenuEntry::open_link;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
      return MenuEntry::open_link_in_new_window;
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK:
      return MenuEntry::download_link;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
      return MenuEntry::open_image_in_new_window;
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK:
      return MenuEntry::download_image;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW:
      return MenuEntry::open_frame_in_new_window;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
      return MenuEntry::open_video_in_new_window;
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
      return MenuEntry::open_audio_in_new_window;
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK:
      return MenuEntry::download_video;
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK:
      return MenuEntry::download_audio;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD:
      return MenuEntry::copy_link;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD:
      return MenuEntry::copy_image;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD:
      return MenuEntry::copy_image_address;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_VIDEO_LINK_TO_CLIPBOARD:
      return MenuEntry::copy_video_address;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_AUDIO_LINK_TO_CLIPBOARD:
      return MenuEntry::copy_audio_address;
    case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PLAY:
      return MenuEntry::media_play;
    case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PAUSE:
      return MenuEntry::media_pause;
    case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_MUTE:
      return MenuEntry::media_mute;
    case WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_CONTROLS:
      return MenuEntry::media_controls;
    case WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_LOOP:
      return MenuEntry::media_loop;
    case WEBKIT_CONTEXT_MENU_ACTION_ENTER_VIDEO_FULLSCREEN:
      return MenuEntry::video_fullscreen;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
      return MenuEntry::copy;
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
      return MenuEntry::cut;
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
      return MenuEntry::paste;
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
      return MenuEntry::paste_as_plain_text;
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
      return MenuEntry::delete_text;
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
      return MenuEntry::select_all;
    case WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS:
      return MenuEntry::input_methods;
    case WEBKIT_CONTEXT_MENU_ACTION_UNICODE:
      return MenuEntry::unicode;
    case WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI:
      return MenuEntry::insert_emoji;
    case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
      return MenuEntry::spelling_guess;
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
      return MenuEntry::no_guesses_found;
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
      return MenuEntry::ignore_spelling;
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
      return MenuEntry::learn_spelling;
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR:
      return MenuEntry::ignore_grammar;
    case WEBKIT_CONTEXT_MENU_ACTION_FONT_MENU:
      return MenuEntry::font_menu;
    case WEBKIT_CONTEXT_MENU_ACTION_BOLD:
      return MenuEntry::bold;
    case WEBKIT_CONTEXT_MENU_ACTION_ITALIC:
      return MenuEntry::italic;
    case WEBKIT_CONTEXT_MENU_ACTION_UNDERLINE:
      return MenuEntry::underline;
    case WEBKIT_CONTEXT_MENU_ACTION_OUTLINE:
      return MenuEntry::outline;
    case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT:
      return MenuEntry::inspect_element;
    case WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION:
    case WEBKIT_CONTEXT_MENU_ACTION_CUSTOM:
    default:
      return MenuEntry::unknown;
  }
}

void limit_context_menu(WebKitWebView* view, MenuRules rules) {
  g_signal_connect_data(
      view, "context-menu", G_CALLBACK(on_context_menu), new MenuRules(rules),
      [](gpointer data, GClosure*) { delete static_cast<MenuRules*>(data); }, GConnectFlags{});
}

}  // namespace nuvik::platform::gtk
