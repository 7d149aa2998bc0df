// Running work on the main loop's thread, from any thread.
#pragma once

#include <functional>

namespace nuvik::platform::gtk {

// Runs `work` at once when called on the main thread, else queues it on the main loop.
void run_on_main(std::function<void()> work);

}  // namespace nuvik::platform::gtk
