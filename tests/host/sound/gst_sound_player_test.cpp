// The GStreamer player with real pipelines: to a WAV file (what was played, sample by sample),
// to a sink that keeps real time (streams that overlap), and to the system's default output.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/sound/sound_player.hpp"

namespace nuvik::sound_test {
namespace {

namespace fs = std::filesystem;
using platform::sound::make_platform_player;
using platform::sound::SoundPlay;
using platform::sound::SoundPlayer;
using Clock = std::chrono::steady_clock;

std::vector<std::uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::shared_ptr<const std::vector<std::uint8_t>> sound_file(const char* name) {
  return std::make_shared<const std::vector<std::uint8_t>>(
      read_file(fs::path(NUVIK_SOUNDS_DIR) / name));
}

// A WAV file of silence, 16-bit mono at 8 kHz: long enough that "before it was over" holds with a
// wide margin however busy the machine is.
std::shared_ptr<const std::vector<std::uint8_t>> silence(std::chrono::seconds length) {
  const auto data_size = static_cast<std::uint32_t>(length.count() * 8000 * 2);
  std::vector<std::uint8_t> wav;
  const auto text = [&](const char* four) { wav.insert(wav.end(), four, four + 4); };
  const auto le = [&](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      wav.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
  };
  text("RIFF");
  le(36 + data_size, 4);
  text("WAVE");
  text("fmt ");
  le(16, 4);
  le(1, 2);         // PCM
  le(1, 2);         // mono
  le(8000, 4);      // samples a second
  le(8000 * 2, 4);  // bytes a second
  le(2, 2);         // bytes a frame
  le(16, 2);        // bits a sample
  text("data");
  le(data_size, 4);
  wav.resize(wav.size() + data_size, 0);
  return std::make_shared<const std::vector<std::uint8_t>>(std::move(wav));
}

constexpr std::chrono::seconds kLongSound{4};

// The 16-bit samples of a WAV file's "data" chunk.
std::vector<std::int16_t> samples_of(const std::vector<std::uint8_t>& wav) {
  std::size_t at = 12;
  while (at + 8 <= wav.size()) {
    const std::uint32_t size = wav[at + 4] | (wav[at + 5] << 8) | (wav[at + 6] << 16) |
                               (static_cast<std::uint32_t>(wav[at + 7]) << 24);
    if (std::string(wav.begin() + static_cast<long>(at), wav.begin() + static_cast<long>(at) + 4) ==
        "data") {
      std::vector<std::int16_t> samples;
      for (std::size_t i = at + 8; i + 1 < wav.size() && i < at + 8 + size; i += 2) {
        samples.push_back(static_cast<std::int16_t>(wav[i] | (wav[i + 1] << 8)));
      }
      return samples;
    }
    at += 8 + size + (size % 2);
  }
  return {};
}

// What became of one play; filled on the player's thread.
struct Outcome {
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<bool> started;
  std::string error;
  bool ended = false;
  Clock::time_point started_at;
  Clock::time_point ended_at;

  bool wait_ended(std::chrono::seconds limit = std::chrono::seconds(60)) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, limit, [this] { return ended; });
  }
};

std::shared_ptr<Outcome> play(SoundPlayer& player, SoundPlay sound) {
  auto outcome = std::make_shared<Outcome>();
  player.play(
      std::move(sound),
      [outcome](const Result<void>& started) {
        const std::lock_guard lock(outcome->mutex);
        outcome->started = started.ok();
        outcome->error = started ? "" : started.error().message;
        outcome->started_at = Clock::now();
        outcome->changed.notify_all();
      },
      [outcome] {
        const std::lock_guard lock(outcome->mutex);
        outcome->ended = true;
        outcome->ended_at = Clock::now();
        outcome->changed.notify_all();
      });
  return outcome;
}

class GstSoundPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("nuvik-sound-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::unique_ptr<SoundPlayer> recorder(const fs::path& file) {
    return make_platform_player("wavenc ! filesink location=" + file.string());
  }

  fs::path folder_;
};

