/*
 * Plays sounds that have their own sources. AudioSourceController starts its source on enable and
 * fades it between its own volume and 0 when the sound setting changes; SoundContainer plays a
 * random source from a list, and SpeakerSoundTrigger plays once when its furniture is placed.
 * Subscriptions and the running fade are kept in members so that they can be ended.
 */
#include "game/services/AudioSourceController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "game/core/DataManager.h"
#include "game/furniture/Furniture.h"

namespace game {
REGISTER_COMPONENT(AudioSourceController)
REGISTER_COMPONENT(SoundContainer)
REGISTER_COMPONENT(SpeakerSoundTrigger)

using eng::audio::AudioSource;

// ---- AudioSourceController ----------------------------------------------------------------

void AudioSourceController::OnEnable() {
  if (!audioSource) audioSource = eng::Ref<AudioSource>(GetComponent<AudioSource>());
  AudioSource* src = audioSource.Get();
  if (!src) {
    eng::Log::Warning("AudioSourceController on " + gameObject()->Path() + " has no audio source");
    return;
  }
  // Must be read before the volume is changed below: with sound off it would otherwise be
  // remembered as 0.
  defaultVolume = src->volume();
  soundChanged_ = DataManager::OnSoundStateChanged().Subscribe([this](bool on) { OnSoundStateChanged(on); });
  // Playback starts even with sound off, at volume 0, so switching sound on only has to fade the
  // volume up.
  src->Play();
  src->SetVolume(DataManager::Sound() ? defaultVolume : 0.f);
}

void AudioSourceController::OnDisable() {
  soundChanged_.Reset();
  // The fade has to end before the volume is restored, or it could go on pulling it towards its
  // old target.
  eng::StopRoutine(activeCoroutine);
  activeCoroutine = {};
  if (AudioSource* src = audioSource.Get()) {
    src->Stop();
    // The source keeps its own volume while it rests, so enabling it again (even with sound off)
    // takes the right volume back.
    src->SetVolume(defaultVolume);
  }
}

void AudioSourceController::OnSoundStateChanged(bool isOn) {
  // Only one fade may run; two with different targets would pull the volume both ways.
  eng::StopRoutine(activeCoroutine);
  activeCoroutine = {};
  if (!audioSource || !gameObject()->activeInHierarchy()) return;
  activeCoroutine = eng::StartRoutine(this, Fade(isOn ? defaultVolume : 0.f));
}

bool AudioSourceController::IsFading() const { return eng::Routines::IsRunning(activeCoroutine); }

eng::Routine AudioSourceController::Fade(float target) {
  for (;;) {
    AudioSource* src = audioSource.Get();
    // Each step covers only part of the gap, so the tolerance is what ends the loop. The source is
    // fetched again each frame because it may have gone meanwhile.
    if (!src || std::fabs(src->volume() - target) <= 0.0001f) break;
    const float v = src->volume();
    // A frame of 0.02 s closes a fifth of the gap: from 1 towards 0 the volume goes 0.8, 0.64,
    // 0.512. The clamp makes frames over 0.1 s land on the target instead of passing it.
    src->SetVolume(v + (target - v) * std::clamp(eng::Time::deltaTime() * 10.f, 0.f, 1.f));
    co_await eng::NextFrame();
  }
}

// ---- SoundContainer -----------------------------------------------------------------------

namespace {
void PlayRandom(const std::vector<eng::Ref<AudioSource>>& list) {
  if (list.empty()) return;
  AudioSource* src = list[static_cast<std::size_t>(eng::Random::Range(0, static_cast<int>(list.size())))].Get();
  if (src) src->Play();
}
}  // namespace

void SoundContainer::PlayPartOneSounds() { PlayRandom(partOneSounds); }
void SoundContainer::PlayPartTwoSounds() { PlayRandom(partTwoSounds); }
void SoundContainer::Test() {
  if (AudioSource* src = TestedClip.Get()) src->Play();
}

// ---- SpeakerSoundTrigger ------------------------------------------------------------------

void SpeakerSoundTrigger::Awake() {
  if (!furnitureData) furnitureData = eng::Ref<Furniture>(GetComponentInParent<Furniture>());
  if (!audioSource) audioSource = eng::Ref<AudioSource>(GetComponent<AudioSource>());
  if (Furniture* f = furnitureData.Get()) {
    placed_ = f->OnFurniturePlaced.Subscribe([this] { OnFurniturePlaced(); });
  } else {
    eng::Log::Warning("SpeakerSoundTrigger on " + gameObject()->Path() + " has no furniture");
  }
}

void SpeakerSoundTrigger::OnFurniturePlaced() {
  // The first placement ends the subscription, and triggered_ also keeps a direct second call from
  // playing again.
  placed_.Reset();
  if (triggered_) return;
  triggered_ = true;
  if (AudioSource* src = audioSource.Get()) src->Play();
}

}  // namespace game
