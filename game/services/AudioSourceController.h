#pragma once
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/routine/Routine.h"

namespace game {

class Furniture;

// Keeps a looping world sound (a speaker, running water) in step with the sound setting: it plays
// while enabled and glides to silence when sound is turned off, back to its own volume when on.
class AudioSourceController : public eng::Component {
  TYPE_INFO(AudioSourceController, eng::Component)
 public:
  // This object's source unless set.
  eng::Ref<eng::audio::AudioSource> audioSource;
  // The source's volume with sound on, taken when enabled.
  float defaultVolume = 1.f;
  eng::RoutineHandle activeCoroutine;

  void Fields(eng::FieldVisitor& v) override { v("audioSource", audioSource); }
  void OnEnable() override;
  void OnDisable() override;
  void OnSoundStateChanged(bool isOn);
  bool IsFading() const;

 private:
  eng::Routine Fade(float target);
  eng::Event<bool>::Subscription soundChanged_;
};

// The sounds of a visit (a cabin's door and flush, a sink's water): two groups, each played by
// picking one of its sources at random, and one to try out.
class SoundContainer : public eng::Component {
  TYPE_INFO(SoundContainer, eng::Component)
 public:
  std::vector<eng::Ref<eng::audio::AudioSource>> partOneSounds, partTwoSounds;
  eng::Ref<eng::audio::AudioSource> TestedClip;

  void Fields(eng::FieldVisitor& v) override {
    v("partOneSounds", partOneSounds)("partTwoSounds", partTwoSounds)("TestedClip", TestedClip);
  }
  void PlayPartOneSounds();
  void PlayPartTwoSounds();
  void Test();
};

// A speaker starts its music the first time its furniture is placed, and only then.
class SpeakerSoundTrigger : public eng::Component {
  TYPE_INFO(SpeakerSoundTrigger, eng::Component)
 public:
  // The furniture it sits on (the nearest one up the hierarchy unless set).
  eng::Ref<Furniture> furnitureData;
  eng::Ref<eng::audio::AudioSource> audioSource;

  void Fields(eng::FieldVisitor& v) override { v("furnitureData", furnitureData)("audioSource", audioSource); }
  void Awake() override;
  bool IsTriggered() const { return triggered_; }

 private:
  void OnFurniturePlaced();
  eng::Event<>::Subscription placed_;
  bool triggered_ = false;
};

}  // namespace game
