#include "shell/context_thread.hpp"

#include <cstdio>
#include <optional>
#include <system_error>
#include <utility>

namespace nuvik::shell {
namespace {

struct ThreadWork {
  ContextBuilder build;
  std::optional<Result<platform::AppContext>> result;
};

void* run_build(void* data) {
  auto* work = static_cast<ThreadWork*>(data);
  work->result.emplace(work->build());
  if (!work->result->ok()) {
    const Error& error = work->result->error();
    std::fprintf(stderr, "thread 'context' failed at %s:%u: %s\n", error.where.file_name(),
                 static_cast<unsigned>(error.where.line()), error.message.c_str());
  }
  return nullptr;
}

class ThreadAttributes {
 public:
  ThreadAttributes() { pthread_attr_init(&attributes_); }
  ThreadAttributes(const ThreadAttributes&) = delete;
  ThreadAttributes& operator=(const ThreadAttributes&) = delete;
  ~ThreadAttributes() { pthread_attr_destroy(&attributes_); }
  pthread_attr_t* get() { return &attributes_; }

 private:
  pthread_attr_t attributes_{};
};

}  // namespace

std::variant<platform::AppContext, ContextError> build_context_on_thread(ContextBuilder build,
                                                                         std::size_t stack_size,
                                                                         ThreadCreate create) {
  ThreadWork work{std::move(build), std::nullopt};
  ThreadAttributes attributes;
  int status = pthread_attr_setstacksize(attributes.get(), stack_size);
  pthread_t thread{};
  if (status == 0) {
    status = create(&thread, attributes.get(), run_build, &work);
  }
  if (status != 0) {
    return ContextError{ContextFailure::thread_not_created, std::system_category().message(status)};
  }
  pthread_join(thread, nullptr);
  if (!work.result || !work.result->ok()) {
    return ContextError{ContextFailure::build_failed,
                        work.result ? work.result->error().message : "the thread gave no result"};
  }
  return std::move(*work.result).value();
}

}  // namespace nuvik::shell
