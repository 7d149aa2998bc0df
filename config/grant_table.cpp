#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/grant_table.hpp"
#include "platform/operation_names.hpp"

namespace nuvik::config {
namespace {

namespace ops = platform::ops;
using platform::GrantEntry;
using platform::GrantTable;
using platform::ScopeRecord;
using platform::ScopeRule;

// The application's data folder and everything below it.
constexpr std::string_view kAppDataTree = "$APPDATA/**";

// One scope record per file permission, in this order.
enum class FilePermission : std::size_t {
  exists,
  mkdir,
  read_text,
  read_bytes,
  write_text,
  write_bytes,  // also the streamed form: opening a file for writing and writing to it
  count,
};

// Besides the questions, every window may list the windows and toggle its own maximisation.
constexpr std::array kWindowListAndToggle = {ops::kWindowList, ops::kWindowToggleMaximize};

constexpr std::array kMainWindowOperations = {
    ops::kWindowShow,     ops::kWindowSetFocus, ops::kWindowRequestUserAttention,
    ops::kWindowDestroy,  ops::kWindowCreate,   ops::kWebviewList,
    ops::kPathAppDataDir, ops::kPathJoin};

struct ScopedOperation {
  std::string_view name;
  FilePermission permission;
};

constexpr std::array<ScopedOperation, 8> kFileOperations = {{
    {ops::kFsExists, FilePermission::exists},
    {ops::kFsMkdir, FilePermission::mkdir},
    {ops::kFsReadTextFile, FilePermission::read_text},
    {ops::kFsReadFile, FilePermission::read_bytes},
    {ops::kFsWriteTextFile, FilePermission::write_text},
    {ops::kFsWriteFile, FilePermission::write_bytes},
    {ops::kFsOpen, FilePermission::write_bytes},
    {ops::kFsWrite, FilePermission::write_bytes},
}};

constexpr std::array kGroupWindowOperations = {ops::kWindowClose};

// Collects one grant set's entries per operation name; a name granted twice by one set is a
// mistake in the data above.
class TableBuilder {
 public:
  TableBuilder(std::vector<std::string> window_labels, std::string_view set_name)
      : window_labels_(std::move(window_labels)), set_name_(set_name) {}

  template <class Names>
  void grant(const Names& names) {
    for (std::string_view name : names) {
      add(name, std::nullopt);
    }
  }

  void grant_scoped(const std::array<ScopedOperation, 8>& operations) {
    for (const auto& operation : operations) {
      add(operation.name, static_cast<std::size_t>(operation.permission));
    }
  }

  Result<void> finish_into(std::map<std::string, std::vector<GrantEntry>, std::less<>>& rows) {
    for (auto& [name, entry] : entries_) {
      rows[name].push_back(std::move(entry));
    }
    if (!duplicate_.empty()) {
      return make_error("grant set \"" + std::string(set_name_) + "\" lists \"" + duplicate_ +
                        "\" twice");
    }
    return {};
  }

 private:
  void add(std::string_view name, std::optional<std::size_t> scope) {
    GrantEntry entry{window_labels_, {}, true, scope};
    if (!entries_.emplace(std::string(name), std::move(entry)).second && duplicate_.empty()) {
      duplicate_ = std::string(name);
    }
  }

  std::vector<std::string> window_labels_;
  std::string_view set_name_;
  std::map<std::string, GrantEntry, std::less<>> entries_;
  std::string duplicate_;
};

}  // namespace

Result<GrantTable> build_grant_table() {
  std::map<std::string, std::vector<GrantEntry>, std::less<>> rows;

  TableBuilder main_window({"main"}, "main-window-access");
  main_window.grant(ops::kEventOperations);
  main_window.grant(ops::kWindowQueries);
  main_window.grant(kWindowListAndToggle);
  main_window.grant(kMainWindowOperations);
  main_window.grant_scoped(kFileOperations);

  TableBuilder chat_window({"chat-*"}, "chat-window-access");
  chat_window.grant(ops::kEventOperations);
  chat_window.grant(ops::kWindowQueries);
  chat_window.grant(kWindowListAndToggle);

  TableBuilder group_window({"group-*", "start-group-chat"}, "group-window-access");
  group_window.grant(ops::kEventOperations);
  group_window.grant(ops::kWindowQueries);
  group_window.grant(kWindowListAndToggle);
  group_window.grant(kGroupWindowOperations);

  // The windows that play sounds; the start-group-chat window plays none.
  TableBuilder sound_windows({"main", "chat-*", "group-*"}, "sound-access");
  sound_windows.grant(ops::kSoundOperations);

  for (auto* set : {&main_window, &chat_window, &group_window, &sound_windows}) {
    if (auto done = set->finish_into(rows); !done) {
      return done.error();
    }
  }

  GrantTable table;
  table.operations.reserve(rows.size());
  for (auto& row : rows) {
    table.operations.emplace_back(row.first, std::move(row.second));
  }
  const ScopeRecord app_data_only{{ScopeRule{std::string(kAppDataTree)}}, {}};
  table.scopes.assign(static_cast<std::size_t>(FilePermission::count), app_data_only);
  return table;
}

}  // namespace nuvik::config
