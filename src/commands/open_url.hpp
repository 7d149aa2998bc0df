// The open_url command: opens a web link in the user's default browser.
#pragma once

#include <functional>
#include <string_view>

#include "base/result.hpp"
#include "platform/page_call.hpp"
#include "platform/url_opener.hpp"

namespace nuvik::commands {

inline constexpr std::string_view kOpenUrlCommand = "open_url";
// The answer to a link asked for faster than the window's pace allows.
inline constexpr std::string_view kTooManyLinks = "open_url: too many links at once";

// `text` without the characters of Unicode's White_Space property at either end. The text is
// read as UTF-8; an ill-formed byte is not white space and ends the trimming on its side.
std::string_view trim_white_space(std::string_view text);

// Trims the link, accepts only http and https links, and hands the trimmed text to `opener`
// when `may_open` (if given) allows a link now. The error is the text to reject the call with.
Result<void> open_url(std::string_view url, platform::UrlOpener& opener,
                      const std::function<bool()>& may_open = {});

// Binds the call's "url" argument, runs `open_url` and answers the call.
void answer_open_url(platform::PageCall& call, platform::UrlOpener& opener,
                     const std::function<bool()>& may_open = {});

}  // namespace nuvik::commands
