#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"

using namespace eng::audio;

namespace {
class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
};

ClipPtr Tone() {
  auto c = std::make_shared<Clip>();
  c->samples.assign(44100, 0.25f);
  return c;
}
}  // namespace

TEST_F(DeviceTest, OpensTheDummyDriverAndDrainsTheMixer) {
  Mixer mixer;
  AudioDevice device;
  if (!device.Open(mixer)) GTEST_SKIP() << "no audio driver here: " << SDL_GetError();
  EXPECT_TRUE(device.IsOpen());
  if (std::string(std::getenv("SDL_AUDIODRIVER")) == "dummy") {
    EXPECT_EQ(device.Driver(), "dummy");
  }

  const SourceId s = mixer.CreateSource();
  mixer.Play(s, Tone());
  mixer.SetLead(0.2f);
  mixer.Update(0.2f);
  ASSERT_GT(mixer.Output()->Size(), 0u);
  // The device's thread takes frames from the ring at its own pace.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (mixer.Output()->Size() > 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(mixer.Output()->Size(), 0u);

  device.Close();
  EXPECT_FALSE(device.IsOpen());
  EXPECT_EQ(device.Driver(), "");
  device.Close();  // twice is fine
}

// Reopening moves the device to the new mixer: it drains the new ring and no longer the old
// one. Both mixers may then go while the device runs (it holds the ring it drains).
TEST_F(DeviceTest, ReopeningDrainsTheNewMixerOnlyAndTheMixersMayGoFirst) {
  AudioDevice device;
  {
    Mixer first;
    if (!device.Open(first)) GTEST_SKIP() << "no audio driver here";
    Mixer second;
    ASSERT_TRUE(device.Open(second));
    EXPECT_TRUE(device.IsOpen());
    for (Mixer* m : {&first, &second}) {
      m->Play(m->CreateSource(), Tone());
      m->SetLead(0.2f);
      m->Update(0.2f);
      ASSERT_GT(m->Output()->Size(), 0u);
    }
    const size_t oldRing = first.Output()->Size();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (second.Output()->Size() > 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(second.Output()->Size(), 0u) << "the new mixer is not drained";
    EXPECT_EQ(first.Output()->Size(), oldRing) << "the old mixer is still drained";
  }
  EXPECT_TRUE(device.IsOpen());
  device.Close();
  EXPECT_FALSE(device.IsOpen());
}
