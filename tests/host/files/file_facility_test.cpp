// The facility end to end through call(): a real task runtime, a main loop that the test pumps.
#include "platform/files/file_facility.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/files/base64.hpp"
#include "test_support.hpp"

namespace nuvik::files_test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using platform::HostServices;
using platform::PageCall;
using platform::Reply;
using platform::ScopeRecord;
using platform::TaskRuntime;
using platform::files::base64_encode;
using platform::files::FileFacility;
using namespace std::string_literals;

const ScopeRecord* app_data_scope() {
  static const ScopeRecord kRecord{{{"$APPDATA/**"}}, {}};
  return &kRecord;
}

// What the host's main loop does for the facility: runs posted functions, here when pumped.
class MainLoop {
 public:
  void post(std::function<void()> function) {
    const std::lock_guard lock(mutex_);
    posted_.push_back(std::move(function));
    arrived_.notify_one();
  }

  // Runs posted functions until `done` holds; false if nothing arrives for a long while.
  bool pump_until(const std::function<bool()>& done) {
    while (!done()) {
      std::function<void()> next;
      {
        std::unique_lock lock(mutex_);
        if (!arrived_.wait_for(lock, std::chrono::seconds(30),
                               [this] { return !posted_.empty(); })) {
          return false;
        }
        next = std::move(posted_.front());
        posted_.pop_front();
      }
      next();
    }
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::function<void()>> posted_;
};

struct Answer {
  bool answered = false;
  bool resolved = false;
  json value;         // when resolved
  std::string error;  // when rejected
  std::thread::id thread;
};

class Facility : public testing::Test {
 protected:
  void SetUp() override {
    data_ = tmp_.path() / "share" / "im.nuvik";
    fs::create_directories(data_.parent_path());
    facility_ = std::make_unique<FileFacility>();
    facility_->attach(services());
  }

  void TearDown() override {
    facility_.reset();
    runtime_.drain();
  }

  HostServices services() {
    HostServices services;
    services.app_data_dir = data_;
    services.tasks = &runtime_;
    services.post_to_main = [this](std::function<void()> function) {
      loop_.post(std::move(function));
    };
    return services;
  }

  // Sends a call without waiting for its answer.
  std::shared_ptr<Answer> send(const std::string& name, json args,
                               std::vector<const ScopeRecord*> scopes = {app_data_scope()},
                               FileFacility* facility = nullptr) {
    auto answer = std::make_shared<Answer>();
    PageCall call;
    call.name = name;
    call.args = std::move(args);
    call.window_label = "main";
    call.webview_label = "main";
    call.origin = "nuvik://localhost";
    call.scopes = std::move(scopes);
    call.reply = Reply([answer](bool resolved, std::string text) {
      answer->answered = true;
      answer->resolved = resolved;
      answer->thread = std::this_thread::get_id();
      if (resolved) {
        answer->value = json::parse(text);
      } else {
        answer->error = std::move(text);
      }
    });
    (facility != nullptr ? facility : facility_.get())->call(std::move(call));
    return answer;
  }

  void wait(const std::vector<std::shared_ptr<Answer>>& answers) {
    ASSERT_TRUE(loop_.pump_until([&answers] {
      return std::all_of(answers.begin(), answers.end(), [](const auto& a) { return a->answered; });
    }));
    for (const auto& answer : answers) {
      EXPECT_EQ(answer->thread, std::this_thread::get_id()) << "answered off the main thread";
    }
  }

  Answer run(const std::string& name, json args,
             std::vector<const ScopeRecord*> scopes = {app_data_scope()}) {
    auto answer = send(name, std::move(args), std::move(scopes));
    wait({answer});
    return *answer;
  }

  json resolved(const std::string& name, json args) {
    const Answer answer = run(name, std::move(args));
    EXPECT_TRUE(answer.resolved) << name << ": " << answer.error;
    return answer.value;
  }

  std::string rejected(const std::string& name, json args,
                       std::vector<const ScopeRecord*> scopes = {app_data_scope()}) {
    const Answer answer = run(name, std::move(args), std::move(scopes));
    EXPECT_FALSE(answer.resolved) << name << " " << answer.value.dump();
    return answer.error;
  }

