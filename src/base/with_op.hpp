// Error texts about one operation of a page's call: "<op>: <what went wrong>".
#pragma once

#include <string>
#include <string_view>

namespace nuvik::base {

inline std::string with_op(std::string_view op, std::string_view text) {
  std::string out(op);
  out += ": ";
  out += text;
  return out;
}

}  // namespace nuvik::base
