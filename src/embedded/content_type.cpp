// Content types from byte signatures and from file-name extensions.
#include "embedded/content_type.hpp"

#include <array>
#include <cstddef>

namespace nuvik::embedded {
namespace {

using Bytes = std::span<const std::uint8_t>;

// True when `bytes` holds `literal` at `offset`; '?' in the literal matches any byte.
bool has_at(Bytes bytes, std::size_t offset, std::string_view literal, bool wildcard = false) {
  if (bytes.size() < offset || bytes.size() - offset < literal.size()) {
    return false;
  }
  for (std::size_t i = 0; i < literal.size(); ++i) {
    if (wildcard && literal[i] == '?') {
      continue;
    }
    if (bytes[offset + i] != static_cast<std::uint8_t>(literal[i])) {
      return false;
    }
  }
  return true;
}

bool starts_with(Bytes bytes, std::string_view literal) {
  return has_at(bytes, 0, literal);
}

std::optional<std::string_view> sniff_iso_media(Bytes bytes) {
  // ISO base media files: a box size, then "ftyp" and the major brand.
  if (!has_at(bytes, 4, "ftyp")) {
    return std::nullopt;
  }
  constexpr std::array<std::string_view, 2> kAvif = {"avif", "avis"};
  constexpr std::array<std::string_view, 6> kHeif = {"heic", "heix", "heim",
                                                     "heis", "mif1", "msf1"};
  for (std::string_view brand : kAvif) {
    if (has_at(bytes, 8, brand)) {
      return "image/avif";
    }
  }
  for (std::string_view brand : kHeif) {
    if (has_at(bytes, 8, brand)) {
      return "image/heif";
    }
  }
  return "video/mp4";
}

std::optional<std::string_view> sniff_riff(Bytes bytes) {
  if (!starts_with(bytes, "RIFF")) {
    return std::nullopt;
  }
  if (has_at(bytes, 8, "WAVE")) {
    return "audio/x-wav";
  }
  if (has_at(bytes, 8, "WEBP")) {
    return "image/webp";
  }
  if (has_at(bytes, 8, "AVI ")) {
    return "video/x-msvideo";
  }
  return std::nullopt;
}

struct Signature {
  std::string_view prefix;  // bytes at the start of the file
  std::string_view type;
};

// Keep longer prefixes before shorter ones that they begin with.
constexpr std::array<Signature, 29> kPrefixes = {{
    {"\x89PNG\r\n\x1A\n", "image/png"},
    {"\xFF\xD8\xFF", "image/jpeg"},
    {"GIF87a", "image/gif"},
    {"GIF89a", "image/gif"},
    {std::string_view("\0\0\1\0", 4), "image/vnd.microsoft.icon"},
    {"OggS", "audio/ogg"},
    {"fLaC", "audio/x-flac"},
    {"ID3", "audio/mpeg"},
    {"MThd", "audio/midi"},
    {"\x1A\x45\xDF\xA3", "video/webm"},
    {"wOFF", "font/woff"},
    {"wOF2", "font/woff2"},
    {std::string_view("\0\1\0\0\0", 5), "font/ttf"},
    {"OTTO", "font/otf"},
    {"PK\x03\x04", "application/zip"},
    {"PK\x05\x06", "application/zip"},
    {"PK\x07\x08", "application/zip"},
    {"\x1F\x8B\x08", "application/gzip"},
    {"7z\xBC\xAF\x27\x1C", "application/x-7z-compressed"},
    {"Rar!\x1A\x07", "application/vnd.rar"},
    {"BZh", "application/x-bzip2"},
    {std::string_view("\xFD"
                      "7zXZ\0",
                      6),
     "application/x-xz"},
    {"\x28\xB5\x2F\xFD", "application/zstd"},
    {"%PDF-", "application/pdf"},
    {"{\\rtf", "application/rtf"},
    {"%!PS-Adobe-", "application/postscript"},
    {"\x7F"
     "ELF",
     "application/x-executable"},
    {"MZ", "application/vnd.microsoft.portable-executable"},
    {std::string_view("\0asm", 4), "application/wasm"},
}};

bool is_ascii_whitespace(std::uint8_t b) {
  return b == 0x09 || b == 0x0A || b == 0x0C || b == 0x0D || b == 0x20;
}

std::uint8_t ascii_upper(std::uint8_t b) {
  return b >= 'a' && b <= 'z' ? static_cast<std::uint8_t>(b - 'a' + 'A') : b;
}

// The tag openings of an HTML document, in upper case; each must be followed by a space or ">".
constexpr std::array<std::string_view, 17> kHtmlOpenings = {"<!DOCTYPE HTML",
                                                            "<HTML",
                                                            "<HEAD",
                                                            "<SCRIPT",
                                                            "<IFRAME",
                                                            "<H1",
                                                            "<DIV",
                                                            "<FONT",
                                                            "<TABLE",
                                                            "<A",
                                                            "<STYLE",
                                                            "<TITLE",
                                                            "<B",
                                                            "<BODY",
                                                            "<BR",
                                                            "<P",
                                                            "<!--"};

bool looks_like_html(Bytes bytes) {
  std::size_t at = has_at(bytes, 0, "\xEF\xBB\xBF") ? 3 : 0;
  while (at < bytes.size() && is_ascii_whitespace(bytes[at])) {
    ++at;
  }
  for (std::string_view opening : kHtmlOpenings) {
    const std::size_t end = at + opening.size();
    if (end >= bytes.size()) {
      continue;  // the terminating byte is needed too
    }
    bool same = true;
    for (std::size_t i = 0; i < opening.size() && same; ++i) {
      same = ascii_upper(bytes[at + i]) == static_cast<std::uint8_t>(opening[i]);
    }
    if (same && (bytes[end] == ' ' || bytes[end] == '>')) {
      return true;
    }
  }
  return false;
}

struct Extension {
  std::string_view extension;
  std::string_view type;
};

constexpr std::array<Extension, 16> kExtensions = {{
    {"bin", "application/octet-stream"},
    {"css", "text/css"},
    {"less", "text/css"},
    {"sass", "text/css"},
    {"styl", "text/css"},
    {"csv", "text/csv"},
    {"html", "text/html"},
    {"ico", "image/vnd.microsoft.icon"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"json", "application/json"},
    {"jsonld", "application/ld+json"},
    {"mp4", "video/mp4"},
    {"rtf", "application/rtf"},
    {"svg", "image/svg+xml"},
    {"txt", "text/plain"},
}};

}  // namespace

std::optional<std::string_view> sniff_content_type(std::span<const std::uint8_t> bytes) {
  if (auto riff = sniff_riff(bytes)) {
    return riff;
  }
  if (auto media = sniff_iso_media(bytes)) {
    return media;
  }
  for (const Signature& signature : kPrefixes) {
    if (starts_with(bytes, signature.prefix)) {
      return signature.type;
    }
  }
  if (has_at(bytes, 257, "ustar")) {
    return "application/x-tar";
  }
  if (starts_with(bytes, "BM") && has_at(bytes, 6, std::string_view("\0\0\0\0", 4))) {
    return "image/bmp";  // "BM", the file size, then four reserved zero bytes
  }
  if (looks_like_html(bytes)) {
    return "text/html";
  }
  return std::nullopt;
}

std::string_view content_type_for_extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  const std::string_view extension = dot == std::string_view::npos ? name : name.substr(dot + 1);
  for (const Extension& known : kExtensions) {
    if (known.extension == extension) {
      return known.type;
    }
  }
  return "text/html";
}

std::string_view content_type(std::string_view requested_name,
                              std::span<const std::uint8_t> bytes) {
  if (requested_name.ends_with(".svg")) {
    return content_type_for_extension(requested_name);
  }
  if (auto sniffed = sniff_content_type(bytes); sniffed && *sniffed != "text/plain") {
    return *sniffed;
  }
  return content_type_for_extension(requested_name);
}

}  // namespace nuvik::embedded
