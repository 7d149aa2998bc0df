// The page-to-host bridge of one view: a script-message handler with replies, and the bridge
// script that pages call it through.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/page_call.hpp"

namespace nuvik::platform::gtk {

// One call as it arrives from a page: which view, the operation, its arguments and the answer.
using BridgeCall =
    std::function<void(WebKitWebView* view, std::string op, nlohmann::json args, Reply reply)>;

// Installs the bridge for a view whose window has `label`. `on_call` must outlive the view.
void install_bridge(WebKitUserContentManager* content, WebKitWebView* view,
                    const std::string& label, const BridgeCall* on_call);

}  // namespace nuvik::platform::gtk
