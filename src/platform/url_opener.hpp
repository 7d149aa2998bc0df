// Opening a web link in the user's default browser.
#pragma once

#include <string>

#include "base/result.hpp"

namespace nuvik::platform {

class UrlOpener {
 public:
  UrlOpener() = default;
  UrlOpener(const UrlOpener&) = delete;
  UrlOpener& operator=(const UrlOpener&) = delete;
  UrlOpener(UrlOpener&&) = delete;
  UrlOpener& operator=(UrlOpener&&) = delete;
  virtual ~UrlOpener() = default;

  // Hands `url` to the default handler as one argument, never through a shell. Returns as soon
  // as the request is accepted or refused, without waiting for the browser; a refusal carries
  // the system's own text.
  virtual Result<void> open(const std::string& url) = 0;
};

// The operating system's opener (the platform backend provides it).
UrlOpener& system_url_opener();

}  // namespace nuvik::platform