TEST_F(GstSoundPlayerTest, PlaysTheWholeSoundSampleForSampleAndAtTheVolumeAsked) {
  auto sound = sound_file("new_msg.wav");
  const auto original = samples_of(*sound);
  ASSERT_EQ(original.size(), 22'080U);  // 0.23 s of 2 channels at 48 kHz

  for (const double volume : {1.0, 0.5}) {
    const fs::path file = folder_ / ("out-" + std::to_string(volume) + ".wav");
    {
      auto player = recorder(file);
      auto outcome = play(*player, {sound, volume, false});
      ASSERT_TRUE(outcome->wait_ended()) << volume;
      EXPECT_EQ(outcome->started, std::optional<bool>(true)) << outcome->error;
    }
    const auto played = samples_of(read_file(file));
    ASSERT_EQ(played.size(), original.size()) << volume;
    int off_by_more_than_one = 0;
    for (std::size_t i = 0; i < played.size(); ++i) {
      if (std::abs(played[i] - original[i] * volume) > 1.0) {
        ++off_by_more_than_one;
      }
    }
    EXPECT_EQ(off_by_more_than_one, 0) << volume;
  }
}

// The threads of this process, as the kernel lists them.
std::size_t thread_count() {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()));
}

TEST_F(GstSoundPlayerTest, StartsGStreamerWithTheFirstSoundAndNotBefore) {
  const std::size_t before = thread_count();
  auto player = recorder(folder_ / "out.wav");
  EXPECT_EQ(thread_count(), before);
  EXPECT_FALSE(gst_is_initialized());
  auto outcome = play(*player, {sound_file("new_msg.wav"), 1.0, false});
  ASSERT_TRUE(outcome->wait_ended());
  EXPECT_EQ(outcome->started, std::optional<bool>(true)) << outcome->error;
  EXPECT_TRUE(gst_is_initialized());
}

TEST_F(GstSoundPlayerTest, PlaysSoundsOneAfterAnotherEachWholeAtItsOwnVolume) {
  // Raw samples appended to one file: each sound's follow the one's before.
  const fs::path file = folder_ / "out.raw";
  auto player = make_platform_player(
      "audioconvert ! audio/x-raw,format=S16LE,channels=2,rate=48000 ! filesink append=true "
      "location=" +
      file.string());
  auto sound = sound_file("new_msg.wav");
  const auto original = samples_of(*sound);
  const std::vector<double> volumes = {1.0, 0.5, 1.0, 0.25};
  for (const double volume : volumes) {
    auto outcome = play(*player, {sound, volume, false});
    ASSERT_TRUE(outcome->wait_ended()) << volume;
    EXPECT_EQ(outcome->started, std::optional<bool>(true)) << outcome->error;
  }
  player.reset();
  const auto bytes = read_file(file);
  ASSERT_EQ(bytes.size(), volumes.size() * original.size() * 2);
  for (std::size_t round = 0; round < volumes.size(); ++round) {
    int off_by_more_than_one = 0;
    for (std::size_t i = 0; i < original.size(); ++i) {
      const std::size_t at = (round * original.size() + i) * 2;
      const auto sample = static_cast<std::int16_t>(bytes[at] | (bytes[at + 1] << 8));
      if (std::abs(sample - original[i] * volumes[round]) > 1.0) {
        ++off_by_more_than_one;
      }
    }
    EXPECT_EQ(off_by_more_than_one, 0) << "sound " << round;
  }
}

