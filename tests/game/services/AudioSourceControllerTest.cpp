/*
 * Checks how single world sounds follow the sound setting. DataManager::SetSound reaches enabled
 * controllers directly, and each fades its source towards zero or back to the volume it remembers,
 * one step per frame. A faded source keeps playing silently, while disabling the controller stops
 * it. AudioManager works beside this and mutes the mixer groups at once when told to update. The
 * last tests cover sound containers and the speaker that starts its music when placed.
 */
#include <cmath>

#include "ServicesFixture.h"
#include "game/core/DataManager.h"
#include "game/furniture/Furniture.h"
#include "game/services/AudioManager.h"
#include "game/services/AudioSourceController.h"

using eng::audio::AudioSource;
using game::AudioSourceController;
using game::DataManager;

namespace {
class ControllerTest : public ServicesFixture {
 protected:
  // A looping world sound at `volume`, with its controller.
  AudioSourceController* Loop(float volume, const char* name = "Speaker") {
    auto* go = world().CreateObject(name);
    // The object stays inactive while it is put together, so the controller starts with clip, loop
    // and volume already set. Activating it is what begins playback; a controller that woke
    // earlier would remember the wrong volume.
    go->SetActive(false);
    auto* src = go->AddComponent<AudioSource>();
    src->SetClip(Level(0.2f, 2.f));
    src->SetLoop(true);
    src->SetVolume(volume);
    auto* c = go->AddComponent<AudioSourceController>();
    go->SetActive(true);
    return c;
  }
  // Frames until the fade ends (at most `limit`); -1 if it does not.
  int FramesUntilFadeEnds(AudioSourceController* c, int limit = 600) {
    // The check comes before the step, so a fade that is already over gives 0. The default limit
    // of 600 frames is ten seconds at 1/60.
    for (int i = 0; i < limit; ++i) {
      if (!c->IsFading()) return i;
      Frames(1);
    }
    return -1;
  }
};
}  // namespace

TEST_F(ControllerTest, PlaysAtItsOwnVolumeOrSilentWhenSoundIsOff) {
  auto* on = Loop(0.6f, "On");
  EXPECT_TRUE(on->audioSource->isPlaying());
  EXPECT_FLOAT_EQ(on->defaultVolume, 0.6f);
  EXPECT_FLOAT_EQ(on->audioSource->volume(), 0.6f);
  // Set before the second sound exists, so that one starts silent without a fade and must still
  // remember 0.6 for later.
  DataManager::SetSound(false);
  auto* off = Loop(0.6f, "Off");
  EXPECT_TRUE(off->audioSource->isPlaying());
  EXPECT_EQ(off->audioSource->volume(), 0.f);
  EXPECT_FLOAT_EQ(off->defaultVolume, 0.6f);
}

TEST_F(ControllerTest, FadesFollowTheFrameTimeReachTheTargetAndStop) {
  auto* c = Loop(0.8f);
  // Gives the engine a last frame time of 1/60, which the immediate first step of the fade uses.
  Frames(2);
  DataManager::SetSound(false);
  // The first step runs at once with the last frame's time: 0.8 * (1 - 10/60).
  EXPECT_NEAR(c->audioSource->volume(), 0.8f * 5 / 6, 1e-5f);
  Frames(1);
  // Each step removes 10/60 of what is left, so the factor 5/6 applies twice: 0.8 * 25/36 = 0.556.
  // The volume only approaches its target, hence the small tolerances below. From 0.8 it takes 50
  // such steps to get under 1e-4.
  EXPECT_NEAR(c->audioSource->volume(), 0.8f * 25 / 36, 1e-5f);
  const int frames = FramesUntilFadeEnds(c);
  ASSERT_GE(frames, 0);
  EXPECT_LE(c->audioSource->volume(), 1e-4f);
  const float settled = c->audioSource->volume();
  Frames(30);
  EXPECT_EQ(c->audioSource->volume(), settled);  // stopped: nothing moves it any more
  EXPECT_TRUE(c->audioSource->isPlaying());     // silent, not stopped

  DataManager::SetSound(true);
  ASSERT_GE(FramesUntilFadeEnds(c), 0);
  EXPECT_NEAR(c->audioSource->volume(), 0.8f, 1e-4f);
}

