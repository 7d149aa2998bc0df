// Pictures pasted from the system clipboard. The web view hands a page's paste nothing of a
// picture on the clipboard, so the host reads it and gives it to the page of the window the user
// pasted in, when that page takes pictures.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace nuvik::platform {

// A larger picture is not handed to the page.
inline constexpr std::size_t kMaxPastedPictureBytes = std::size_t{64} * 1024 * 1024;

// The clipboard target to read a picture from: the first of the types pages show as they are
// (PNG, JPEG, GIF, WebP, BMP, in that order) that the clipboard offers; none otherwise.
std::optional<std::string> picture_target(std::span<const std::string> targets);

// Whether the clipboard offers a picture of any type ("image/..."), one that the toolkit may have
// to convert.
bool offers_picture(std::span<const std::string> targets);

}  // namespace nuvik::platform
