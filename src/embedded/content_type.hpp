// The content type an embedded file is served with.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace nuvik::embedded {

// The type of the first signature the bytes match: common binary formats, or the start of an
// HTML document. Nothing when none matches.
std::optional<std::string_view> sniff_content_type(std::span<const std::uint8_t> bytes);

// The type for the text after the last "." of `name` (all of it without a "."), compared as
// written; "text/html" for anything not known.
std::string_view content_type_for_extension(std::string_view name);

// A name ending in ".svg" takes its type from the extension; otherwise a matching signature
// other than plain text wins; otherwise the extension decides.
std::string_view content_type(std::string_view requested_name, std::span<const std::uint8_t> bytes);

}  // namespace nuvik::embedded
