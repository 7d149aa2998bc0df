// The names of the host's operations as pages call them, in one place: the grant table, the
// argument readers, the call routing and the facilities all take them from here. Every name is
// "<facility>.<operation>"; any other name is an application command.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace nuvik::platform::ops {

// Events between the pages of all windows.
inline constexpr std::string_view kEventEmit = "event.emit";
inline constexpr std::string_view kEventEmitTo = "event.emit_to";
inline constexpr std::string_view kEventListen = "event.listen";
inline constexpr std::string_view kEventUnlisten = "event.unlisten";

// Acting on windows.
inline constexpr std::string_view kWindowList = "window.list";
inline constexpr std::string_view kWindowCreate = "window.create";
inline constexpr std::string_view kWindowShow = "window.show";
inline constexpr std::string_view kWindowSetFocus = "window.set_focus";
inline constexpr std::string_view kWindowClose = "window.close";
inline constexpr std::string_view kWindowDestroy = "window.destroy";
inline constexpr std::string_view kWindowRequestUserAttention = "window.request_user_attention";
inline constexpr std::string_view kWindowToggleMaximize = "window.toggle_maximize";

// Questions about a window, answered by the backend without changing anything.
inline constexpr std::string_view kWindowTitle = "window.title";
inline constexpr std::string_view kWindowTheme = "window.theme";
inline constexpr std::string_view kWindowScaleFactor = "window.scale_factor";
inline constexpr std::string_view kWindowInnerPosition = "window.inner_position";
inline constexpr std::string_view kWindowOuterPosition = "window.outer_position";
inline constexpr std::string_view kWindowInnerSize = "window.inner_size";
inline constexpr std::string_view kWindowOuterSize = "window.outer_size";
inline constexpr std::string_view kWindowIsFullscreen = "window.is_fullscreen";
inline constexpr std::string_view kWindowIsMinimized = "window.is_minimized";
inline constexpr std::string_view kWindowIsMaximized = "window.is_maximized";
inline constexpr std::string_view kWindowIsFocused = "window.is_focused";
inline constexpr std::string_view kWindowIsDecorated = "window.is_decorated";
inline constexpr std::string_view kWindowIsResizable = "window.is_resizable";
inline constexpr std::string_view kWindowIsMaximizable = "window.is_maximizable";
inline constexpr std::string_view kWindowIsMinimizable = "window.is_minimizable";
inline constexpr std::string_view kWindowIsClosable = "window.is_closable";
inline constexpr std::string_view kWindowIsVisible = "window.is_visible";
inline constexpr std::string_view kWindowIsEnabled = "window.is_enabled";
inline constexpr std::string_view kWindowIsAlwaysOnTop = "window.is_always_on_top";
inline constexpr std::string_view kWindowCurrentMonitor = "window.current_monitor";
inline constexpr std::string_view kWindowPrimaryMonitor = "window.primary_monitor";
inline constexpr std::string_view kWindowAvailableMonitors = "window.available_monitors";
inline constexpr std::string_view kWindowMonitorFromPoint = "window.monitor_from_point";
inline constexpr std::string_view kWindowCursorPosition = "window.cursor_position";

// The web views, one per window.
inline constexpr std::string_view kWebviewList = "webview.list";

// The data folder, paths and files.
inline constexpr std::string_view kPathAppDataDir = "path.app_data_dir";
inline constexpr std::string_view kPathJoin = "path.join";
inline constexpr std::string_view kFsExists = "fs.exists";
inline constexpr std::string_view kFsMkdir = "fs.mkdir";
inline constexpr std::string_view kFsReadTextFile = "fs.read_text_file";
inline constexpr std::string_view kFsReadFile = "fs.read_file";
inline constexpr std::string_view kFsWriteTextFile = "fs.write_text_file";
inline constexpr std::string_view kFsWriteFile = "fs.write_file";
inline constexpr std::string_view kFsOpen = "fs.open";  // starts a streamed write
inline constexpr std::string_view kFsWrite = "fs.write";

// The application's embedded sounds.
inline constexpr std::string_view kSoundPlay = "sound.play";

inline constexpr std::array kEventOperations{kEventEmit, kEventEmitTo, kEventListen,
                                             kEventUnlisten};
inline constexpr std::array kWindowActions{kWindowList,
                                           kWindowCreate,
                                           kWindowShow,
                                           kWindowSetFocus,
                                           kWindowClose,
                                           kWindowDestroy,
                                           kWindowRequestUserAttention,
                                           kWindowToggleMaximize};
inline constexpr std::array kWindowQueries{kWindowTitle,
                                           kWindowTheme,
                                           kWindowScaleFactor,
                                           kWindowInnerPosition,
                                           kWindowOuterPosition,
                                           kWindowInnerSize,
                                           kWindowOuterSize,
                                           kWindowIsFullscreen,
                                           kWindowIsMinimized,
                                           kWindowIsMaximized,
                                           kWindowIsFocused,
                                           kWindowIsDecorated,
                                           kWindowIsResizable,
                                           kWindowIsMaximizable,
                                           kWindowIsMinimizable,
                                           kWindowIsClosable,
                                           kWindowIsVisible,
                                           kWindowIsEnabled,
                                           kWindowIsAlwaysOnTop,
                                           kWindowCurrentMonitor,
                                           kWindowPrimaryMonitor,
                                           kWindowAvailableMonitors,
                                           kWindowMonitorFromPoint,
                                           kWindowCursorPosition};
inline constexpr std::array kWebviewOperations{kWebviewList};
// The file facility's operations; those on a path need a file scope from their grant.
inline constexpr std::array kFileOperations{
    kFsExists,    kFsMkdir, kFsReadTextFile, kFsReadFile,     kFsWriteTextFile,
    kFsWriteFile, kFsOpen,  kFsWrite,        kPathAppDataDir, kPathJoin};
inline constexpr std::array kSoundOperations{kSoundPlay};

// The prefixes of the built-in facilities, also of those this application does not provide:
// a call to one of those is refused as not granted, never handed to the application's commands.
inline constexpr std::string_view kEventPrefix = "event.";
inline constexpr std::string_view kWindowPrefix = "window.";
inline constexpr std::string_view kWebviewPrefix = "webview.";
inline constexpr std::string_view kPathPrefix = "path.";
inline constexpr std::string_view kFsPrefix = "fs.";
inline constexpr std::string_view kSoundPrefix = "sound.";
inline constexpr std::array kFacilityPrefixes{kEventPrefix,
                                              kWindowPrefix,
                                              kWebviewPrefix,
                                              kPathPrefix,
                                              kFsPrefix,
                                              std::string_view("menu."),
                                              std::string_view("tray."),
                                              std::string_view("image."),
                                              std::string_view("app."),
                                              std::string_view("resources."),
                                              kSoundPrefix};

template <std::size_t... N>
constexpr auto joined(const std::array<std::string_view, N>&... groups) {
  std::array<std::string_view, (N + ...)> all{};
  auto* next = all.begin();
  ((next = std::copy(groups.begin(), groups.end(), next)), ...);
  return all;
}

// Every operation the host knows.
inline constexpr auto kAllOperations =
    joined(kEventOperations, kWindowActions, kWindowQueries, kWebviewOperations, kFileOperations,
           kSoundOperations);

}  // namespace nuvik::platform::ops

namespace nuvik::platform {

// Whether `name` belongs to a built-in facility (known here or not); other names are
// application commands.
bool is_builtin_operation(std::string_view name);

}  // namespace nuvik::platform
