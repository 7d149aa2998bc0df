#include "platform/sound/sound_facility.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/json_member.hpp"
#include "base/with_op.hpp"
#include "embedded/content_type.hpp"
#include "embedded/table.hpp"
#include "platform/operation_names.hpp"

namespace nuvik::platform::sound {
namespace {

using nlohmann::json;

struct PlayArguments {
  std::string src;
  double volume = 1.0;
  bool trial = false;
};

Error argument_error(std::string_view text) {
  return make_error(base::with_op(ops::kSoundPlay, text));
}

Result<PlayArguments> read_play_arguments(const json& args) {
  if (!args.is_object()) {
    return argument_error("the arguments must be an object");
  }
  PlayArguments read;
  const json* src = base::member(args, "src");
  if (src == nullptr || !src->is_string()) {
    return argument_error("\"src\" must be a text");
  }
  read.src = src->get<std::string>();
  // Without a volume the sound plays at full volume. A page's NaN arrives as null: like any
  // other value that is not a number, it plays nothing.
  if (const json* volume = base::member(args, "volume"); volume != nullptr) {
    if (!volume->is_number() || !std::isfinite(volume->get<double>())) {
      return argument_error("\"volume\" must be a number");
    }
    read.volume = std::clamp(volume->get<double>(), 0.0, 1.0);
  }
  if (const json* trial = base::member(args, "trial"); trial && !trial->is_null()) {
    if (!trial->is_boolean()) {
      return argument_error("\"trial\" must be true or false");
    }
    read.trial = trial->get<bool>();
  }
  return read;
}

}  // namespace

SoundFacility::SoundFacility(std::unique_ptr<SoundPlayer> player) : player_(std::move(player)) {}

// The player goes first: it stops what still plays while the counter is alive.
SoundFacility::~SoundFacility() {
  player_.reset();
}

std::vector<std::string_view> SoundFacility::operations() const {
  return {ops::kSoundPlay};
}

void SoundFacility::attach(const HostServices& services) {
  assets_ = services.assets;
}

Result<std::shared_ptr<const std::vector<std::uint8_t>>> SoundFacility::sound_at(
    std::string_view src) {
  // Only an embedded sound by its own name: no page path, no query, fragment, escape or other
  // spelling of it. What is learnt of an embedded file is kept once per file (its bytes, or that
  // it is no sound), so what is kept is bounded by the table whatever pages ask for.
  const embedded::Entry* entry = assets_ == nullptr ? nullptr : embedded::lookup(*assets_, src);
  if (entry == nullptr) {
    return argument_error("no sound at \"" + std::string(src) + "\"");
  }
  auto kept = sounds_.find(entry->key);
  if (kept == sounds_.end()) {
    std::shared_ptr<const std::vector<std::uint8_t>> sound;
    if (auto bytes = embedded::decompress(*entry);
        bytes && embedded::content_type(entry->key, *bytes).starts_with("audio/")) {
      sound = std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes));
    }
    kept = sounds_.emplace(entry->key, std::move(sound)).first;
  }
  if (!kept->second) {
    return argument_error("no sound at \"" + std::string(src) + "\"");
  }
  return kept->second;
}

std::size_t SoundFacility::kept_sounds() const {
  return static_cast<std::size_t>(std::count_if(
      sounds_.begin(), sounds_.end(), [](const auto& kept) { return kept.second != nullptr; }));
}

void SoundFacility::call(PageCall call) {
  auto read = read_play_arguments(call.args);
  if (!read) {
    call.reply.reject(read.error().message);
    return;
  }
  auto wav = sound_at(read.value().src);
  if (!wav) {
    call.reply.reject(wav.error().message);
    return;
  }
  if (!player_ || playing_->fetch_add(1) >= kMaxPlaying) {
    if (player_) {
      playing_->fetch_sub(1);
    }
    call.reply.reject(base::with_op(ops::kSoundPlay, "too many sounds at once"));
    return;
  }
  auto reply = std::make_shared<Reply>(std::move(call.reply));
  player_->play(
      SoundPlay{std::move(wav).value(), read.value().volume, read.value().trial},
      [reply](const Result<void>& started) {
        if (started) {
          reply->resolve(nullptr);
        } else {
          reply->reject(base::with_op(ops::kSoundPlay, started.error().message));
        }
      },
      [playing = playing_] { playing->fetch_sub(1); });
}

}  // namespace nuvik::platform::sound
