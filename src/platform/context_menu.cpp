#include "platform/context_menu.hpp"

namespace nuvik::platform {
namespace {

bool stays(MenuEntry entry, const MenuRules& rules) {
  switch (entry) {
    case MenuEntry::copy_link:
    case MenuEntry::copy_image:
    case MenuEntry::copy:
    case MenuEntry::cut:
    case MenuEntry::paste:
    case MenuEntry::paste_as_plain_text:
    case MenuEntry::delete_text:
    case MenuEntry::select_all:
    case MenuEntry::input_methods:
    case MenuEntry::unicode:
    case MenuEntry::insert_emoji:
    case MenuEntry::spelling_guess:
    case MenuEntry::no_guesses_found:
    case MenuEntry::ignore_spelling:
    case MenuEntry::learn_spelling:
    case MenuEntry::ignore_grammar:
    case MenuEntry::font_menu:
    case MenuEntry::bold:
    case MenuEntry::italic:
    case MenuEntry::underline:
    case MenuEntry::outline:
      return true;
    case MenuEntry::inspect_element:
      return rules.inspector;
    // The pages' addresses are the program's own or refer to bytes in memory: of no use outside.
    case MenuEntry::copy_image_address:
    case MenuEntry::copy_video_address:
    case MenuEntry::copy_audio_address:
    case MenuEntry::separator:
    case MenuEntry::unknown:
    case MenuEntry::back:
    case MenuEntry::forward:
    case MenuEntry::stop:
    case MenuEntry::reload:
    case MenuEntry::open_link:
    case MenuEntry::open_link_in_new_window:
    case MenuEntry::download_link:
    case MenuEntry::open_image_in_new_window:
    case MenuEntry::download_image:
    case MenuEntry::open_frame_in_new_window:
    case MenuEntry::open_video_in_new_window:
    case MenuEntry::open_audio_in_new_window:
    case MenuEntry::download_video:
    case MenuEntry::download_audio:
    case MenuEntry::media_play:
    case MenuEntry::media_pause:
    case MenuEntry::media_mute:
    case MenuEntry::media_controls:
    case MenuEntry::media_loop:
    case MenuEntry::video_fullscreen:
      return false;
  }
  return false;
}

}  // namespace

MenuRules build_menu_rules() {
#ifdef NUVIK_INSPECTOR
  return MenuRules{.inspector = true};
#else
  return MenuRules{.inspector = false};
#endif
}

std::vector<std::size_t> kept_menu_entries(std::span<const MenuEntry> entries,
                                           const MenuRules& rules) {
  std::vector<std::size_t> kept;
  // The last separator after the entries kept so far: it stays if an entry that stays follows.
  bool separator_waits = false;
  std::size_t separator = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i] == MenuEntry::separator) {
      if (!kept.empty()) {
        separator_waits = true;
        separator = i;
      }
      continue;
    }
    if (!stays(entries[i], rules)) {
      continue;
    }
    if (separator_waits) {
      kept.push_back(separator);
      separator_waits = false;
    }
    kept.push_back(i);
  }
  return kept;
}

std::string_view menu_entry_name(MenuEntry entry) {
  switch (entry) {
    case MenuEntry::separator:
      return "separator";
    case MenuEntry::unknown:
      return "unknown";
    case MenuEntry::back:
      return "back";
    case MenuEntry::forward:
      return "forward";
    case MenuEntry::stop:
      return "stop";
    case MenuEntry::reload:
      return "reload";
    case MenuEntry::open_link:
      return "open-link";
    case MenuEntry::open_link_in_new_window:
      return "open-link-in-new-window";
    case MenuEntry::download_link:
      return "download-link";
    case MenuEntry::open_image_in_new_window:
      return "open-image-in-new-window";
    case MenuEntry::download_image:
      return "download-image";
    case MenuEntry::open_frame_in_new_window:
      return "open-frame-in-new-window";
    case MenuEntry::open_video_in_new_window:
      return "open-video-in-new-window";
    case MenuEntry::open_audio_in_new_window:
      return "open-audio-in-new-window";
    case MenuEntry::download_video:
      return "download-video";
    case MenuEntry::download_audio:
      return "download-audio";
    case MenuEntry::copy_link:
      return "copy-link";
    case MenuEntry::copy_image:
      return "copy-image";
    case MenuEntry::copy_image_address:
      return "copy-image-address";
    case MenuEntry::copy_video_address:
      return "copy-video-address";
    case MenuEntry::copy_audio_address:
      return "copy-audio-address";
    case MenuEntry::media_play:
      return "media-play";
    case MenuEntry::media_pause:
      return "media-pause";
    case MenuEntry::media_mute:
      return "media-mute";
    case MenuEntry::media_controls:
      return "media-controls";
    case MenuEntry::media_loop:
      return "media-loop";
    case MenuEntry::video_fullscreen:
      return "video-fullscreen";
    case MenuEntry::copy:
      return "copy";
    case MenuEntry::cut:
      return "cut";
    case MenuEntry::paste:
      return "paste";
    case MenuEntry::paste_as_plain_text:
      return "paste-as-plain-text";
    case MenuEntry::delete_text:
      return "delete";
    case MenuEntry::select_all:
      return "select-all";
    case MenuEntry::input_methods:
      return "input-methods";
    case MenuEntry::unicode:
      return "unicode";
    case MenuEntry::insert_emoji:
      return "insert-emoji";
    case MenuEntry::spelling_guess:
      return "spelling-guess";
    case MenuEntry::no_guesses_found:
      return "no-guesses-found";
    case MenuEntry::ignore_spelling:
      return "ignore-spelling";
    case MenuEntry::learn_spelling:
      return "learn-spelling";
    case MenuEntry::ignore_grammar:
      return "ignore-grammar";
    case MenuEntry::font_menu:
      return "font";
    case MenuEntry::bold:
      return "bold";
    case MenuEntry::italic:
      return "italic";
    case MenuEntry::underline:
      return "underline";
    case MenuEntry::outline:
      return "outline";
    case MenuEntry::inspect_element:
      return "inspect-element";
  }
  return "unknown";
}

std::string describe_menu(std::span<const MenuEntry> entries) {
  std::string text;
  for (MenuEntry entry : entries) {
    if (!text.empty()) {
      text += ' ';
    }
    text += menu_entry_name(entry);
  }
  return text.empty() ? "none" : text;
}

}  // namespace nuvik::platform
