#include <cstdlib>
#include <string>

#include "platform/sound/sound_player.hpp"

namespace nuvik::platform::sound {

std::string sink_from_environment() {
#ifdef NUVIK_AUTOMATION
  // Builds for tests record their sounds: "NUVIK_AUDIO_SINK" names the sink in GStreamer's
  // pipeline syntax. Read once, on the main thread, before any other thread exists.
  const char* sink = std::getenv("NUVIK_AUDIO_SINK");  // NOLINT(concurrency-mt-unsafe)
  return sink == nullptr ? std::string() : std::string(sink);
#else
  return {};
#endif
}

}  // namespace nuvik::platform::sound
