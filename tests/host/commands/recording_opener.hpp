// A URL opener that records what it was asked to open, and can be told to fail.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/url_opener.hpp"

namespace nuvik::commands::testing_support {

class RecordingOpener final : public platform::UrlOpener {
 public:
  Result<void> open(const std::string& url) override {
    opened.push_back(url);
    if (failure) {
      return make_error(*failure);
    }
    return {};
  }

  std::vector<std::string> opened;
  std::optional<std::string> failure;
};

}  // namespace nuvik::commands::testing_support
