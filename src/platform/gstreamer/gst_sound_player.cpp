// The sound player on GStreamer. Every sound plays in a pipeline of its own, started and stopped
// on one thread of the player's, with its own main context: starting an audio output can take a
// while (a sound server that is slow to answer), and the windows' thread never waits for it.
// GStreamer starts with the first sound, not with the program: its first start in a new home
// builds its plugin registry, which the first window must not wait for. A pipeline whose sound
// ended well is kept, stopped, for the next sound, so that a sound costs no new elements.
#include <gio/gio.h>
#include <gst/gst.h>
#include <pthread.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/gtk/gobject_ptr.hpp"
#include "platform/sound/sound_player.hpp"

namespace nuvik::platform::sound {
namespace {

using gtk::GBytesPtr;
using gtk::GErrorSlot;

constexpr std::string_view kDefaultSink = "autoaudiosink";
// A sound not heard by then has failed; a stream still open by then is stopped.
constexpr guint kStartLimitMs = 5'000;
constexpr guint kPlayLimitMs = 30'000;
// How long the player's end waits for its thread before leaving it behind.
constexpr auto kStopLimit = std::chrono::seconds(2);
// Stopped pipelines kept for later sounds: as many as the sound facility lets play at once, so
// that a burst of messages reuses them too.
constexpr std::size_t kSparePipelines = 8;
// How long a kept pipeline's audio output stays open after its sound.
constexpr guint kOutputLingerMs = 3'000;

struct GstObjectUnref {
  void operator()(gpointer object) const { gst_object_unref(object); }
};
using ElementPtr = std::unique_ptr<GstElement, GstObjectUnref>;

// Safe also from the source's own callback: the context keeps it alive until the call returns.
struct SourceDestroy {
  void operator()(GSource* source) const {
    g_source_destroy(source);
    g_source_unref(source);
  }
};
using SourcePtr = std::unique_ptr<GSource, SourceDestroy>;

class Worker;

// One sound on its way: owned by the worker's set of sounds until it is finished.
struct Sound {
  Worker* worker = nullptr;
  ElementPtr pipeline;
  SourcePtr bus_watch;
  SourcePtr start_limit;
  SourcePtr play_limit;
  SoundStarted started;
  SoundEnded ended;
  bool stop_when_started = false;
  bool reported = false;
  bool played_out = false;  // the stream's end reached the output: its pipeline may be used again

  void report(Result<void> outcome) {
    if (!reported) {
      reported = true;
      started(std::move(outcome));
    }
  }
};

class Worker {
 public:
  explicit Worker(std::string sink)
      : sink_(std::move(sink)),
        context_(g_main_context_new()),
        loop_(g_main_loop_new(context_, FALSE)) {}
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  ~Worker() {
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }

  void run(std::promise<void>& stopped) {
    // Named, so that its share of the program's time can be told apart.
    pthread_setname_np(pthread_self(), "sound");
    g_main_context_push_thread_default(context_);
    GErrorSlot error;
    if (gst_init_check(nullptr, nullptr, error.out()) == FALSE) {
      init_error_ = error.failed() ? error.message() : "GStreamer could not start";
    }
    g_main_loop_run(loop_);
    quitting_ = true;
    while (!sounds_.empty()) {
      finish(*sounds_.begin());
    }
    output_linger_.reset();
    close_outputs();
    spare_.clear();
    g_main_context_pop_thread_default(context_);
    stopped.set_value();
  }

  // Runs `work` on the worker's thread, in the order of the calls.
  void post(std::function<void(Worker&)> work) {
    struct Task {
      Worker* worker;
      std::function<void(Worker&)> work;
    };
    g_main_context_invoke_full(
        context_, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* task = static_cast<Task*>(data);
          task->work(*task->worker);
          return G_SOURCE_REMOVE;
        },
        new Task{this, std::move(work)}, [](gpointer data) { delete static_cast<Task*>(data); });
  }

  void quit() { g_main_loop_quit(loop_); }