TEST_F(ControllerTest, AChangeMidFadeTurnsTheFadeAround) {
  auto* c = Loop(1.f);
  Frames(1);
  DataManager::SetSound(false);
  Frames(5);
  const float midway = c->audioSource->volume();
  // The immediate step and five frames make six steps, (5/6)^6 = 0.33. That is far enough from
  // both ends for the turn to be visible.
  ASSERT_GT(midway, 0.1f);
  ASSERT_TRUE(c->IsFading());
  DataManager::SetSound(true);
  Frames(1);
  EXPECT_GT(c->audioSource->volume(), midway);  // the fade down no longer runs
  ASSERT_GE(FramesUntilFadeEnds(c), 0);
  EXPECT_NEAR(c->audioSource->volume(), 1.f, 1e-4f);
}

TEST_F(ControllerTest, LargeFramesJumpStraightToTheTarget) {
  auto* c = Loop(0.5f);
  // 0.2 * 10 = 2 is capped at a full step. Without the cap the volume would overshoot to 0.5 * (1
  // - 2) = -0.5.
  Frames(1, 0.2f);  // frame time * 10 >= 1
  DataManager::SetSound(false);
  EXPECT_EQ(c->audioSource->volume(), 0.f);
  Frames(1, 0.2f);
  EXPECT_FALSE(c->IsFading());
}

TEST_F(ControllerTest, SoundOffMutesBothGroupsAndFadesEveryWorldSound) {
  auto* camera = world().CreateObject("Camera");
  camera->AddComponent<eng::audio::AudioListener>();
  auto* manager = world().CreateObject("Audio")->AddComponent<game::AudioManager>();
  manager->Initialize();
  auto* a = Loop(0.3f, "A");
  auto* b = Loop(0.9f, "B");
  // One sound is moved to the music group so that both groups take part in the mix: 0.2 * 0.3 +
  // 0.2 * 0.9 = 0.24.
  b->audioSource->SetOutputAudioMixerGroup("Music");
  Frames(1);
  EXPECT_NEAR(Heard(), 0.2f * 0.3f + 0.2f * 0.9f, 1e-4f);

  // What the settings toggle does.
  DataManager::SetSound(false);
  manager->UpdateAudioStates();
  EXPECT_EQ(Db("Music_Volume"), -80.f);
  EXPECT_EQ(Db("Sound_Volume"), -80.f);
  // Exact silence while both fades are still under way: after two steps `a` is only down to about
  // 0.21. The muted groups cause it, not the fades.
  EXPECT_EQ(Heard(), 0.f);
  ASSERT_GE(FramesUntilFadeEnds(a), 0);
  ASSERT_GE(FramesUntilFadeEnds(b), 0);
  EXPECT_LE(a->audioSource->volume(), 1e-4f);
  EXPECT_LE(b->audioSource->volume(), 1e-4f);

  DataManager::SetSound(true);
  manager->UpdateAudioStates();
  ASSERT_GE(FramesUntilFadeEnds(a), 0);
  ASSERT_GE(FramesUntilFadeEnds(b), 0);
  EXPECT_NEAR(a->audioSource->volume(), 0.3f, 1e-4f);  // each its own volume
  EXPECT_NEAR(b->audioSource->volume(), 0.9f, 1e-4f);
  EXPECT_NEAR(Heard(), 0.2f * 0.3f + 0.2f * 0.9f, 1e-3f);
}

TEST_F(ControllerTest, DisabledControllersStopAndStopListening) {
  auto* c = Loop(0.7f);
  Frames(1);
  DataManager::SetSound(false);
  Frames(3);
  // Disabling in mid fade has to end the fade as well as the playback, or the fade would go on
  // changing a stopped source.
  c->SetEnabled(false);
  EXPECT_FALSE(c->audioSource->isPlaying());
  EXPECT_FALSE(c->IsFading());
  DataManager::SetSound(true);
  EXPECT_FALSE(c->IsFading());  // no longer listening
  EXPECT_FALSE(c->audioSource->isPlaying());

  // Enabled again while sound is off: still knows its own volume.
  DataManager::SetSound(false);
  c->SetEnabled(true);
  EXPECT_TRUE(c->audioSource->isPlaying());
  EXPECT_EQ(c->audioSource->volume(), 0.f);
  // The fade had brought the source down to about 0.34 when it was disabled. Reading the volume
  // afresh on enabling would lose the original 0.7.
  EXPECT_FLOAT_EQ(c->defaultVolume, 0.7f);
  DataManager::SetSound(true);
  ASSERT_GE(FramesUntilFadeEnds(c), 0);
  EXPECT_NEAR(c->audioSource->volume(), 0.7f, 1e-4f);
}

