#pragma once
// Sound on world objects: AudioSource plays clips through the run's mixer (Audio::GetMixer()),
// AudioListener puts the ears where its object is.
//
// In data:
//   {"type": "AudioSource", "clip": "rain", "volume": 0.8, "loop": true,
//    "playOnAwake": true, "outputAudioMixerGroup": "Music", "spatialBlend": 1,
//    "minDistance": 1, "maxDistance": 15}
// A clip is named by its sound (Sounds::Get); lists of clips are lists of names.
#include <string>
#include <string_view>

#include "engine/audio/Mixer.h"
#include "engine/audio/Sounds.h"
#include "engine/core/Component.h"

namespace eng {

template <>
struct FieldCodec<audio::ClipPtr> {
  static void Read(FieldVisitor&, const Json& j, audio::ClipPtr& clip) {
    if (j.is_string()) {
      const auto& name = j.get_ref<const std::string&>();
      clip = name.empty() ? nullptr : audio::Sounds::Get(name);
    } else if (j.is_null()) {
      clip = nullptr;
    }
  }
  static Json Write(FieldVisitor&, const audio::ClipPtr& clip) { return clip ? Json(clip->name) : Json(nullptr); }
};

namespace audio {

// One voice on a world object (plus any number of overlapping one-shots). Settings live on the
// component and are handed to a mixer source made on first use. Disabling the component stops
// it; enabling it again plays from the start when playOnAwake is set.
class AudioSource : public Component {
  TYPE_INFO(AudioSource, Component)
 public:
  bool playOnAwake = false;

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void LateUpdate() override;

  // Plays the clip from the start (restarting it). Only while active and enabled.
  void Play();
  // Plays `clip` over whatever plays, at volume * volumeScale; it follows the source's volume,
  // pitch and position.
  void PlayOneShot(ClipPtr clip, float volumeScale = 1.f);
  void Stop();
  void Pause();
  void UnPause();
  bool isPlaying() const;

  ClipPtr clip() const { return clip_; }
  void SetClip(ClipPtr clip);
  // 0..1
  float volume() const { return volume_; }
  void SetVolume(float v);
  // 0.5..2
  float pitch() const { return pitch_; }
  void SetPitch(float p);
  bool loop() const { return loop_; }
  void SetLoop(bool on);
  bool mute() const { return mute_; }
  void SetMute(bool on);
  // The mixer group the source plays into ("Sound Effects" unless set).
  const std::string& outputAudioMixerGroup() const { return group_; }
  void SetOutputAudioMixerGroup(std::string_view group);
  // 0 = plain stereo, 1 = placed in the world.
  float spatialBlend() const { return blend_; }
  void SetSpatialBlend(float b);
  float minDistance() const { return minDistance_; }
  float maxDistance() const { return maxDistance_; }
  void SetDistanceRange(float minDistance, float maxDistance);
  // Seconds into the clip.
  float time() const;
  void SetTime(float seconds);

  // The mixer source behind this component (made now if needed).
  SourceId Source();

  // A fire-and-forget sound placed in the world.
  static SourceId PlayClipAtPoint(ClipPtr clip, const Vec3& position, float volume = 1.f);

 private:
  // A mixer source of the current mixer was made for this component.
  bool Live() const;
  bool Usable(const char* what);
  void Apply();
  void Place();

  ClipPtr clip_;
  float volume_ = 1.f, pitch_ = 1.f;
  bool loop_ = false, mute_ = false;
  std::string group_ = "Sound Effects";
  float blend_ = 0.f, minDistance_ = 1.f, maxDistance_ = 50.f;
  SourceId id_ = kNoSource;
  uint64_t generation_ = 0;
  bool warnedInactive_ = false;
};

// The ears of the game: the mixer hears from this object's position and orientation (usually on
// the main camera). With several, the last one updated wins.
class AudioListener : public Component {
  TYPE_INFO(AudioListener, Component)
 public:
  void OnEnable() override;
  void LateUpdate() override;
};

}  // namespace audio
}  // namespace eng
