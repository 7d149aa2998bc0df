// A group of host operations that pages may call, contributed to the host at start-up.
#pragma once

#include <string_view>
#include <vector>

#include "platform/page_call.hpp"

namespace nuvik::platform {

class Facility {
 public:
  Facility() = default;
  Facility(const Facility&) = delete;
  Facility& operator=(const Facility&) = delete;
  Facility(Facility&&) = delete;
  Facility& operator=(Facility&&) = delete;
  virtual ~Facility() = default;

  [[nodiscard]] virtual std::string_view name() const = 0;
  [[nodiscard]] virtual std::vector<std::string_view> operations() const = 0;
  // Called on the main thread for a call already granted; answers through `call.reply`.
  virtual void call(PageCall call) = 0;
};

}  // namespace nuvik::platform
