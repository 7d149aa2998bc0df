// The nuvik-embed tool and the source it writes: refusals, reproducible output, and a compiled
// table (the fixture folder, built into this test program) that serves the folder's files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "embedded/serve.hpp"
#include "embedded/table.hpp"
#include "test_support.hpp"
#include "tools/embed/dist_reader.hpp"

namespace nuvik::embedded_test {
namespace {

namespace fs = std::filesystem;

// The outcome of one tool run: the exit code, or -1 when the process did not exit normally, and
// everything it wrote to standard error.
struct ToolRun {
  int exit_code;
  std::string errors;
};

// Single quotes make each argument reach the tool as one word, even when a temporary path holds
// spaces.
std::string quoted(const std::string& s) {
  return "'" + s + "'";
}

// Runs the tool through the shell with standard error redirected to a file in the scratch folder,
// then reads that file back. WIFEXITED separates a normal exit from death by a signal.
ToolRun run_tool(const TempDir& scratch, const std::vector<std::string>& args) {
  const fs::path errors = scratch.path() / "stderr.txt";
  std::string command = quoted(NUVIK_EMBED_TOOL);
  for (const std::string& arg : args) {
    command += ' ';
    command += quoted(arg);
  }
  command += " 2>" + quoted(errors.string());
  const int status = std::system(command.c_str());  // NOLINT(concurrency-mt-unsafe): one thread
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_text(errors)};
}

// A small tree with a root page shell, a script, a WAV two folders deep and an SVG, shared by the
// tool tests and the read_dist test.
void write_minimal_dist(const TempDir& dir) {
  dir.write("dist/index.html", "<!DOCTYPE html><html><body></body></html>");
  dir.write("dist/assets/app-x1.js", "console.log(1);");
  dir.write("dist/assets/deep/er/tone.wav", tiny_wav());
  dir.write("dist/favicon.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
}

// Each case must exit nonzero, mention the given text on standard error, and leave no output file.
// In "no-shell" the only index.html sits in a subfolder, which does not count as the root page
// shell.
TEST(NuvikEmbed, RefusesFoldersItCannotUse) {
  TempDir scratch;
  scratch.write("no-shell/assets/app.js", "console.log(1);");
  scratch.write("no-shell/chat/index.html", "<html></html>");  // not the root page shell
  scratch.write("a-file", "not a folder");
  const std::string out = (scratch.path() / "out.cpp").string();

  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* message_part;
  };
  const std::vector<Case> cases = {
      {"no index.html", {(scratch.path() / "no-shell").string(), out}, "index.html"},
      {"missing folder", {(scratch.path() / "nowhere").string(), out}, "nowhere"},
      {"a file, not a folder", {(scratch.path() / "a-file").string(), out}, "a-file"},
      {"no arguments", {}, "usage"},
      {"one argument", {(scratch.path() / "no-shell").string()}, "usage"},
  };
  for (const Case& c : cases) {
    const ToolRun run = run_tool(scratch, c.args);
    EXPECT_NE(run.exit_code, 0) << c.what;
    EXPECT_NE(run.errors.find(c.message_part), std::string::npos) << c.what << ": " << run.errors;
    EXPECT_FALSE(fs::exists(out)) << c.what;
  }
}

// Root ignores file permissions, so the locked folder would still be readable and the test would
// prove nothing.
TEST(NuvikEmbed, UnreadableFolderFails) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "permissions do not apply to root";
  }
  TempDir scratch;
  write_minimal_dist(scratch);
  const fs::path locked = scratch.path() / "dist" / "assets" / "deep";
  // Locks a nested folder so that the failure happens partway through walking the tree.
  fs::permissions(locked, fs::perms::none);
  const ToolRun run = run_tool(
      scratch, {(scratch.path() / "dist").string(), (scratch.path() / "out.cpp").string()});
  // Restores access right after the run and before any check, so the tree is usable again whatever
  // the outcome.
  fs::permissions(locked, fs::perms::owner_all);
  EXPECT_NE(run.exit_code, 0);
  EXPECT_FALSE(run.errors.empty());
}

// A folder holding only ".keep" has no index.html, so the run fails. The earlier out.cpp must then
// be byte for byte unchanged, which means the target is not truncated or partly written by a
// failing run.
TEST(NuvikEmbed, FailureLeavesAnEarlierOutputAlone) {
  TempDir scratch;
  scratch.write("empty/.keep", "");
  const fs::path out = scratch.path() / "out.cpp";
  scratch.write("out.cpp", "// earlier output\n");
  const ToolRun run = run_tool(scratch, {(scratch.path() / "empty").string(), out.string()});
  EXPECT_NE(run.exit_code, 0);
  EXPECT_EQ(read_text(out), "// earlier output\n");
}