TEST_F(GstSoundPlayerTest, AddsNothingOfATrialToTheSoundsAfterIt) {
  const fs::path file = folder_ / "out.raw";
  auto player = make_platform_player(
      "audioconvert ! audio/x-raw,format=S16LE,channels=2,rate=48000 ! filesink append=true "
      "location=" +
      file.string());
  const auto recorded = [&] { return fs::exists(file) ? fs::file_size(file) : 0; };
  auto trial = play(*player, {sound_file("new_msg.wav"), 0.0, true});
  ASSERT_TRUE(trial->wait_ended());
  for (int round = 0; round < 3; ++round) {
    const auto before = recorded();
    auto nudge = play(*player, {sound_file("hello.wav"), 1.0, false});
    auto message = play(*player, {sound_file("new_msg.wav"), 1.0, false});
    ASSERT_TRUE(nudge->wait_ended());
    ASSERT_TRUE(message->wait_ended());
    EXPECT_EQ(recorded() - before, 2 * (samples_of(*sound_file("hello.wav")).size() +
                                        samples_of(*sound_file("new_msg.wav")).size()))
        << "round " << round;
  }
}

TEST_F(GstSoundPlayerTest, PlaysSoundsStartedTogetherOnStreamsOfTheirOwn) {
  // A sink that keeps time: each sound takes as long as it sounds.
  auto player = make_platform_player("fakesink sync=true");
  auto first = play(*player, {silence(kLongSound), 1.0, false});
  auto second = play(*player, {silence(kLongSound), 1.0, false});
  ASSERT_TRUE(first->wait_ended(4 * kLongSound));
  ASSERT_TRUE(second->wait_ended(4 * kLongSound));
  EXPECT_TRUE(first->started.value_or(false) && second->started.value_or(false));
  // The second was heard before the first was over.
  EXPECT_LT(second->started_at, first->ended_at);
  EXPECT_GE(first->ended_at - first->started_at, kLongSound - std::chrono::milliseconds(100));
}

TEST_F(GstSoundPlayerTest, StopsATrialAsSoonAsItHasStarted) {
  auto player = make_platform_player("fakesink sync=true");
  auto trial = play(*player, {silence(kLongSound), 0.0, true});
  ASSERT_TRUE(trial->wait_ended(4 * kLongSound));
  EXPECT_EQ(trial->started, std::optional<bool>(true)) << trial->error;
  EXPECT_LT(trial->ended_at - trial->started_at, kLongSound / 2);
}

TEST_F(GstSoundPlayerTest, ReportsBytesThatAreNoSoundAsAFailureToStart) {
  const std::string text = "RIFF but not a sound at all, only text";
  auto player = recorder(folder_ / "out.wav");
  auto outcome = play(
      *player,
      {std::make_shared<const std::vector<std::uint8_t>>(text.begin(), text.end()), 1.0, false});
  ASSERT_TRUE(outcome->wait_ended());
  EXPECT_EQ(outcome->started, std::optional<bool>(false));
  EXPECT_FALSE(outcome->error.empty());
}

TEST_F(GstSoundPlayerTest, ReportsASinkThatCannotBeMadeAsAFailureToStart) {
  auto player = make_platform_player("no-such-sink-element");
  auto outcome = play(*player, {sound_file("new_msg.wav"), 1.0, false});
  ASSERT_TRUE(outcome->wait_ended());
  EXPECT_EQ(outcome->started, std::optional<bool>(false));
}

TEST_F(GstSoundPlayerTest, EndsWhatStillPlaysWhenThePlayerGoes) {
  auto player = make_platform_player("fakesink sync=true");
  auto outcome = play(*player, {silence(kLongSound), 1.0, false});
  {
    std::unique_lock lock(outcome->mutex);
    ASSERT_TRUE(outcome->changed.wait_for(lock, std::chrono::seconds(60),
                                          [&] { return outcome->started.has_value(); }));
  }
  const auto before = Clock::now();
  player.reset();
  EXPECT_LT(Clock::now() - before, kLongSound / 2);
  EXPECT_TRUE(outcome->ended);
}

TEST_F(GstSoundPlayerTest, PlaysToTheDefaultOutputOrQuietlyIntoNothing) {
  // With a sound server this is heard; without any audio output it still ends, and nothing waits.
  auto player = make_platform_player();
  auto outcome = play(*player, {sound_file("new_msg.wav"), 0.0, false});
  ASSERT_TRUE(outcome->wait_ended());
}

}  // namespace
}  // namespace nuvik::sound_test
