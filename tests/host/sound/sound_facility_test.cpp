// "sound.play" as pages call it, against the application's real embedded files and a player
// that records what it is asked and finishes when the test says.
#include "platform/sound/sound_facility.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "embedded/table.hpp"

namespace nuvik::sound_test {
namespace {

using nlohmann::json;
using platform::HostServices;
using platform::PageCall;
using platform::Reply;
using platform::sound::SoundEnded;
using platform::sound::SoundFacility;
using platform::sound::SoundPlay;
using platform::sound::SoundPlayer;
using platform::sound::SoundStarted;

struct Asked {
  SoundPlay sound;
  SoundStarted started;
  SoundEnded ended;
};

class RecordingPlayer final : public SoundPlayer {
 public:
  explicit RecordingPlayer(std::vector<Asked>* asked) : asked_(asked) {}
  void play(SoundPlay sound, SoundStarted started, SoundEnded ended) override {
    asked_->push_back({std::move(sound), std::move(started), std::move(ended)});
  }

 private:
  std::vector<Asked>* asked_;
};

struct Answer {
  bool answered = false;
  bool resolved = false;
  std::string text;
};

// The embedded key that starts with `prefix` and ends with `suffix`.
std::string embedded_key(std::string_view prefix, std::string_view suffix) {
  for (const auto& entry : embedded::app_table().entries) {
    if (entry.key.starts_with(prefix) && entry.key.ends_with(suffix)) {
      return std::string(entry.key);
    }
  }
  return {};
}

class SoundFacilityTest : public ::testing::Test {
 protected:
  SoundFacilityTest() : facility_(std::make_unique<RecordingPlayer>(&asked_)) {
    HostServices services;
    services.assets = &embedded::app_table();
    facility_.attach(services);
  }

  std::shared_ptr<Answer> call(json args) {
    auto answer = std::make_shared<Answer>();
    PageCall page_call{"sound.play",
                       std::move(args),
                       "main",
                       "main",
                       "nuvik://localhost",
                       {},
                       Reply([answer](bool resolved, std::string text) {
                         *answer = {true, resolved, std::move(text)};
                       })};
    facility_.call(std::move(page_call));
    return answer;
  }

