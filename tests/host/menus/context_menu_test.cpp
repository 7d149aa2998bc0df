#include "platform/context_menu.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/gtk/context_menu.hpp"

namespace nuvik::platform {
namespace {

using E = MenuEntry;

std::string kept_text(const std::vector<MenuEntry>& entries, const MenuRules& rules) {
  std::vector<MenuEntry> kept;
  for (std::size_t position : kept_menu_entries(entries, rules)) {
    kept.push_back(entries.at(position));
  }
  return describe_menu(kept);
}

// The menus as the web view proposes them, for what is under the pointer.
TEST(ContextMenu, KeepsEditingAndCopyingAndNothingOfABrowser) {
  struct Case {
    const char* name;
    std::vector<MenuEntry> proposed;
    std::string kept;
    std::string kept_with_inspector;
  };
  const std::vector<Case> cases = {
      {"page", {E::back, E::forward, E::stop, E::reload}, "none", "none"},
      {"page in a development build",
       {E::back, E::forward, E::stop, E::reload, E::separator, E::inspect_element},
       "none",
       "inspect-element"},
      {"selected text",
       {E::copy, E::separator, E::inspect_element},
       "copy",
       "copy separator inspect-element"},
      {"link",
       {E::open_link, E::open_link_in_new_window, E::download_link, E::copy_link},
       "copy-link",
       "copy-link"},
      {"image",
       {E::open_image_in_new_window, E::download_image, E::copy_image, E::copy_image_address},
       "copy-image",
       "copy-image"},
      {"linked image with selected text",
       {E::open_link, E::open_link_in_new_window, E::download_link, E::copy_link, E::separator,
        E::open_image_in_new_window, E::download_image, E::copy_image, E::copy_image_address,
        E::separator, E::copy},
       "copy-link separator copy-image separator copy",
       "copy-link separator copy-image separator copy"},
      {"text field",
       {E::cut, E::copy, E::paste, E::paste_as_plain_text, E::delete_text, E::separator,
        E::select_all, E::separator, E::insert_emoji, E::separator, E::input_methods, E::unicode,
        E::separator, E::inspect_element},
       "cut copy paste paste-as-plain-text delete separator select-all separator insert-emoji "
       "separator input-methods unicode",
       "cut copy paste paste-as-plain-text delete separator select-all separator insert-emoji "
       "separator input-methods unicode separator inspect-element"},
      {"misspelt word",
       {E::spelling_guess, E::spelling_guess, E::separator, E::ignore_spelling, E::learn_spelling,
        E::ignore_grammar, E::separator, E::cut, E::copy, E::paste},
       "spelling-guess spelling-guess separator ignore-spelling learn-spelling ignore-grammar "
       "separator cut copy paste",
       "spelling-guess spelling-guess separator ignore-spelling learn-spelling ignore-grammar "
       "separator cut copy paste"},
      {"misspelt word without a guess",
       {E::no_guesses_found, E::separator, E::ignore_spelling, E::learn_spelling},
       "no-guesses-found separator ignore-spelling learn-spelling",
       "no-guesses-found separator ignore-spelling learn-spelling"},
      {"rich text field",
       {E::cut, E::copy, E::paste, E::separator, E::font_menu, E::bold, E::italic, E::underline,
        E::outline},
       "cut copy paste separator font bold italic underline outline",
       "cut copy paste separator font bold italic underline outline"},
      {"video",
       {E::media_play, E::media_mute, E::media_controls, E::media_loop, E::video_fullscreen,
        E::separator, E::copy_video_address, E::open_video_in_new_window, E::download_video},
       "none",
       "none"},
      {"audio",
       {E::media_pause, E::separator, E::copy_audio_address, E::open_audio_in_new_window,
        E::download_audio},
       "none",
       "none"},
      {"frame", {E::open_frame_in_new_window, E::separator, E::copy}, "copy", "copy"},
      {"entries the host does not know", {E::unknown, E::copy, E::unknown}, "copy", "copy"},
      {"separators only", {E::separator, E::separator}, "none", "none"},
      {"separators around dropped groups",
       {E::separator, E::reload, E::separator, E::copy, E::separator, E::separator, E::back,
        E::separator, E::paste, E::separator},
       "copy separator paste",
       "copy separator paste"},
      {"nothing", {}, "none", "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(kept_text(c.proposed, MenuRules{.inspector = false}), c.kept);
    EXPECT_EQ(kept_text(c.proposed, MenuRules{.inspector = true}), c.kept_with_inspector);
  }
}

TEST(ContextMenu, KeepsPositionsInOrderWithOneSeparatorBetweenGroups) {
  const std::vector<MenuEntry> proposed = {E::copy,      E::separator, E::reload,
                                           E::separator, E::paste,     E::separator};
  EXPECT_EQ(kept_menu_entries(proposed, MenuRules{}), (std::vector<std::size_t>{0, 3, 4}));
}

// Each of the web view's own entries is known to the host, so that none is dropped by mistake as
// unknown; only its "no action" and the entries of others are not.
TEST(ContextMenu, EveryStockActionOfTheWebViewHasItsEntry) {
  for (int action = WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION + 1;
       action <= WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT; ++action) {
    SCOPED_TRACE(action);
    const MenuEntry entry = gtk::menu_entry_of(static_cast<WebKitContextMenuAction>(action));
    EXPECT_NE(entry, MenuEntry::unknown);
    EXPECT_NE(entry, MenuEntry::separator);
  }
  EXPECT_EQ(gtk::menu_entry_of(WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION), MenuEntry::unknown);
  EXPECT_EQ(gtk::menu_entry_of(WEBKIT_CONTEXT_MENU_ACTION_CUSTOM), MenuEntry::unknown);
  EXPECT_EQ(gtk::menu_entry_of(WEBKIT_CONTEXT_MENU_ACTION_RELOAD), MenuEntry::reload);
  EXPECT_EQ(gtk::menu_entry_of(WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD),
            MenuEntry::copy_link);
  EXPECT_EQ(gtk::menu_entry_of(WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT),
            MenuEntry::inspect_element);
}

}  // namespace
}  // namespace nuvik::platform
