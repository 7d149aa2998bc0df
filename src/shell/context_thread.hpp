// Builds the application context on a thread of its own with an 8 MiB stack, and waits for it.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>
#include <string>
#include <variant>

#include "base/result.hpp"
#include "platform/app_context.hpp"

namespace nuvik::shell {

inline constexpr std::size_t kContextStackSize = 8'388'608;

using ContextBuilder = std::function<Result<platform::AppContext>()>;
using ThreadCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

enum class ContextFailure {
  thread_not_created,  // the message holds the system's error
  build_failed,        // the thread has written its own report
};

struct ContextError {
  ContextFailure kind;
  std::string message;
};

std::variant<platform::AppContext, ContextError> build_context_on_thread(
    ContextBuilder build, std::size_t stack_size = kContextStackSize,
    ThreadCreate create = pthread_create);

}  // namespace nuvik::shell
