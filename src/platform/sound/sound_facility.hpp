// Sounds for pages. "sound.play" {src, volume?, trial?} plays one of the application's embedded
// sounds outside the web view and answers once it is heard: the web view itself plays no media.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/facility.hpp"
#include "platform/sound/sound_player.hpp"

namespace nuvik::platform::sound {

class SoundFacility final : public Facility {
 public:
  // A burst of messages plays at most this many sounds at once; the rest are refused.
  static constexpr int kMaxPlaying = 8;

  explicit SoundFacility(std::unique_ptr<SoundPlayer> player);
  SoundFacility(const SoundFacility&) = delete;
  SoundFacility& operator=(const SoundFacility&) = delete;
  SoundFacility(SoundFacility&&) = delete;
  SoundFacility& operator=(SoundFacility&&) = delete;
  ~SoundFacility() override;

  [[nodiscard]] std::string_view name() const override { return "sound"; }
  [[nodiscard]] std::vector<std::string_view> operations() const override;
  void attach(const HostServices& services) override;
  void call(PageCall call) override;

  // How many sounds' bytes are kept: at most one copy of each embedded sound.
  [[nodiscard]] std::size_t kept_sounds() const;

 private:
  Result<std::shared_ptr<const std::vector<std::uint8_t>>> sound_at(std::string_view src);

  std::unique_ptr<SoundPlayer> player_;
  const embedded::Table* assets_ = nullptr;
  // By the embedded file's key, which lives as long as the table; none for a file that is no
  // sound.
  std::map<std::string_view, std::shared_ptr<const std::vector<std::uint8_t>>> sounds_;
  std::shared_ptr<std::atomic<int>> playing_ = std::make_shared<std::atomic<int>>(0);
};

}  // namespace nuvik::platform::sound