  std::vector<Asked> asked_;
  SoundFacility facility_;
  const std::string message_sound_ = embedded_key("/assets/new_msg", ".wav");
  const std::string nudge_sound_ = embedded_key("/assets/hello", ".wav");
};

TEST_F(SoundFacilityTest, PlaysAnEmbeddedSoundAndAnswersOnceItIsHeard) {
  ASSERT_FALSE(message_sound_.empty());
  auto answer = call({{"src", message_sound_}, {"volume", 0.4}});
  ASSERT_EQ(asked_.size(), 1U);
  EXPECT_FALSE(answer->answered);
  const auto& wav = *asked_[0].sound.wav;
  ASSERT_GT(wav.size(), 44U);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  EXPECT_DOUBLE_EQ(asked_[0].sound.volume, 0.4);
  EXPECT_FALSE(asked_[0].sound.stop_when_started);

  asked_[0].started({});
  EXPECT_TRUE(answer->answered);
  EXPECT_TRUE(answer->resolved);
  EXPECT_EQ(answer->text, "null");
}

TEST_F(SoundFacilityTest, ReadsVolumeAndTrialAsPagesSendThem) {
  struct Case {
    json args;
    double volume;
    bool trial;
  };
  const std::vector<Case> cases = {
      {{}, 1.0, false},
      {{{"volume", 2}}, 1.0, false},
      {{{"volume", -1}}, 0.0, false},
      {{{"volume", 0}, {"trial", true}}, 0.0, true},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    json args = cases[i].args;
    args["src"] = nudge_sound_;
    call(args);
    ASSERT_EQ(asked_.size(), i + 1) << args;
    EXPECT_DOUBLE_EQ(asked_[i].sound.volume, cases[i].volume) << args;
    EXPECT_EQ(asked_[i].sound.stop_when_started, cases[i].trial) << args;
  }
  // The sound's bytes are read once and shared by its plays.
  EXPECT_EQ(asked_.front().sound.wav, asked_.back().sound.wav);
}

TEST_F(SoundFacilityTest, RefusesWhatIsNotAnEmbeddedSound) {
  const std::vector<json> refused = {
      json::array(),
      {{"volume", 1}},
      {{"src", 3}},
      {{"src", "/chat"}},  // a page path: the page shell
      {{"src", embedded_key("/assets/", ".js")}},
      {{"src", "/assets/missing.wav"}},
      {{"src", "assets/new_msg.wav"}},
      {{"src", message_sound_}, {"volume", "loud"}},
      // A page's NaN or Infinity arrives as null: not a number, so nothing plays.
      {{"src", message_sound_}, {"volume", nullptr}},
      {{"src", message_sound_}, {"trial", 1}},
  };
  for (const json& args : refused) {
    auto answer = call(args);
    EXPECT_TRUE(answer->answered && !answer->resolved) << args;
    EXPECT_TRUE(answer->text.starts_with("sound.play: ")) << answer->text;
  }
  EXPECT_TRUE(asked_.empty());
}

TEST_F(SoundFacilityTest, KeepsEachSoundOnceAndRefusesEveryOtherSpellingOfIt) {
  ASSERT_TRUE(message_sound_.starts_with("/assets/"));
  const std::string name = message_sound_.substr(std::string("/assets/").size());
  ASSERT_TRUE(name.starts_with("new_msg"));
  // What serving a page request would take for the same file.
  const std::vector<std::string> spellings = {
      message_sound_ + "?",
      message_sound_ + "#x",
      "/assets//" + name,
      "//assets/" + name,
      "/assets\\" + name,
      "\\assets\\" + name,
      "/assets/%6E" + name.substr(1),  // "n" escaped
      "/assets/./" + name,
      "/assets/../assets/" + name,
      message_sound_ + "/",
      message_sound_ + " ",
      " " + message_sound_,
  };
  for (int i = 0; i < 10'000; ++i) {
    const std::string src = i < static_cast<int>(spellings.size())
                                ? spellings[static_cast<std::size_t>(i)]
                                : message_sound_ + "?" + std::to_string(i);
    auto answer = call({{"src", src}, {"volume", 0}, {"trial", true}});
    ASSERT_TRUE(answer->answered && !answer->resolved) << src;
    ASSERT_EQ(answer->text, "sound.play: no sound at \"" + src + "\"");
  }
  EXPECT_TRUE(asked_.empty());
  EXPECT_EQ(facility_.kept_sounds(), 0U);

  // The two sounds, each played many times, are kept once each.
  for (int i = 0; i < 50; ++i) {
    call({{"src", i % 2 == 0 ? message_sound_ : nudge_sound_}, {"volume", 0}, {"trial", true}});
    asked_.back().started({});
    asked_.back().ended();
  }
  EXPECT_EQ(asked_.size(), 50U);
  EXPECT_EQ(facility_.kept_sounds(), 2U);
  EXPECT_EQ(asked_[0].sound.wav, asked_[48].sound.wav);
  EXPECT_NE(asked_[0].sound.wav, asked_[1].sound.wav);
}

TEST_F(SoundFacilityTest, PassesOnAFailureToStart) {
  auto answer = call({{"src", message_sound_}});
  asked_[0].started(make_error("no audio output"));
  EXPECT_FALSE(answer->resolved);
  EXPECT_EQ(answer->text, "sound.play: no audio output");
}

TEST_F(SoundFacilityTest, PlaysAtMostABoundedNumberAtOnce) {
  std::vector<std::shared_ptr<Answer>> answers;
  answers.reserve(SoundFacility::kMaxPlaying + 2);
  for (int i = 0; i < SoundFacility::kMaxPlaying + 2; ++i) {
    answers.push_back(call({{"src", message_sound_}}));
  }
  ASSERT_EQ(asked_.size(), static_cast<std::size_t>(SoundFacility::kMaxPlaying));
  for (std::size_t i = asked_.size(); i < answers.size(); ++i) {
    EXPECT_EQ(answers[i]->text, "sound.play: too many sounds at once");
  }
  // One that ends makes room for the next.
  asked_[0].started({});
  asked_[0].ended();
  call({{"src", message_sound_}});
  EXPECT_EQ(asked_.size(), static_cast<std::size_t>(SoundFacility::kMaxPlaying) + 1);
}

}  // namespace
}  // namespace nuvik::sound_test