TEST_F(ControllerTest, AnObjectSwitchedOffMidFadeLeavesNothingRunning) {
  auto* c = Loop(0.7f);
  Frames(1);
  DataManager::SetSound(false);
  c->gameObject()->SetActive(false);
  EXPECT_FALSE(c->IsFading());
  Frames(5);
  DataManager::SetSound(true);  // not listening while inactive
  Frames(1);
  // Destroy is followed by a frame so that the removal is carried out before the setting changes
  // again. A listener left behind would then be called on a destroyed object.
  world().Destroy(c->gameObject());
  Frames(1);
  DataManager::SetSound(false);  // gone: nothing to call
  Frames(1);
}

TEST_F(ControllerTest, WithoutASourceItWarnsAndDoesNothing) {
  eng::LogCapture log;
  auto* c = world().CreateObject("Empty")->AddComponent<AudioSourceController>();
  DataManager::SetSound(false);
  // The setting change and two frames must add no further warning, nor start a fade without a
  // source.
  Frames(2);
  EXPECT_FALSE(c->IsFading());
  EXPECT_EQ(log.CountLevel(eng::LogLevel::Warning), 1) << log.Joined();
}

// ---- sound containers and speakers ----------------------------------------------------------

TEST_F(ControllerTest, ContainersPlayOneSourceOfAGroup) {
  auto* go = world().CreateObject("Cabin");
  auto* container = go->AddComponent<game::SoundContainer>();
  std::vector<AudioSource*> one;
  for (int i = 0; i < 3; ++i) {
    auto* src = world().CreateObject("Part one " + std::to_string(i), go)->AddComponent<AudioSource>();
    src->SetClip(Level(0.1f));
    one.push_back(src);
    container->partOneSounds.emplace_back(src);
  }
  auto* tested = go->AddComponent<AudioSource>();
  tested->SetClip(Level(0.1f));
  container->TestedClip = eng::Ref<AudioSource>(tested);
  container->PlayPartOneSounds();
  // Counts the playing sources without asking which one was picked, so the test does not depend on
  // the choice.
  int playing = 0;
  for (auto* s : one) playing += s->isPlaying() ? 1 : 0;
  EXPECT_EQ(playing, 1);
  container->PlayPartTwoSounds();  // empty: nothing
  container->Test();
  EXPECT_TRUE(tested->isPlaying());
}

TEST_F(ControllerTest, ASpeakerStartsItsMusicOnlyTheFirstTimeItIsPlaced) {
  auto* go = world().CreateObject("Speaker");
  go->SetActive(false);
  auto* furniture = go->AddComponent<game::Furniture>();
  auto* src = go->AddComponent<AudioSource>();
  src->SetClip(Level(0.1f, 5.f));
  src->SetLoop(true);
  auto* trigger = go->AddComponent<game::SpeakerSoundTrigger>();
  go->SetActive(true);
  EXPECT_FALSE(src->isPlaying());
  furniture->OnFurniturePlaced();
  EXPECT_TRUE(src->isPlaying());
  EXPECT_TRUE(trigger->IsTriggered());
  Frames(30);
  // Thirty frames are 0.5 s, well inside the 5 s clip, so the position has moved on and has not
  // wrapped round.
  const float at = src->time();
  ASSERT_GT(at, 0.4f);
  // Picked up and placed again: it does not start over.
  furniture->OnFurniturePlaced();
  // No frame runs between the two readings, so the position must be identical; a restart would put
  // it back to 0.
  EXPECT_FLOAT_EQ(src->time(), at);
  // The trigger takes its listener off the event after the first placement, which is why later
  // ones cannot reach it.
  EXPECT_FALSE(furniture->OnFurniturePlaced.HasListeners());
}
