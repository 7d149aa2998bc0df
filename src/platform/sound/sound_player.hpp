// Plays a sound held in memory. Each play is a stream of its own, so sounds started close
// together overlap; nothing of it runs on the caller's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace nuvik::platform::sound {

struct SoundPlay {
  std::shared_ptr<const std::vector<std::uint8_t>> wav;  // a whole WAV file
  double volume = 1.0;                                   // 0 to 1
  bool stop_when_started = false;                        // a trial: started, then stopped
};

// Each called once, on any thread: `started` when the sound is heard or has failed to start,
// `ended` when its stream is gone (after `started`).
using SoundStarted = std::function<void(Result<void>)>;
using SoundEnded = std::function<void()>;

class SoundPlayer {
 public:
  SoundPlayer() = default;
  SoundPlayer(const SoundPlayer&) = delete;
  SoundPlayer& operator=(const SoundPlayer&) = delete;
  SoundPlayer(SoundPlayer&&) = delete;
  SoundPlayer& operator=(SoundPlayer&&) = delete;
  virtual ~SoundPlayer() = default;  // stops what still plays

  virtual void play(SoundPlay sound, SoundStarted started, SoundEnded ended) = 0;
};

// The platform's player, to the system's default audio output. `sink` names another output in
// the toolkit's own terms (tests record to a file); empty for the default.
std::unique_ptr<SoundPlayer> make_platform_player(std::string sink = {});

// The output that this build takes from its environment in place of the default, or empty.
std::string sink_from_environment();

}  // namespace nuvik::platform::sound