  [[nodiscard]] std::string in_data(const std::string& rest) const {
    return (data_ / rest).string();
  }

  TempDir tmp_;
  fs::path data_;
  MainLoop loop_;
  TaskRuntime runtime_{2};
  std::unique_ptr<FileFacility> facility_;
};

TEST_F(Facility, OffersExactlyItsOperations) {
  const auto names = facility_->operations();
  const std::set<std::string_view> got(names.begin(), names.end());
  const std::set<std::string_view> expected = {
      "fs.exists",     "fs.mkdir", "fs.read_text_file", "fs.read_file",      "fs.write_text_file",
      "fs.write_file", "fs.open",  "fs.write",          "path.app_data_dir", "path.join"};
  EXPECT_EQ(got, expected);
  EXPECT_EQ(names.size(), expected.size());
  EXPECT_EQ(facility_->name(), "fs");
}

TEST_F(Facility, MakesFoldersWritesAndReadsText) {
  const std::string folder = in_data("Nuvik/history");
  const std::string file = in_data("Nuvik/settings.json");
  const std::string text = "{\"language\":\"da\",\"name\":\"S\xC3\xB8ren \xF0\x9F\x98\x80\"}";

  EXPECT_EQ(resolved("fs.exists", {{"path", data_.string()}}), json(false));
  EXPECT_EQ(resolved("fs.mkdir", {{"path", folder}, {"recursive", true}}), json(nullptr));
  EXPECT_EQ(resolved("fs.mkdir", {{"path", folder}, {"recursive", true}}), json(nullptr));
  for (const fs::path& made : {data_, data_ / "Nuvik", data_ / "Nuvik/history"}) {
    EXPECT_EQ(mode_of(made), 0700U) << made;
  }
  EXPECT_EQ(resolved("fs.exists", {{"path", folder}}), json(true));
  EXPECT_EQ(resolved("fs.exists", {{"path", file}}), json(false));

  EXPECT_EQ(resolved("fs.write_text_file", {{"path", file}, {"text", text}}), json(nullptr));
  EXPECT_EQ(resolved("fs.exists", {{"path", file}}), json(true));
  EXPECT_EQ(resolved("fs.read_text_file", {{"path", file}}), json(text));
  EXPECT_EQ(mode_of(file), 0600U);

  EXPECT_EQ(resolved("fs.write_text_file", {{"path", file}, {"text", "{}"}}), json(nullptr));
  EXPECT_EQ(resolved("fs.read_text_file", {{"path", file}}), json("{}"));
  EXPECT_EQ(names_in(data_ / "Nuvik"), (std::set<std::string>{"history", "settings.json"}));
}

TEST_F(Facility, ReadingTextDecodesTheBytes) {
  fs::create_directories(data_);
  write_file(data_ / "a.json", "\xEF\xBB\xBF\xEF\xBB\xBFok\xFF\0!"s);
  EXPECT_EQ(resolved("fs.read_text_file", {{"path", in_data("a.json")}}),
            json("\xEF\xBB\xBFok\xEF\xBF\xBD\0!"s));
}

TEST_F(Facility, FailuresOfTheOperationsReject) {
  fs::create_directories(data_ / "folder");
  write_file(data_ / "file", "x");
  const std::string missing = in_data("missing.json");
  EXPECT_EQ(rejected("fs.read_text_file", {{"path", missing}}),
            "No such file or directory: " + missing);
  EXPECT_FALSE(rejected("fs.read_file", {{"path", missing}}).empty());
  EXPECT_FALSE(rejected("fs.read_text_file", {{"path", in_data("folder")}}).empty());
  EXPECT_FALSE(rejected("fs.mkdir", {{"path", in_data("file")}, {"recursive", true}}).empty());
  EXPECT_FALSE(rejected("fs.mkdir", {{"path", in_data("file/x")}, {"recursive", true}}).empty());
  // No folder is made for a write.
  EXPECT_FALSE(
      rejected("fs.write_text_file", {{"path", in_data("new/a.json")}, {"text", "x"}}).empty());
  EXPECT_FALSE(fs::exists(data_ / "new"));
  EXPECT_FALSE(
      rejected("fs.write_text_file", {{"path", in_data("folder")}, {"text", "x"}}).empty());
  EXPECT_EQ(read_file(data_ / "file"), "x");
}

TEST_F(Facility, RefusedPathsRejectAndTouchNothing) {
  const fs::path outside = tmp_.path() / "outside";
  fs::create_directories(outside);
  fs::create_directories(data_);
  write_file(outside / "secret.txt", "secret");
  fs::create_directory_symlink(outside, data_ / "out");

  const std::vector<std::string> paths = {
      (tmp_.path() / "share" / "x.json").string(),
      (tmp_.path() / "share" / "im.nuvik2" / "x.json").string(),
      in_data("../outside/new.json"),
      in_data("Nuvik/../x.json"),
      in_data("out/new.json"),
      in_data("out/secret.txt"),
      "relative/x.json",
      "/tmp/a\0b"s,
  };
  struct Op {
    std::string name;
    json extra;
  };
  const std::vector<Op> ops = {
      {"fs.exists", json::object()},
      {"fs.mkdir", {{"recursive", true}}},
      {"fs.read_text_file", json::object()},
      {"fs.read_file", json::object()},
      {"fs.write_text_file", {{"text", "x"}}},
      {"fs.write_file", {{"base64", "eA=="}}},
      {"fs.open", json::object()},
  };
  for (const Op& op : ops) {
    for (const std::string& path : paths) {
      json args = op.extra;
      args["path"] = path;
      const std::string error = rejected(op.name, args);
      EXPECT_NE(error.find(op.name), std::string::npos) << op.name << " " << path << ": " << error;
    }
    // With no scope even the data folder itself is refused.
    json args = op.extra;
    args["path"] = in_data("Nuvik/settings.json");
    rejected(op.name, args, {});
  }
  EXPECT_EQ(names_in(outside), std::set<std::string>{"secret.txt"});
  EXPECT_EQ(read_file(outside / "secret.txt"), "secret");
  EXPECT_EQ(names_in(data_), std::set<std::string>{"out"});
  EXPECT_EQ(names_in(tmp_.path() / "share"), std::set<std::string>{"im.nuvik"});
}

TEST_F(Facility, ADanglingLinkInsideDoesNotExist) {
  fs::create_directories(data_);
  fs::create_symlink(data_ / "gone.json", data_ / "link.json");
  EXPECT_EQ(resolved("fs.exists", {{"path", in_data("link.json")}}), json(false));
}

TEST_F(Facility, BytesRoundTripThroughBase64) {
  fs::create_directories(data_ / "attachments");
  std::string bytes;
  for (int i = 0; i < 3 * 256; ++i) {
    bytes += static_cast<char>(i % 256);
  }
  const std::string file = in_data("attachments/picture.bin");
  EXPECT_EQ(resolved("fs.write_file", {{"path", file}, {"base64", base64_encode(bytes)}}),
            json(nullptr));
  EXPECT_EQ(read_file(file), bytes);
  EXPECT_EQ(mode_of(file), 0600U);
  EXPECT_EQ(resolved("fs.read_file", {{"path", file}}), (json{{"base64", base64_encode(bytes)}}));

  // Bad base64 leaves the file as it was.
  EXPECT_NE(rejected("fs.write_file", {{"path", file}, {"base64", "not base64!"}}).find("base64"),
            std::string::npos);
  EXPECT_EQ(read_file(file), bytes);
  EXPECT_EQ(names_in(data_ / "attachments"), std::set<std::string>{"picture.bin"});
}

TEST_F(Facility, StreamedWritesReplaceTheFileWhenDone) {
  fs::create_directories(data_);
  const std::string file = in_data("big.bin");
  write_file(file, "old");
  const std::vector<std::string> chunks = {"first chunk, ", std::string(100'000, 'x'), "last"};

  const json opened = resolved("fs.open", {{"path", file}});
  ASSERT_TRUE(opened.contains("handle")) << opened.dump();
  const json& handle = opened["handle"];

  // Sent without waiting in between: they are written in the order sent.
  std::vector<std::shared_ptr<Answer>> answers;
  answers.reserve(chunks.size());
  for (const std::string& chunk : chunks) {
    answers.push_back(send("fs.write", {{"handle", handle}, {"base64", base64_encode(chunk)}}));
  }
  wait(answers);
  for (const auto& answer : answers) {
    EXPECT_TRUE(answer->resolved) << answer->error;
  }
  EXPECT_EQ(read_file(file), "old");  // unchanged until done

  EXPECT_EQ(resolved("fs.write", {{"handle", handle}, {"base64", ""}, {"done", true}}),
            json(nullptr));
  EXPECT_EQ(read_file(file), chunks[0] + chunks[1] + chunks[2]);
  EXPECT_EQ(mode_of(file), 0600U);
  EXPECT_EQ(names_in(data_), std::set<std::string>{"big.bin"});

  // A finished handle is gone.
  EXPECT_NE(rejected("fs.write", {{"handle", handle}, {"base64", ""}}).find("handle"),
            std::string::npos);
}

TEST_F(Facility, AStreamMayEndWithItsLastChunk) {
  fs::create_directories(data_);
  const std::string file = in_data("a.bin");
  const json handle = resolved("fs.open", {{"path", file}})["handle"];
  auto first = send("fs.write", {{"handle", handle}, {"base64", base64_encode("one ")}});
  auto last =
      send("fs.write", {{"handle", handle}, {"base64", base64_encode("two")}, {"done", true}});
  wait({first, last});
  EXPECT_TRUE(first->resolved && last->resolved) << first->error << last->error;
  EXPECT_EQ(read_file(file), "one two");
}

TEST_F(Facility, AFailedChunkEndsTheStreamAndKeepsTheOldFile) {
  fs::create_directories(data_);
  const std::string file = in_data("a.bin");
  write_file(file, "old");
  const json handle = resolved("fs.open", {{"path", file}})["handle"];
  EXPECT_FALSE(rejected("fs.write", {{"handle", handle}, {"base64", "!!"}}).empty());
  EXPECT_FALSE(rejected("fs.write", {{"handle", handle}, {"base64", ""}, {"done", true}}).empty());
  EXPECT_EQ(read_file(file), "old");
  EXPECT_EQ(names_in(data_), std::set<std::string>{"a.bin"});
}

TEST_F(Facility, UnfinishedStreamsAreRemovedWithTheFacility) {
  fs::create_directories(data_);
  const std::string file = in_data("a.bin");
  write_file(file, "old");
  {
    FileFacility other;
    other.attach(services());
    auto opened = send("fs.open", {{"path", file}}, {app_data_scope()}, &other);
    wait({opened});
    ASSERT_TRUE(opened->resolved) << opened->error;
    auto chunk = send("fs.write", {{"handle", opened->value["handle"]}, {"base64", "bmV3"}},
                      {app_data_scope()}, &other);
    wait({chunk});
    EXPECT_TRUE(chunk->resolved);
    EXPECT_EQ(names_in(data_).size(), 2U);  // the temporary file
  }
  runtime_.drain();  // the last task may still hold the stream
  EXPECT_EQ(read_file(file), "old");
  EXPECT_EQ(names_in(data_), std::set<std::string>{"a.bin"});
}

TEST_F(Facility, HandlesBelongToOneFacility) {
  fs::create_directories(data_);
  const json handle = resolved("fs.open", {{"path", in_data("a.bin")}})["handle"];
  FileFacility other;
  other.attach(services());
  auto answer = send("fs.write", {{"handle", handle}, {"base64", ""}, {"done", true}},
                     {app_data_scope()}, &other);
  wait({answer});
  EXPECT_FALSE(answer->resolved);
}

TEST_F(Facility, QueuedWritesFinishWhenTheRuntimeDrains) {
  fs::create_directories(data_);
  const auto letter = [](int i) { return static_cast<char>('a' + i % 26); };
  std::vector<std::shared_ptr<Answer>> answers;
  answers.reserve(20);
  for (int i = 0; i < 20; ++i) {
    answers.push_back(send("fs.write_text_file", {{"path", in_data("f" + std::to_string(i))},
                                                  {"text", std::string(10'000, letter(i))}}));
  }
  runtime_.drain();  // as the host does once its main loop has stopped
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(read_file(data_ / ("f" + std::to_string(i))), std::string(10'000, letter(i)));
  }
  wait(answers);
  EXPECT_EQ(names_in(data_).size(), 20U);
}

TEST_F(Facility, PathOperations) {
  EXPECT_EQ(resolved("path.app_data_dir", nullptr), json(data_.string()));
  EXPECT_EQ(resolved("path.app_data_dir", json::object()), json(data_.string()));
  EXPECT_EQ(resolved("path.join", {{"segments", {data_.string(), "Nuvik", "settings.json"}}}),
            json(in_data("Nuvik/settings.json")));
  EXPECT_EQ(resolved("path.join", {{"segments", {data_.string() + "/", "/history/"}}}),
            json(in_data("history/")));
  EXPECT_EQ(resolved("path.join", {{"segments", {"/a", "/b"}}}), json("/a/b"));
}

TEST_F(Facility, BadArgumentsNameTheOperationAndTheArgument) {
  struct Case {
    std::string op;
    json args;
    std::string argument;
  };
  const std::string file = in_data("a.json");
  const std::vector<Case> cases = {
      {"fs.exists", json::object(), "path"},
      {"fs.exists", {{"path", 5}}, "path"},
      {"fs.mkdir", {{"path", nullptr}}, "path"},
      {"fs.mkdir", {{"path", file}, {"recursive", "yes"}}, "recursive"},
      {"fs.read_text_file", nullptr, "path"},
      {"fs.read_file", {{"path", {"a"}}}, "path"},
      {"fs.write_text_file", {{"path", file}}, "text"},
      {"fs.write_text_file", {{"path", file}, {"text", 1}}, "text"},
      {"fs.write_file", {{"path", file}}, "base64"},
      {"fs.write_file", {{"path", file}, {"base64", false}}, "base64"},
      {"fs.open", {{"file", file}}, "path"},
      {"fs.write", {{"base64", ""}}, "handle"},
      {"fs.write", {{"handle", "1"}, {"base64", ""}}, "handle"},
      {"fs.write", {{"handle", -1}, {"base64", ""}}, "handle"},
      {"fs.write", {{"handle", 1}}, "base64"},
      {"fs.write", {{"handle", 1}, {"base64", ""}, {"done", 1}}, "done"},
      {"path.join", json::object(), "segments"},
      {"path.join", {{"segments", "a/b"}}, "segments"},
      {"path.join", {{"segments", {"a", 1}}}, "segments"},
      {"path.join", {{"segments", json::array()}}, "segments"},
      {"fs.exists", json::array({file}), "arguments"},
  };
  for (const Case& c : cases) {
    const std::string error = rejected(c.op, c.args);
    EXPECT_NE(error.find(c.op), std::string::npos) << c.op << " " << c.args.dump() << ": " << error;
    EXPECT_NE(error.find(c.argument), std::string::npos)
        << c.op << " " << c.args.dump() << ": " << error;
  }
  EXPECT_FALSE(fs::exists(data_));
}

TEST_F(Facility, AnUnknownOperationRejects) {
  for (const char* name : {"fs.remove", "fs.read_dir", "", "path.resolve", "fs.exists "}) {
    EXPECT_NE(rejected(name, {{"path", in_data("x")}}).find("unknown"), std::string::npos) << name;
  }
}

TEST_F(Facility, CallsBeforeAttachReject) {
  FileFacility detached;
  auto answer = send("path.app_data_dir", nullptr, {app_data_scope()}, &detached);
  EXPECT_TRUE(answer->answered);
  EXPECT_FALSE(answer->resolved);
}

}  // namespace
}  // namespace nuvik::files_test