  void start(const SoundPlay& play, SoundStarted started, SoundEnded ended) {
    auto owned = std::make_unique<Sound>();
    Sound* sound = owned.get();
    sound->worker = this;
    sound->started = std::move(started);
    sound->ended = std::move(ended);
    sound->stop_when_started = play.stop_when_started;
    sounds_.insert(owned.release());

    if (!init_error_.empty()) {
      fail(sound, init_error_);
      return;
    }
    auto pipeline = pipeline_for(play);
    if (!pipeline) {
      fail(sound, pipeline.error().message);
      return;
    }
    sound->pipeline = std::move(pipeline.value());
    GstBus* bus = gst_element_get_bus(sound->pipeline.get());
    sound->bus_watch.reset(gst_bus_create_watch(bus));
    gst_object_unref(bus);
    g_source_set_callback(sound->bus_watch.get(), G_SOURCE_FUNC(on_bus_message), sound, nullptr);
    g_source_attach(sound->bus_watch.get(), context_);
    sound->start_limit = attach_timeout(kStartLimitMs, on_start_limit, sound);
    sound->play_limit = attach_timeout(kPlayLimitMs, on_play_limit, sound);

    if (gst_element_set_state(sound->pipeline.get(), GST_STATE_PLAYING) ==
        GST_STATE_CHANGE_FAILURE) {
      fail(sound, "the audio output did not start");
    }
  }

 private:
  // A kept pipeline or a new one, holding the sound's bytes at its volume.
  Result<ElementPtr> pipeline_for(const SoundPlay& play) {
    ElementPtr pipeline;
    if (!spare_.empty()) {
      pipeline = std::move(spare_.back());
      spare_.pop_back();
    } else {
      auto built = build();
      if (!built) {
        return built.error();
      }
      pipeline.reset(built.value());
    }
    ElementPtr source(gst_bin_get_by_name(GST_BIN(pipeline.get()), "source"));
    ElementPtr volume(gst_bin_get_by_name(GST_BIN(pipeline.get()), "volume"));
    if (!source || !volume || !play.wav) {
      return make_error("no audio pipeline");
    }
    // The stream holds the bytes for as long as the pipeline reads them.
    auto* kept = new std::shared_ptr<const std::vector<std::uint8_t>>(play.wav);
    GBytesPtr bytes(g_bytes_new_with_free_func(
        (*kept)->data(), (*kept)->size(),
        [](gpointer data) {
          delete static_cast<std::shared_ptr<const std::vector<std::uint8_t>>*>(data);
        },
        kept));
    gtk::GObjectPtr<GInputStream> stream =
        gtk::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
    g_object_set(source.get(), "stream", stream.get(), nullptr);
    g_object_set(volume.get(), "volume", play.volume, nullptr);
    return pipeline;
  }

  Result<GstElement*> build() {
    const std::string description =
        "giostreamsrc name=source ! wavparse ! audioconvert ! audioresample ! "
        "volume name=volume ! " +
        (sink_.empty() ? std::string(kDefaultSink) : sink_);
    GErrorSlot error;
    GstElement* parsed = gst_parse_launch(description.c_str(), error.out());
    if (parsed != nullptr) {
      gst_object_ref_sink(parsed);
    }
    ElementPtr pipeline(parsed);
    if (!pipeline || error.failed()) {
      return make_error(std::string("no audio pipeline: ") + error.message());
    }
    return pipeline.release();
  }

  SourcePtr attach_timeout(guint ms, GSourceFunc callback, gpointer data) {
    SourcePtr source(g_timeout_source_new(ms));
    g_source_set_callback(source.get(), callback, data, nullptr);
    g_source_attach(source.get(), context_);
    return source;
  }

  void fail(Sound* sound, const std::string& why) {
    sound->report(make_error(why));
    finish(sound);
  }

  void finish(Sound* sound) {
    std::unique_ptr<Sound> owned(sound);
    sounds_.erase(sound);
    sound->report(make_error("the sound stopped before it was heard"));
    sound->bus_watch.reset();
    sound->start_limit.reset();
    sound->play_limit.reset();
    if (sound->pipeline) {
      // Only a pipeline that played its stream out is clean: one stopped on the way (a trial,
      // a failure, the time limit) may still hold samples of its sound.
      const bool keep = sound->played_out && !quitting_ && spare_.size() < kSparePipelines;
      // A kept pipeline stays ready, its output open, for a while: sounds close together then
      // cost no new start of the audio output.
      const GstState rest = keep ? GST_STATE_READY : GST_STATE_NULL;
      const bool stopped =
          gst_element_set_state(sound->pipeline.get(), rest) == GST_STATE_CHANGE_SUCCESS;
      // The stream goes now (and the bytes with it); what the bus still holds is of this sound.
      ElementPtr source(gst_bin_get_by_name(GST_BIN(sound->pipeline.get()), "source"));
      if (source) {
        g_object_set(source.get(), "stream", nullptr, nullptr);
      }
      GstBus* bus = gst_element_get_bus(sound->pipeline.get());
      gst_bus_set_flushing(bus, TRUE);
      gst_bus_set_flushing(bus, FALSE);
      gst_object_unref(bus);
      if (keep && stopped) {
        spare_.push_back(std::move(sound->pipeline));
        close_outputs_later();
      } else if (keep) {
        gst_element_set_state(sound->pipeline.get(), GST_STATE_NULL);
      }
    }
    sound->pipeline.reset();
    sound->ended();
  }

