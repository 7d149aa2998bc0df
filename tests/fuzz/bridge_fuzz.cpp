// A page's message as the bridge receives it: parsed to {op, args}, checked against the grants
// for each kind of window, and every operation's arguments read as the host reads them. Nothing
// throws; what is accepted is within bounds; file paths stay in the data folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/open_url.hpp"
#include "config/grant_table.hpp"
#include "fuzz_support.hpp"
#include "platform/bridge_message.hpp"
#include "platform/files/file_arguments.hpp"
#include "platform/files/file_io.hpp"
#include "platform/host_arguments.hpp"
#include "platform/operation_names.hpp"
#include "platform/page_call.hpp"
#include "platform/url_opener.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using nuvik::Result;
using nuvik::platform::GrantTable;
using nuvik::platform::PageCall;
using nuvik::platform::Reply;

constexpr int kLargest = 16384;

class RecordingOpener final : public nuvik::platform::UrlOpener {
 public:
  Result<void> open(const std::string& url) override {
    opened.push_back(url);
    return {};
  }
  std::vector<std::string> opened;
};

struct Answer {
  int count = 0;
  bool resolved = false;
  std::string text;
};

PageCall make_call(const std::string& op, const json& args, std::string_view label,
                   Answer& answer) {
  PageCall call;
  call.name = op;
  call.args = args;
  call.window_label = label;
  call.webview_label = label;
  call.origin = "nuvik://localhost";
  call.reply = Reply([&answer](bool resolved, std::string text) {
    ++answer.count;
    answer.resolved = resolved;
    answer.text = std::move(text);
  });
  return call;
}

const GrantTable& grants() {
  static const GrantTable kTable = [] {
    auto table = nuvik::config::build_grant_table();
    if (!table) {
      std::abort();
    }
    return std::move(table).value();
  }();
  return kTable;
}

// The same dump the host's replies and the event bus use.
void dumps(const json& value) {
  const std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
  FUZZ_CHECK(!text.empty());
}

void check_open_url(const std::string& op, const json& args, std::string_view label) {
  Answer answer;
  RecordingOpener opener;
  {
    PageCall call = make_call(op, args, label, answer);
    nuvik::commands::answer_open_url(call, opener);
    FUZZ_CHECK(call.reply.answered());
  }
  FUZZ_CHECK(answer.count == 1);
  FUZZ_CHECK(answer.resolved == !opener.opened.empty());
  FUZZ_CHECK(opener.opened.size() <= 1);
  for (const std::string& url : opener.opened) {
    FUZZ_CHECK(url.starts_with("http://") || url.starts_with("https://"));
    FUZZ_CHECK(url.find('\0') == std::string::npos);
    FUZZ_CHECK(nuvik::commands::trim_white_space(url) == url);
    FUZZ_CHECK(args.is_object() && args.contains("url") && args["url"].is_string());
    FUZZ_CHECK(nuvik::commands::trim_white_space(args["url"].get_ref<const std::string&>()) == url);
  }
}

void check_file_call(const std::string& op, const json& args, std::string_view label,
                     const std::vector<const nuvik::platform::GrantEntry*>& entries) {
  const auto& folder = nuvik::fuzz::data_folder();
  Answer answer;
  PageCall call = make_call(op, args, label, answer);
  for (const auto* entry : entries) {
    if (entry->scope && *entry->scope < grants().scopes.size()) {
      call.scopes.push_back(&grants().scopes[*entry->scope]);
    }
  }
  auto read = nuvik::platform::files::read_file_arguments(call, folder.data());
  if (!read) {
    FUZZ_CHECK(read.error().message.starts_with(op) || read.error().message.starts_with("fs:"));
    return;
  }
  const bool takes_path = op.starts_with("fs.") && op != "fs.write";
  if (takes_path) {
    const fs::path& path = read.value().path;
    const std::string text = path.string();
    FUZZ_CHECK(text.find('\0') == std::string::npos);
    FUZZ_CHECK(nuvik::fuzz::is_within(fs::canonical(folder.data()), path));
    for (const auto& step : path) {
      FUZZ_CHECK(step != "..");
    }
    std::error_code error;
    const fs::path kernel = fs::weakly_canonical(path, error);
    FUZZ_CHECK(!error && nuvik::fuzz::is_within(fs::canonical(folder.data()), kernel));
  } else {
    FUZZ_CHECK(read.value().path.empty());
  }
  if (op == "path.join") {
    FUZZ_CHECK(!read.value().segments.empty());
    dumps(json(nuvik::platform::files::join_segments(read.value().segments)));
  }
}

void check_event_call(const std::string& op, const json& args) {
  auto read = nuvik::platform::read_event_arguments(op, args);
  FUZZ_CHECK(read.has_value());  // every granted "event." name is one of the four
  if (!*read) {
    return;
  }
  const auto& event = read->value();
  if (event.op != nuvik::platform::EventOp::unlisten) {
    FUZZ_CHECK(!event.event.empty());
  }
  dumps(event.payload);
  dumps(json(event.event));
}

void check_window_call(const std::string& op, const json& args) {
  auto read = nuvik::platform::read_window_arguments(op, args);
  if (!read) {
    FUZZ_CHECK(!read.error().message.empty());
    return;
  }
  const auto& window = read.value();
  FUZZ_CHECK(window.definition.has_value() == (op == "window.create"));
  FUZZ_CHECK(window.point.has_value() == (op == "window.monitor_from_point"));
  if (window.critical) {
    FUZZ_CHECK(op == "window.request_user_attention");
  }
  if (const auto& definition = window.definition) {
    FUZZ_CHECK(definition->width >= 1 && definition->width <= kLargest);
    FUZZ_CHECK(definition->height >= 1 && definition->height <= kLargest);
    for (const auto& size : {definition->min_width, definition->min_height}) {
      FUZZ_CHECK(!size || (*size >= 1 && *size <= kLargest));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& folder = nuvik::fuzz::data_folder();
  const std::string text = nuvik::fuzz::expand_places(
      std::string_view(reinterpret_cast<const char*>(data), size), folder.data());
  auto message = nuvik::platform::parse_bridge_message(text);
  if (!message) {
    return 0;
  }
  const std::string& op = message.value().op;
  const json& args = message.value().args;

  for (std::string_view label : {"main", "chat-7", "group-x", "start-group-chat", "other"}) {
    if (!nuvik::platform::is_builtin_operation(op)) {
      if (op == nuvik::commands::kOpenUrlCommand) {
        check_open_url(op, args, label);
      }
      continue;
    }
    using nuvik::platform::check_access;
    auto granted = check_access(grants(), op, {label, label, true});
    FUZZ_CHECK(!check_access(grants(), op, {label, label, false}));  // never a foreign page
    if (!granted) {
      continue;
    }
    FUZZ_CHECK(label != "other");
    if (nuvik::platform::files::is_file_operation(op)) {
      FUZZ_CHECK(label == "main");
      check_file_call(op, args, label, granted.value());
    } else if (op.starts_with("event.")) {
      check_event_call(op, args);
    } else if (op.starts_with("window.")) {
      check_window_call(op, args);
    } else {
      FUZZ_CHECK(op == "webview.list" && label == "main");
    }
  }
  return 0;
}
