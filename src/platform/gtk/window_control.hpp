// The GTK windows as the call routing sees them: found by label, acted on with GTK.
#pragma once

#include "platform/call_router.hpp"
#include "platform/gtk/window_set.hpp"

namespace nuvik::platform::gtk {

class GtkWindowControl final : public WindowControl {
 public:
  explicit GtkWindowControl(WindowSet& windows) : windows_(windows) {}

  [[nodiscard]] std::vector<std::string> labels() const override;
  [[nodiscard]] bool has(std::string_view label) const override;
  Result<void> open(const WindowDefinition& definition) override;
  std::optional<Result<nlohmann::json>> query(std::string_view op, std::string_view label,
                                              const WindowArguments& args) override;
  void show(std::string_view label) override;
  void focus(std::string_view label) override;
  void request_close(std::string_view label) override;
  void destroy(std::string_view label) override;
  void request_attention(std::string_view label, bool critical) override;

 private:
  WindowSet& windows_;
};

}  // namespace nuvik::platform::gtk
