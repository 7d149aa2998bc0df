// A page's call as it arrives over the bridge, read from its JSON text without the toolkit.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.hpp"

namespace nuvik::platform {

struct BridgeMessage {
  std::string op;
  nlohmann::json args;  // as the page sent it; an empty object when it sent none
  std::string token;    // what the page's bridge script sent as its token; empty: none
};

// `{op, args}` from the message's JSON text; an error when the text is not JSON or names no
// operation. Never throws.
Result<BridgeMessage> parse_bridge_message(std::string_view json_text);

// The same from the message already read as JSON.
Result<BridgeMessage> read_bridge_message(nlohmann::json message);

// A fresh secret for one view's bridge script (128 random bits as hex). Only the script put
// into the view's top document knows it, so a call without it comes from another document,
// e.g. a frame, and is not answered.
std::string new_bridge_token();

}  // namespace nuvik::platform
