// nuvik-grant-table [--write <file> | --check <file>]: the application's grant table as JSON, for
// the user-interface tests whose fake host must grant what the real one grants. Prints it, writes
// it, or fails when the file holds anything else.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "config/grant_table.hpp"
#include "platform/operation_names.hpp"

namespace {

using nlohmann::json;

int fail(const std::string& message) {
  std::fprintf(stderr, "nuvik-grant-table: %s\n", message.c_str());
  return 1;
}

json table_json(const nuvik::platform::GrantTable& table) {
  json operations = json::object();
  for (const auto& [name, entries] : table.operations) {
    json grants = json::array();
    for (const auto& entry : entries) {
      grants.push_back({{"windowLabels", entry.window_labels},
                        {"webviewLabels", entry.webview_labels},
                        {"ownPagesOnly", entry.own_pages_only},
                        {"scope", entry.scope ? json(*entry.scope) : json(nullptr)}});
    }
    operations[name] = std::move(grants);
  }
  json scopes = json::array();
  for (const auto& scope : table.scopes) {
    json allow = json::array();
    json deny = json::array();
    for (const auto& rule : scope.allow) {
      allow.push_back(rule.path);
    }
    for (const auto& rule : scope.deny) {
      deny.push_back(rule.path);
    }
    scopes.push_back({{"allow", allow}, {"deny", deny}});
  }
  json prefixes = json::array();
  for (std::string_view prefix : nuvik::platform::ops::kFacilityPrefixes) {
    prefixes.push_back(std::string(prefix));
  }
  // Names with one of these prefixes are the host's and need a grant; others are commands.
  return {{"facilityPrefixes", prefixes}, {"operations", operations}, {"scopes", scopes}};
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (!(argc == 1 || (argc == 3 && (mode == "--write" || mode == "--check")))) {
    return fail("usage: nuvik-grant-table [--write <file> | --check <file>]");
  }
  auto table = nuvik::config::build_grant_table();
  if (!table) {
    return fail(table.error().message);
  }
  const std::string text = table_json(table.value()).dump(2) + "\n";
  if (argc == 1) {
    std::fputs(text.c_str(), stdout);
    return 0;
  }
  const std::string path = argv[2];
  if (mode == "--write") {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return out.good() ? 0 : fail("cannot write " + path);
  }
  std::ifstream in(path, std::ios::binary);
  const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (kept != text) {
    return fail(path + " is not the grant table of config/grant_table.cpp; write it anew with " +
                "nuvik-grant-table --write " + path + " (and make the user interface's fake " +
                "host grant the same)");
  }
  return 0;
}
