#include "platform/files/file_arguments.hpp"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/json_member.hpp"
#include "base/with_op.hpp"
#include "platform/files/scope.hpp"
#include "platform/operation_names.hpp"

namespace nuvik::platform::files {
namespace {

using base::member;
using base::with_op;
using nlohmann::json;

Result<std::string> string_arg(const PageCall& call, std::string_view key) {
  const json* value = member(call.args, key);
  if (value == nullptr) {
    return make_error(with_op(call.name, "missing argument \"" + std::string(key) + "\""));
  }
  if (!value->is_string()) {
    return make_error(with_op(call.name, "argument \"" + std::string(key) + "\" must be a string"));
  }
  return value->get<std::string>();
}

Result<bool> bool_arg(const PageCall& call, std::string_view key, bool fallback) {
  const json* value = member(call.args, key);
  if (value == nullptr || value->is_null()) {
    return fallback;
  }
  if (!value->is_boolean()) {
    return make_error(
        with_op(call.name, "argument \"" + std::string(key) + "\" must be a boolean"));
  }
  return value->get<bool>();
}

Result<std::filesystem::path> scoped_path(const PageCall& call,
                                          const std::filesystem::path& app_data_dir) {
  auto text = string_arg(call, "path");
  if (!text) {
    return text.error();
  }
  auto resolved = resolve_in_scope(call.scopes, text.value(), app_data_dir);
  if (!resolved) {
    return make_error(with_op(call.name, resolved.error().message));
  }
  return resolved;
}

bool has_scope(const PageCall& call) {
  return std::any_of(call.scopes.begin(), call.scopes.end(),
                     [](const auto* record) { return record != nullptr; });
}

Result<std::uint64_t> handle_arg(const PageCall& call) {
  const json* handle = member(call.args, "handle");
  if (handle == nullptr) {
    return make_error(with_op(call.name, "missing argument \"handle\""));
  }
  if (!handle->is_number_unsigned() &&
      !(handle->is_number_integer() && handle->get<std::int64_t>() >= 0)) {
    return make_error(with_op(
        call.name, "argument \"handle\" must be a handle from " + std::string(ops::kFsOpen)));
  }
  return handle->get<std::uint64_t>();
}

Result<std::vector<std::string>> segments_arg(const PageCall& call) {
  const json* segments = member(call.args, "segments");
  if (segments == nullptr) {
    return make_error(with_op(call.name, "missing argument \"segments\""));
  }
  if (!segments->is_array() || segments->empty()) {
    return make_error(with_op(call.name, "argument \"segments\" must be a non-empty list"));
  }
  std::vector<std::string> parts;
  parts.reserve(segments->size());
  for (const json& segment : *segments) {
    if (!segment.is_string()) {
      return make_error(with_op(call.name, "argument \"segments\" must hold only strings"));
    }
    parts.push_back(segment.get<std::string>());
  }
  return parts;
}

// Moves a read value into `slot`; false (with `error` set) when it was refused.
template <class T>
bool take(Result<T> read, T& slot, Error& error) {
  if (!read) {
    error = read.error();
    return false;
  }
  slot = std::move(read).value();
  return true;
}

}  // namespace

bool is_file_operation(std::string_view op) {
  return std::find(ops::kFileOperations.begin(), ops::kFileOperations.end(), op) !=
         ops::kFileOperations.end();
}

Result<FileArguments> read_file_arguments(const PageCall& call,
                                          const std::filesystem::path& app_data_dir) {
  const std::string_view op = call.name;
  if (!is_file_operation(op)) {
    return make_error("fs: unknown operation \"" + call.name + "\"");
  }
  if (!call.args.is_null() && !call.args.is_object()) {
    return make_error(with_op(op, "the arguments must be an object"));
  }
  FileArguments read;
  Error error;
  const bool ok = [&] {
    if (op == ops::kPathAppDataDir) {
      return true;
    }
    if (op == ops::kPathJoin) {
      return take(segments_arg(call), read.segments, error);
    }
    if (op == ops::kFsWrite) {
      if (!has_scope(call)) {
        error = make_error(with_op(op, "no file scope is granted"));
        return false;
      }
      return take(handle_arg(call), read.handle, error) &&
             take(string_arg(call, "base64"), read.base64, error) &&
             take(bool_arg(call, "done", false), read.done, error);
    }
    if (op == ops::kFsMkdir && !take(bool_arg(call, "recursive", false), read.recursive, error)) {
      return false;
    }
    if (op == ops::kFsWriteTextFile && !take(string_arg(call, "text"), read.text, error)) {
      return false;
    }
    if (op == ops::kFsWriteFile && !take(string_arg(call, "base64"), read.base64, error)) {
      return false;
    }
    return take(scoped_path(call, app_data_dir), read.path, error);
  }();
  if (!ok) {
    return error;
  }
  return read;
}

}  // namespace nuvik::platform::files
