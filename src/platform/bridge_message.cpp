#include "platform/bridge_message.hpp"

#include <sys/random.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <utility>

namespace nuvik::platform {

Result<BridgeMessage> parse_bridge_message(std::string_view json_text) {
  return read_bridge_message(nlohmann::json::parse(json_text, nullptr, false));
}

Result<BridgeMessage> read_bridge_message(nlohmann::json message) {
  if (!message.is_object()) {
    return make_error("a host call names its operation");
  }
  const auto op = message.find("op");
  if (op == message.end() || !op->is_string()) {
    return make_error("a host call names its operation");
  }
  BridgeMessage parsed{op->get<std::string>(), nlohmann::json::object(), {}};
  if (const auto args = message.find("args"); args != message.end()) {
    parsed.args = std::move(*args);
  }
  if (const auto token = message.find("token"); token != message.end() && token->is_string()) {
    parsed.token = token->get<std::string>();
  }
  return parsed;
}

std::string new_bridge_token() {
  std::array<std::uint8_t, 16> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got <= 0) {
      break;
    }
    filled += static_cast<std::size_t>(got);
  }
  if (filled < bytes.size()) {
    std::random_device device;  // also the system's generator, when getrandom is unavailable
    for (auto& byte : bytes) {
      byte = static_cast<std::uint8_t>(device());
    }
  }
  constexpr std::string_view kHex = "0123456789abcdef";
  std::string token;
  for (const std::uint8_t byte : bytes) {
    token.push_back(kHex[byte >> 4U]);
    token.push_back(kHex[byte & 0x0FU]);
  }
  return token;
}

}  // namespace nuvik::platform
