#include "platform/files/scope.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace nuvik::platform::files {
namespace {

using Components = std::vector<std::string>;

constexpr std::string_view kAppData = "$APPDATA";
constexpr std::string_view kAnyBelow = "/**";
constexpr int kMaxLinks = 40;  // as the kernel's own limit

std::string to_text(const Components& parts) {
  std::string out;
  for (const std::string& part : parts) {
    out += '/';
    out += part;
  }
  return out.empty() ? "/" : out;
}

std::string system_message(int error) {
  return std::generic_category().message(error);
}

// Splits an absolute path into its steps, dropping empty and "." steps. A ".." step is refused
// unless `trusted`, where it goes up one step.
std::optional<Components> split_absolute(std::string_view path, bool trusted) {
  if (path.empty() || path.front() != '/') {
    return std::nullopt;
  }
  Components parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view step = path.substr(start, end - start);
    if (step == "..") {
      if (!trusted) {
        return std::nullopt;
      }
      if (!parts.empty()) {
        parts.pop_back();
      }
    } else if (!step.empty() && step != ".") {
      parts.emplace_back(step);
    }
    start = end + 1;
  }
  return parts;
}

bool within(const Components& base, const Components& path, bool below_too) {
  if (below_too ? path.size() < base.size() : path.size() != base.size()) {
    return false;
  }
  return std::equal(base.begin(), base.end(), path.begin());
}

// Where `parts` leads once every symbolic link on the way is followed, dangling ones included;
// missing steps are taken as written. Every step is checked, also after a missing one: a link's
// ".." may lead back to steps that exist (and may be links themselves).
Result<Components> follow_links(const Components& parts) {
  std::vector<std::string> pending(parts.rbegin(), parts.rend());  // next step at the back
  Components current;
  int links = 0;
  while (!pending.empty()) {
    std::string step = std::move(pending.back());
    pending.pop_back();
    if (step.empty() || step == ".") {
      continue;
    }
    if (step == "..") {  // only from a link's target; `current` holds no links
      if (!current.empty()) {
        current.pop_back();
      }
      continue;
    }
    current.push_back(std::move(step));
    const std::string here = to_text(current);
    struct stat info {};
    if (::lstat(here.c_str(), &info) != 0) {
      const int error = errno;
      if (error == ENOENT || error == ENOTDIR) {
        continue;
      }
      return make_error("cannot check " + here + ": " + system_message(error));
    }
    if (!S_ISLNK(info.st_mode)) {
      continue;
    }
    if (++links > kMaxLinks) {
      return make_error("too many symbolic links: " + to_text(parts));
    }
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(here, error).string();
    if (error) {
      return make_error("cannot read the link " + here + ": " + error.message());
    }
    current.pop_back();
    if (!target.empty() && target.front() == '/') {
      current.clear();
    }
    // Push the target's steps so that its first step comes next.
    std::size_t end = target.size();
    while (end > 0) {
      const std::size_t slash = target.rfind('/', end - 1);
      const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
      pending.emplace_back(target.substr(start, end - start));
      if (slash == std::string::npos) {
        break;
      }
      end = slash;
    }
  }
  return current;
}

struct Rule {
  Components base;
  bool below_too = false;
};

std::optional<Rule> parse_rule(std::string_view pattern, const std::string& app_data_dir) {
  std::string path;
  if (pattern.starts_with(kAppData) &&
      (pattern.size() == kAppData.size() || pattern[kAppData.size()] == '/')) {
    path = app_data_dir + std::string(pattern.substr(kAppData.size()));
  } else {
    path = pattern;
  }
  Rule rule;
  if (std::string_view(path).ends_with(kAnyBelow)) {
    rule.below_too = true;
    path.resize(path.size() - kAnyBelow.size());
    if (path.empty()) {
      path = "/";
    }
  }
  auto base = split_absolute(path, true);
  if (!base) {
    return std::nullopt;  // a relative rule matches nothing
  }
  rule.base = std::move(*base);
  return rule;
}

struct RuleCheck {
  bool as_written = false;   // the rule matches the normalised path
  bool as_resolved = false;  // it matches once links are followed on both sides
};

Result<RuleCheck> check_rule(const Rule& rule, const Components& written,
                             const Components& resolved) {
  RuleCheck check;
  check.as_written = within(rule.base, written, rule.below_too);
  auto base = follow_links(rule.base);
  if (!base) {
    return base.error();
  }
  check.as_resolved = within(base.value(), resolved, rule.below_too);
  return check;
}

}  // namespace

Result<std::filesystem::path> resolve_in_scope(const std::vector<const ScopeRecord*>& scopes,
                                               std::string_view path,
                                               const std::filesystem::path& app_data_dir) {
  if (std::none_of(scopes.begin(), scopes.end(), [](const auto* record) { return record; })) {
    return make_error("no file scope is granted");
  }
  if (path.find('\0') != std::string_view::npos) {
    return make_error("the path contains a NUL character");
  }
  if (path.empty() || path.front() != '/') {
    return make_error("the path is not absolute: " + std::string(path));
  }
  const auto written = split_absolute(path, false);
  if (!written) {
    return make_error("the path has a \"..\" step: " + std::string(path));
  }
  auto resolved = follow_links(*written);
  if (!resolved) {
    return resolved.error();
  }
  const std::string data_dir = app_data_dir.string();

  for (const auto* record : scopes) {
    if (record == nullptr) {
      continue;
    }
    for (const auto& deny : record->deny) {
      const auto rule = parse_rule(deny.path, data_dir);
      if (!rule) {
        continue;
      }
      auto check = check_rule(*rule, *written, resolved.value());
      if (!check) {
        return check.error();
      }
      if (check.value().as_written || check.value().as_resolved) {
        return make_error("the path is denied: " + std::string(path));
      }
    }
  }

  bool through_link = false;
  for (const auto* record : scopes) {
    if (record == nullptr) {
      continue;
    }
    for (const auto& allow : record->allow) {
      const auto rule = parse_rule(allow.path, data_dir);
      if (!rule) {
        continue;
      }
      auto check = check_rule(*rule, *written, resolved.value());
      if (!check) {
        return check.error();
      }
      if (check.value().as_written && check.value().as_resolved) {
        return std::filesystem::path(to_text(resolved.value()));
      }
      through_link = through_link || check.value().as_written;
    }
  }
  if (through_link) {
    return make_error("the path leads out of the allowed folder through a symbolic link: " +
                      std::string(path));
  }
  return make_error("the path is outside the allowed folder: " + std::string(path));
}

}  // namespace nuvik::platform::files
