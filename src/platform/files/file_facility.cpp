#include "platform/files/file_facility.hpp"

namespace nuvik::platform::files {

std::vector<std::string_view> FileFacility::operations() const {
  return {};
}

void FileFacility::call(PageCall call) {
  call.reply.reject("unknown file operation");
}

}  // namespace nuvik::platform::files
