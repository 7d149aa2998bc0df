// Opens links with GIO's default handler for the URI's scheme.
#pragma once

#include <string>

#include "platform/url_opener.hpp"

namespace nuvik::platform::gtk {

class GioUrlOpener final : public UrlOpener {
 public:
  Result<void> open(const std::string& url) override;
};

}  // namespace nuvik::platform::gtk
