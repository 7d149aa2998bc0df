// File operations for pages, confined to the application's data folder.
#pragma once

#include <string_view>
#include <vector>

#include "platform/facility.hpp"

namespace nuvik::platform::files {

class FileFacility final : public Facility {
 public:
  [[nodiscard]] std::string_view name() const override { return "fs"; }
  [[nodiscard]] std::vector<std::string_view> operations() const override;
  void call(PageCall call) override;
};

}  // namespace nuvik::platform::files
