// Which entries of a page's context menu a window offers. The web view proposes the entries of a
// browser; a window of this program keeps those of a desktop program: editing a text field,
// copying what is selected or under the pointer, and, in development builds, the inspector.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nuvik::platform {

// The entries a web view may propose, whatever the toolkit.
enum class MenuEntry {
  separator,
  unknown,  // an entry the host does not know, such as one a newer web view adds

  // Going somewhere: another page, a new window, a file on disk.
  back,
  forward,
  stop,
  reload,
  open_link,
  open_link_in_new_window,
  download_link,
  open_image_in_new_window,
  download_image,
  open_frame_in_new_window,
  open_video_in_new_window,
  open_audio_in_new_window,
  download_video,
  download_audio,

  // Copying what is under the pointer.
  copy_link,
  copy_image,
  copy_image_address,
  copy_video_address,
  copy_audio_address,

  // The web view's own media controls.
  media_play,
  media_pause,
  media_mute,
  media_controls,
  media_loop,
  video_fullscreen,

  // Selected text and text fields.
  copy,
  cut,
  paste,
  paste_as_plain_text,
  delete_text,
  select_all,
  input_methods,
  unicode,
  insert_emoji,
  spelling_guess,
  no_guesses_found,
  ignore_spelling,
  learn_spelling,
  ignore_grammar,
  font_menu,
  bold,
  italic,
  underline,
  outline,

  inspect_element,
};

struct MenuRules {
  bool inspector = false;  // "Inspect Element" stays
};

// The rules of this build: the inspector only in builds configured to offer it.
MenuRules build_menu_rules();

// The positions of `entries` that stay, in order. Editing and copying stay (an entry's submenu
// stays with it); navigation, new windows, downloads, media controls, image and media addresses
// and unknown entries go. A separator stays only between two entries that stay, once.
std::vector<std::size_t> kept_menu_entries(std::span<const MenuEntry> entries,
                                           const MenuRules& rules);

// A short name for a log line or a test message ("copy-link").
std::string_view menu_entry_name(MenuEntry entry);

// The names of the entries, separated by blanks; "none" for no entry.
std::string describe_menu(std::span<const MenuEntry> entries);

}  // namespace nuvik::platform
