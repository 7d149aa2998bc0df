// One call from a page to the host, with the means to answer it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/grants.hpp"

namespace nuvik::platform {

// Answers a page's pending call exactly once. An answer that is dropped unanswered rejects the
// call, so a page never waits forever.
class Reply {
 public:
  using Sink = std::function<void(bool resolved, std::string text)>;  // JSON text, or error text

  Reply() = default;
  explicit Reply(Sink sink) : sink_(std::make_unique<Sink>(std::move(sink))) {}
  Reply(Reply&&) noexcept = default;
  Reply& operator=(Reply&& other) noexcept {
    if (this != &other) {
      drop();
      sink_ = std::move(other.sink_);
    }
    return *this;
  }
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;
  ~Reply() { drop(); }

  void resolve(const nlohmann::json& value) {
    finish(true, value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  }
  void reject(std::string_view text) { finish(false, std::string(text)); }
  [[nodiscard]] bool answered() const { return !sink_; }

 private:
  void finish(bool resolved, std::string text) {
    if (auto sink = std::move(sink_)) {
      (*sink)(resolved, std::move(text));
    }
  }
  void drop() { finish(false, "the host dropped the call"); }

  std::unique_ptr<Sink> sink_;
};

struct PageCall {
  std::string name;
  nlohmann::json args;
  std::string window_label;
  std::string webview_label;
  std::string origin;
  // For a scoped file operation: the scope records of the grants that allowed it.
  std::vector<const ScopeRecord*> scopes;
  Reply reply;
};

// The application's own commands; answers the call and returns true when it knows the name.
using CommandHandler = std::function<bool(PageCall& call)>;

}  // namespace nuvik::platform