// Two runs into different targets must give identical text, one of them replacing a stale file. A
// third run over first.cpp must reproduce that text. The folder must end up holding only the two
// targets, with no leftover temporary files.
TEST(NuvikEmbed, OutputIsReproducibleAndReplacedWhole) {
  TempDir scratch;
  write_minimal_dist(scratch);
  const std::string dist = (scratch.path() / "dist").string();
  const fs::path first = scratch.path() / "out" / "first.cpp";
  const fs::path second = scratch.path() / "out" / "second.cpp";
  fs::create_directories(first.parent_path());
  scratch.write("out/second.cpp", "// stale\n");

  ASSERT_EQ(run_tool(scratch, {dist, first.string()}).exit_code, 0);
  ASSERT_EQ(run_tool(scratch, {dist, second.string()}).exit_code, 0);
  const std::string text = read_text(first);
  EXPECT_EQ(text, read_text(second));
  EXPECT_NE(text.find("const Table& app_table()"), std::string::npos);
  EXPECT_NE(text.find("\"/assets/deep/er/tone.wav\""), std::string::npos);

  ASSERT_EQ(run_tool(scratch, {dist, first.string()}).exit_code, 0);
  EXPECT_EQ(read_text(first), text);

  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(first.parent_path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"first.cpp", "second.cpp"}));
}

// The keys begin with "/", use "/" between folders and come back sorted. The empty folder and the
// symbolic link are left out, which is why index 2 is the SVG.
TEST(ReadDist, KeysAreSortedSlashSeparatedAndRegularFilesOnly) {
  TempDir scratch;
  write_minimal_dist(scratch);
  fs::create_directories(scratch.path() / "dist" / "empty-folder");
  fs::create_symlink(scratch.path() / "dist" / "index.html", scratch.path() / "dist" / "link.html");

  auto files = tools::embed::read_dist(scratch.path() / "dist");
  ASSERT_TRUE(files.ok()) << files.error().message;
  std::vector<std::string> keys;
  for (const auto& f : files.value()) {
    keys.push_back(f.key);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"/assets/app-x1.js", "/assets/deep/er/tone.wav",
                                            "/favicon.svg", "/index.html"}));
  EXPECT_EQ(text_of(files.value()[2].bytes), "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
}

// The fixture folder was run through nuvik-embed and compiled into this program.
TEST(GeneratedTable, HoldsEveryFileOfTheFolder) {
  // The same folder that was compiled into app_table is read again here, giving the expected keys
  // and bytes.
  auto files = tools::embed::read_dist(NUVIK_FIXTURE_DIST);
  ASSERT_TRUE(files.ok()) << files.error().message;
  const embedded::Table& table = embedded::app_table();
  // Equal counts, plus every read key being found with matching bytes, show that the table holds
  // exactly the folder's files.
  ASSERT_EQ(table.entries.size(), files.value().size());
  for (const auto& file : files.value()) {
    const auto* entry = embedded::lookup(table, file.key);
    ASSERT_NE(entry, nullptr) << file.key;
    const auto bytes = embedded::decompress(*entry);
    ASSERT_TRUE(bytes.has_value()) << file.key;
    EXPECT_EQ(*bytes, file.bytes) << file.key;
  }
}

// Runs the compiled table through the same request handling as the small fixture tests. Routes and
// unknown assets get the page shell, and an escaped name finds its decoded key.
TEST(GeneratedTable, ServesTheFolder) {
  struct Case {
    const char* request;
    const char* key;
    const char* content_type;
  };
  const std::vector<Case> cases = {
      {"/", "/index.html", "text/html"},
      {"/chat/", "/index.html", "text/html"},
      {"/assets/index-Dk3xQ9.js", "/assets/index-Dk3xQ9.js", "text/javascript"},
      {"/assets/ping-Bw7.wav", "/assets/ping-Bw7.wav", "audio/x-wav"},
      {"/nuvik%2Dlogo.svg", "/nuvik-logo.svg", "image/svg+xml"},
      {"/assets/missing.js", "/index.html", "text/html"},
  };
  for (const Case& c : cases) {
    const auto served = embedded::serve_page_request(embedded::app_table(), c.request);
    ASSERT_TRUE(served.has_value()) << c.request;
    EXPECT_EQ(served->key, c.key) << c.request;
    EXPECT_EQ(served->content_type, c.content_type) << c.request;
  }
}

}  // namespace
}  // namespace nuvik::embedded_test