  // Once no sound has ended for kOutputLingerMs, the kept pipelines close their outputs.
  void close_outputs_later() {
    output_linger_ = attach_timeout(kOutputLingerMs, on_output_linger, this);
  }

  void close_outputs() {
    for (const auto& pipeline : spare_) {
      gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    }
  }

  static gboolean on_output_linger(gpointer data) {
    auto* worker = static_cast<Worker*>(data);
    worker->close_outputs();
    worker->output_linger_.reset();
    return G_SOURCE_REMOVE;
  }

  static gboolean on_bus_message(GstBus* /*bus*/, GstMessage* message, gpointer data) {
    auto* sound = static_cast<Sound*>(data);
    switch (GST_MESSAGE_TYPE(message)) {
      case GST_MESSAGE_STATE_CHANGED: {
        if (GST_MESSAGE_SRC(message) != GST_OBJECT(sound->pipeline.get())) {
          return G_SOURCE_CONTINUE;
        }
        GstState now = GST_STATE_NULL;
        gst_message_parse_state_changed(message, nullptr, &now, nullptr);
        if (now != GST_STATE_PLAYING) {
          return G_SOURCE_CONTINUE;
        }
        sound->report({});
        sound->start_limit.reset();
        if (!sound->stop_when_started) {
          return G_SOURCE_CONTINUE;
        }
        sound->worker->finish(sound);
        return G_SOURCE_REMOVE;
      }
      case GST_MESSAGE_ERROR: {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        const std::string why = error != nullptr ? error->message : "the sound failed";
        g_clear_error(&error);
        sound->worker->fail(sound, why);
        return G_SOURCE_REMOVE;
      }
      case GST_MESSAGE_EOS:
        sound->played_out = true;
        sound->worker->finish(sound);
        return G_SOURCE_REMOVE;
      default:
        return G_SOURCE_CONTINUE;
    }
  }

  static gboolean on_start_limit(gpointer data) {
    auto* sound = static_cast<Sound*>(data);
    sound->worker->fail(sound, "the audio output did not start in time");
    return G_SOURCE_REMOVE;
  }

  static gboolean on_play_limit(gpointer data) {
    auto* sound = static_cast<Sound*>(data);
    sound->worker->finish(sound);
    return G_SOURCE_REMOVE;
  }

  std::string sink_;
  std::string init_error_;
  GMainContext* context_;
  GMainLoop* loop_;
  // The worker's thread only:
  std::set<Sound*> sounds_;
  std::vector<ElementPtr> spare_;  // stopped, without a stream
  SourcePtr output_linger_;
  bool quitting_ = false;
};

class GstSoundPlayer final : public SoundPlayer {
 public:
  explicit GstSoundPlayer(std::string sink) : worker_(std::make_shared<Worker>(std::move(sink))) {}
  GstSoundPlayer(const GstSoundPlayer&) = delete;
  GstSoundPlayer& operator=(const GstSoundPlayer&) = delete;
  GstSoundPlayer(GstSoundPlayer&&) = delete;
  GstSoundPlayer& operator=(GstSoundPlayer&&) = delete;

  ~GstSoundPlayer() override {
    if (!thread_.joinable()) {
      return;
    }
    worker_->post([](Worker& worker) { worker.quit(); });
    // An audio output that hangs while it closes must not keep the program from ending.
    if (stopped_.wait_for(kStopLimit) == std::future_status::ready) {
      thread_.join();
    } else {
      thread_.detach();
    }
  }

  void play(SoundPlay sound, SoundStarted started, SoundEnded ended) override {
    std::call_once(started_, [this] {
      auto stopped = std::make_shared<std::promise<void>>();
      stopped_ = stopped->get_future();
      thread_ = std::thread([worker = worker_, stopped] { worker->run(*stopped); });
    });
    worker_->post([sound = std::move(sound), started = std::move(started),
                   ended = std::move(ended)](Worker& worker) mutable {
      worker.start(sound, std::move(started), std::move(ended));
    });
  }

 private:
  std::shared_ptr<Worker> worker_;
  std::once_flag started_;
  std::future<void> stopped_;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<SoundPlayer> make_platform_player(std::string sink) {
  return std::make_unique<GstSoundPlayer>(std::move(sink));
}

}  // namespace nuvik::platform::sound
