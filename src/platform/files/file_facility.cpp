#include "platform/files/file_facility.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/with_op.hpp"
#include "platform/files/atomic_write.hpp"
#include "platform/files/base64.hpp"
#include "platform/files/file_arguments.hpp"
#include "platform/files/file_io.hpp"
#include "platform/files/text_decode.hpp"
#include "platform/operation_names.hpp"

namespace nuvik::platform::files {

using nlohmann::json;

namespace {

// One streamed write: its chunks are written one after the other, in the order they came.
struct Stream {
  struct Chunk {
    std::string base64;
    bool done = false;
    Reply reply;
  };

  explicit Stream(std::uint64_t handle, AtomicFile file) : handle(handle), file(std::move(file)) {}

  const std::uint64_t handle;
  std::mutex mutex;
  std::optional<AtomicFile> file;  // gone once finished or failed
  std::deque<Chunk> chunks;
  bool writing = false;
};

}  // namespace

struct FileFacility::State {
  std::function<void(std::function<void()>)> post_to_main;
  TaskRuntime* tasks = nullptr;
  // Main thread only.
  std::map<std::uint64_t, std::shared_ptr<Stream>> streams;
  std::uint64_t next_handle = 1;
  bool closed = false;
};

namespace {

using State = FileFacility::State;

struct Outcome {
  Reply reply;
  Result<json> result;
};

void deliver(Outcome& outcome) {
  if (outcome.result) {
    outcome.reply.resolve(outcome.result.value());
  } else {
    outcome.reply.reject(outcome.result.error().message);
  }
}

// Answers from a worker: the reply itself runs on the main thread.
void answer_on_main(const State& state, Reply reply, Result<json> result,
                    std::function<void()> then = {}) {
  auto outcome = std::make_shared<Outcome>(Outcome{std::move(reply), std::move(result)});
  state.post_to_main([outcome, then = std::move(then)] {
    if (then) {
      then();
    }
    deliver(*outcome);
  });
}

Result<json> done_or(const Result<void>& result) {
  if (!result) {
    return result.error();
  }
  return json(nullptr);
}

// Writes the chunks queued on `stream` until none is left; runs on a worker.
void write_chunks(const std::shared_ptr<State>& state, const std::shared_ptr<Stream>& stream) {
  for (;;) {
    Stream::Chunk chunk;
    {
      const std::lock_guard lock(stream->mutex);
      if (stream->chunks.empty()) {
        stream->writing = false;
        return;
      }
      chunk = std::move(stream->chunks.front());
      stream->chunks.pop_front();
    }
    // Only this loop touches the file, so it needs no lock.
    Result<void> result;
    if (!stream->file) {
      result = make_error(base::with_op(ops::kFsWrite, "the write is no longer open"));
    } else if (auto bytes = base64_decode(chunk.base64); !bytes) {
      result = make_error(base::with_op(ops::kFsWrite, bytes.error().message));
    } else {
      result = stream->file->append(bytes.value());
      if (result && chunk.done) {
        result = stream->file->commit();
      }
    }
    const bool failed = !result;
    if (failed || chunk.done) {
      stream->file.reset();  // an unfinished temporary file goes with it
    }
    std::function<void()> forget;
    if (failed) {
      forget = [state, stream] {
        const auto it = state->streams.find(stream->handle);
        if (it != state->streams.end() && it->second == stream) {
          state->streams.erase(it);
        }
      };
    }
    answer_on_main(*state, std::move(chunk.reply), done_or(result), std::move(forget));
  }
}

// What a handler works with.
struct Context {
  const HostServices& services;
  const std::shared_ptr<State>& state;
};

using Handler = void (*)(const Context&, PageCall&, FileArguments&);

void on_exists(const Context& /*context*/, PageCall& call, FileArguments& args) {
  auto found = path_exists(args.path);
  if (!found) {
    call.reply.reject(found.error().message);
    return;
  }
  call.reply.resolve(found.value());
}

void on_mkdir(const Context& /*context*/, PageCall& call, FileArguments& args) {
  if (auto made = make_directory(args.path, args.recursive); !made) {
    call.reply.reject(made.error().message);
    return;
  }
  call.reply.resolve(nullptr);
}

void on_read_text_file(const Context& context, PageCall& call, FileArguments& args) {
  auto reply = std::make_shared<Reply>(std::move(call.reply));
  context.state->tasks->spawn([state = context.state, path = std::move(args.path), reply] {
    auto text = read_text(path);
    answer_on_main(*state, std::move(*reply),
                   text ? Result<json>(json(std::move(text.value()))) : text.error());
  });
}

void on_read_file(const Context& context, PageCall& call, FileArguments& args) {
  auto reply = std::make_shared<Reply>(std::move(call.reply));
  context.state->tasks->spawn([state = context.state, path = std::move(args.path), reply] {
    auto bytes = read_bytes(path);
    answer_on_main(
        *state, std::move(*reply),
        bytes ? Result<json>(json{{"base64", base64_encode(bytes.value())}}) : bytes.error());
  });
}

void on_write_text_file(const Context& context, PageCall& call, FileArguments& args) {
  auto reply = std::make_shared<Reply>(std::move(call.reply));
  context.state->tasks->spawn(
      [state = context.state, path = std::move(args.path), text = std::move(args.text), reply] {
        answer_on_main(*state, std::move(*reply), done_or(write_atomically(path, text)));
      });
}

void on_write_file(const Context& context, PageCall& call, FileArguments& args) {
  auto reply = std::make_shared<Reply>(std::move(call.reply));
  context.state->tasks->spawn([state = context.state, path = std::move(args.path),
                               encoded = std::move(args.base64), reply] {
    auto bytes = base64_decode(encoded);
    if (!bytes) {
      answer_on_main(*state, std::move(*reply),
                     make_error(base::with_op(ops::kFsWriteFile, bytes.error().message)));
      return;
    }
    answer_on_main(*state, std::move(*reply), done_or(write_atomically(path, bytes.value())));
  });
}

void on_open(const Context& context, PageCall& call, FileArguments& args) {
  auto reply = std::make_shared<Reply>(std::move(call.reply));
  context.state->tasks->spawn([state = context.state, path = std::move(args.path), reply] {
    auto file = AtomicFile::create(path);
    if (!file) {
      answer_on_main(*state, std::move(*reply), file.error());
      return;
    }
    // The handle is given out on the main thread, which alone keeps the table.
    auto opened = std::make_shared<std::optional<AtomicFile>>(std::move(file.value()));
    state->post_to_main([state, opened, reply] {
      if (state->closed) {
        reply->reject(base::with_op(ops::kFsOpen, "the file facility has closed"));
        return;
      }
      const std::uint64_t handle = state->next_handle++;
      state->streams.emplace(handle, std::make_shared<Stream>(handle, std::move(**opened)));
      opened->reset();
      reply->resolve(json{{"handle", handle}});
    });
  });
}

void on_write(const Context& context, PageCall& call, FileArguments& args) {
  const std::uint64_t id = args.handle;
  const auto it = context.state->streams.find(id);
  if (it == context.state->streams.end()) {
    call.reply.reject(base::with_op(call.name, "unknown handle " + std::to_string(id)));
    return;
  }
  std::shared_ptr<Stream> stream = it->second;
  if (args.done) {
    context.state->streams.erase(it);  // nothing may follow the last chunk
  }
  bool start = false;
  {
    const std::lock_guard lock(stream->mutex);
    stream->chunks.push_back(
        Stream::Chunk{std::move(args.base64), args.done, std::move(call.reply)});
    start = !std::exchange(stream->writing, true);
  }
  if (start) {
    context.state->tasks->spawn([state = context.state, stream] { write_chunks(state, stream); });
  }
}

void on_app_data_dir(const Context& context, PageCall& call, FileArguments& /*args*/) {
  const std::string dir = context.services.app_data_dir.string();
  if (!is_valid_utf8(dir)) {
    call.reply.reject(base::with_op(call.name, "the data folder's path is not valid UTF-8"));
    return;
  }
  call.reply.resolve(dir);
}

void on_join(const Context& /*context*/, PageCall& call, FileArguments& args) {
  call.reply.resolve(join_segments(args.segments));
}

}  // namespace

FileFacility::FileFacility() : state_(std::make_shared<State>()) {}

FileFacility::~FileFacility() {
  state_->closed = true;
  state_->streams.clear();  // unfinished streams lose their temporary files once idle
}

std::vector<std::string_view> FileFacility::operations() const {
  return {ops::kFileOperations.begin(), ops::kFileOperations.end()};
}

void FileFacility::attach(const HostServices& services) {
  services_ = services;
  state_->post_to_main = services.post_to_main;
  state_->tasks = services.tasks;
}

void FileFacility::call(PageCall call) {
  static const std::array<std::pair<std::string_view, Handler>, 10> kHandlers = {{
      {ops::kFsExists, &on_exists},
      {ops::kFsMkdir, &on_mkdir},
      {ops::kFsReadTextFile, &on_read_text_file},
      {ops::kFsReadFile, &on_read_file},
      {ops::kFsWriteTextFile, &on_write_text_file},
      {ops::kFsWriteFile, &on_write_file},
      {ops::kFsOpen, &on_open},
      {ops::kFsWrite, &on_write},
      {ops::kPathAppDataDir, &on_app_data_dir},
      {ops::kPathJoin, &on_join},
  }};
  const auto* handler = std::find_if(kHandlers.begin(), kHandlers.end(),
                                     [&](const auto& entry) { return entry.first == call.name; });
  if (handler == kHandlers.end()) {
    call.reply.reject("fs: unknown operation \"" + call.name + "\"");
    return;
  }
  if (!state_->post_to_main || state_->tasks == nullptr) {
    call.reply.reject(base::with_op(call.name, "the file facility is not attached"));
    return;
  }
  auto args = read_file_arguments(call, services_.app_data_dir);
  if (!args) {
    call.reply.reject(args.error().message);
    return;
  }
  handler->second(Context{services_, state_}, call, args.value());
}

}  // namespace nuvik::platform::files
