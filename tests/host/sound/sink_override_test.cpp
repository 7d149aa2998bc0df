// Test builds record their sounds through the sink that NUVIK_AUDIO_SINK names; the product never
// reads it. A GStreamer library built without the test builds' definition would ignore the
// variable silently, and only the tests of the real program would notice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/sound/sound_player.hpp"

namespace nuvik::sound_test {
namespace {

using platform::sound::sink_from_environment;

TEST(SinkOverride, OnlyTestBuildsTakeTheSinkFromTheEnvironment) {
  const std::string sink = "audioconvert ! fakesink sync=true";
  ASSERT_EQ(setenv("NUVIK_AUDIO_SINK", sink.c_str(), 1), 0);  // NOLINT(concurrency-mt-unsafe)
#ifdef NUVIK_AUTOMATION
  EXPECT_EQ(sink_from_environment(), sink);
#else
  EXPECT_EQ(sink_from_environment(), "");
#endif
  ASSERT_EQ(unsetenv("NUVIK_AUDIO_SINK"), 0);  // NOLINT(concurrency-mt-unsafe)
  EXPECT_EQ(sink_from_environment(), "");
}

}  // namespace
}  // namespace nuvik::sound_test
