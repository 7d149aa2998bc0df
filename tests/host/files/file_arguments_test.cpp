// The file operations' arguments, read and scope-checked before anything is touched.
#include "platform/files/file_arguments.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "test_support.hpp"

namespace nuvik::files_test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using platform::PageCall;
using platform::ScopeRecord;
using platform::files::read_file_arguments;

const ScopeRecord* app_data_scope() {
  static const ScopeRecord kRecord{{{"$APPDATA/**"}}, {}};
  return &kRecord;
}

class FileArguments : public testing::Test {
 protected:
  void SetUp() override {
    data_ = tmp_.path() / "share" / "im.nuvik";
    fs::create_directories(data_ / "Nuvik");
  }

  [[nodiscard]] Result<platform::files::FileArguments> read(
      const std::string& op, json args,
      std::vector<const ScopeRecord*> scopes = {app_data_scope()}) const {
    PageCall call;
    call.name = op;
    call.args = std::move(args);
    call.scopes = std::move(scopes);
    return read_file_arguments(call, data_);
  }

  [[nodiscard]] std::string data(const std::string& rest = "") const {
    return data_.string() + rest;
  }

  TempDir tmp_;
  fs::path data_;
};

TEST_F(FileArguments, EachOperationReadsWhatItNeeds) {
  auto write = read("fs.write_text_file", {{"path", data("/Nuvik/a.json")}, {"text", "{}"}});
  ASSERT_TRUE(write) << write.error().message;
  EXPECT_EQ(write.value().path, data_ / "Nuvik/a.json");
  EXPECT_EQ(write.value().text, "{}");

  auto mkdir = read("fs.mkdir", {{"path", data("/Nuvik/b")}, {"recursive", true}});
  ASSERT_TRUE(mkdir);
  EXPECT_TRUE(mkdir.value().recursive);

  auto chunk = read("fs.write", {{"handle", 3}, {"base64", "AA=="}, {"done", true}});
  ASSERT_TRUE(chunk);
  EXPECT_EQ(chunk.value().handle, 3U);
  EXPECT_EQ(chunk.value().base64, "AA==");
  EXPECT_TRUE(chunk.value().done);

  auto join = read("path.join", {{"segments", {"a", "b"}}});
  ASSERT_TRUE(join);
  EXPECT_EQ(join.value().segments, (std::vector<std::string>{"a", "b"}));

  EXPECT_TRUE(read("path.app_data_dir", json()));
}

TEST_F(FileArguments, ArgumentsAreCheckedInTheOperationsOrder) {
  struct Case {
    std::string op;
    json args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"fs.exists", json::object(), "fs.exists: missing argument \"path\""},
      {"fs.mkdir", {{"recursive", "yes"}}, "fs.mkdir: argument \"recursive\" must be a boolean"},
      {"fs.write_text_file", {{"path", "/x"}}, "fs.write_text_file: missing argument \"text\""},
      {"fs.write_file",
       {{"path", 5}, {"base64", ""}},
       "fs.write_file: argument \"path\" must be a string"},
      {"fs.write", {{"base64", ""}}, "fs.write: missing argument \"handle\""},
      {"fs.write", {{"handle", -1}}, "fs.write: argument \"handle\" must be a handle from fs.open"},
      {"fs.write",
       {{"handle", 1}, {"base64", ""}, {"done", 1}},
       "fs.write: argument \"done\" must be a boolean"},
      {"path.join",
       {{"segments", json::array()}},
       "path.join: argument \"segments\" must be a non-empty list"},
      {"fs.read_file", json::array(), "fs.read_file: the arguments must be an object"},
      {"fs.other", json::object(), "fs: unknown operation \"fs.other\""},
  };
  for (const Case& c : cases) {
    auto result = read(c.op, c.args);
    ASSERT_FALSE(result) << c.op << " " << c.args;
    EXPECT_EQ(result.error().message, c.message);
  }
}

TEST_F(FileArguments, PathsAreCheckedAgainstTheScope) {
  auto outside = read("fs.read_text_file", {{"path", tmp_.path().string() + "/x"}});
  ASSERT_FALSE(outside);
  EXPECT_EQ(outside.error().message.rfind("fs.read_text_file: the path is outside", 0), 0U)
      << outside.error().message;
  EXPECT_FALSE(read("fs.exists", {{"path", data("/a/../b")}}));
  EXPECT_FALSE(read("fs.exists", {{"path", data("/Nuvik")}}, {}));
  EXPECT_FALSE(read("fs.write", {{"handle", 1}, {"base64", ""}}, {nullptr}));
  EXPECT_TRUE(read("fs.exists", {{"path", data("/Nuvik/a..b.json")}}));
}

TEST_F(FileArguments, AHandleBeyondTheSignedRangeIsStillAHandle) {
  auto read_back = read("fs.write", {{"handle", 18446744073709551615ULL}, {"base64", ""}});
  ASSERT_TRUE(read_back) << read_back.error().message;
  EXPECT_EQ(read_back.value().handle, 18446744073709551615ULL);
}

}  // namespace
}  // namespace nuvik::files_test
