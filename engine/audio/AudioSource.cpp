/*
 * Keeps a sound's settings on the component and mirrors them into a source of the running world's
 * mixer. Play and PlayOneShot get that source from Source(), which makes it when needed and hands
 * over the stored settings with Apply. Setters store their value and forward it while the source
 * is Live. LateUpdate keeps a blended source at its object, and AudioListener gives the mixer the
 * pose to hear from.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace eng::audio {
REGISTER_COMPONENT(AudioSource)
REGISTER_COMPONENT(AudioListener)

void AudioSource::Fields(FieldVisitor& v) {
  v("clip", clip_)("volume", volume_)("pitch", pitch_)("loop", loop_)("mute", mute_)("playOnAwake", playOnAwake)(
      "outputAudioMixerGroup", group_)("spatialBlend", blend_)("minDistance", minDistance_)("maxDistance", maxDistance_);
  // Loaded values bypass the setters, so the same ranges are enforced here, with non-finite ones
  // going back to the defaults.
  if (v.Reading()) {
    volume_ = std::isfinite(volume_) ? std::clamp(volume_, 0.f, 1.f) : 1.f;
    pitch_ = std::isfinite(pitch_) ? std::clamp(pitch_, 0.5f, 2.f) : 1.f;
    blend_ = std::isfinite(blend_) ? std::clamp(blend_, 0.f, 1.f) : 0.f;
    if (Live()) Apply();
  }
}

// An id means something only in the mixer that made it. After a change of world the same number
// could name another source, so the generation has to match too.
bool AudioSource::Live() const { return id_ != kNoSource && generation_ == Audio::Generation(); }

SourceId AudioSource::Source() {
  Mixer& m = Audio::GetMixer();
  // Covers a first use, a new world's mixer, and a source the mixer has since dropped.
  if (id_ == kNoSource || generation_ != Audio::Generation() || !m.IsValid(id_)) {
    id_ = m.CreateSource(group_);
    generation_ = Audio::Generation();
    Apply();
  }
  return id_;
}

void AudioSource::Apply() {
  Mixer& m = Audio::GetMixer();
  m.SetGroup(id_, group_);
  m.SetVolume(id_, mute_ ? 0.f : volume_);
  m.SetPitch(id_, pitch_);
  m.SetLoop(id_, loop_);
  m.SetSpatialBlend(id_, blend_);
  // Distances read from data are not clamped in Fields; an unusable pair is held back and the
  // mixer source keeps the range it has.
  if (maxDistance_ > minDistance_ && minDistance_ > 0) m.SetDistanceRange(id_, minDistance_, maxDistance_);
  // The mixer ignores a clip it already has, so applying settings again does not interrupt
  // playback. A different clip stops the main voice.
  m.SetClip(id_, clip_);
  Place();
}

void AudioSource::Place() {
  if (blend_ > 0.f && gameObject()) Audio::GetMixer().SetPosition(id_, transform()->position());
}

bool AudioSource::Usable(const char* what) {
  if (gameObject() && IsActiveAndEnabled()) return true;
  // Warns once per component, so a call repeated each frame does not fill the log.
  if (!warnedInactive_) {
    warnedInactive_ = true;
    Log::Warning(std::string("AudioSource: cannot ") + what + " on a disabled audio source (" +
                 (gameObject() ? gameObject()->Path() : std::string("no object")) + ")");
  }
  return false;
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip_) Play();
}

void AudioSource::OnDisable() {
  if (Live()) Audio::GetMixer().Stop(id_);
}

void AudioSource::OnDestroy() {
  if (Live()) Audio::GetMixer().DestroySource(id_);
  // With the id cleared Live is false, so later setters change just the component.
  id_ = kNoSource;
}

void AudioSource::LateUpdate() {
  if (blend_ > 0.f && Live()) Place();
}

void AudioSource::Play() {
  if (!Usable("play")) return;
  const SourceId id = Source();
  // The object may have moved since its last LateUpdate, so the sound starts from where it is now.
  Place();
  Audio::GetMixer().Play(id, clip_);
}

void AudioSource::PlayOneShot(ClipPtr clip, float volumeScale) {
  if (!Usable("play a one-shot")) return;
  const SourceId id = Source();
  Place();
  Audio::GetMixer().PlayOneShot(id, std::move(clip), volumeScale);
}

void AudioSource::Stop() {
  if (Live()) Audio::GetMixer().Stop(id_);
}

void AudioSource::Pause() {
  if (Live()) Audio::GetMixer().Pause(id_);
}

void AudioSource::UnPause() {
  if (Live()) Audio::GetMixer().UnPause(id_);
}

bool AudioSource::isPlaying() const {
  return Live() && Audio::GetMixer().IsPlaying(id_);
}

void AudioSource::SetClip(ClipPtr clip) {
  clip_ = std::move(clip);
  if (Live()) Audio::GetMixer().SetClip(id_, clip_);
}

void AudioSource::SetVolume(float v) {
  // std::clamp lets NaN through, so it is turned away first and the old volume stays.
  if (std::isnan(v)) return;
  volume_ = std::clamp(v, 0.f, 1.f);
  if (Live()) Audio::GetMixer().SetVolume(id_, mute_ ? 0.f : volume_);
}

void AudioSource::SetPitch(float p) {
  if (std::isnan(p)) return;
  pitch_ = std::clamp(p, 0.5f, 2.f);
  if (Live()) Audio::GetMixer().SetPitch(id_, pitch_);
}

void AudioSource::SetLoop(bool on) {
  loop_ = on;
  if (Live()) Audio::GetMixer().SetLoop(id_, on);
}

// Muting sends 0 to the mixer but leaves volume_ alone, so unmuting brings back the level,
// including one set while muted.
void AudioSource::SetMute(bool on) {
  mute_ = on;
  if (Live()) Audio::GetMixer().SetVolume(id_, mute_ ? 0.f : volume_);
}

void AudioSource::SetOutputAudioMixerGroup(std::string_view group) {
  if (!Audio::GetMixer().HasGroup(group)) {
    Log::Warning("AudioSource: no mixer group '" + std::string(group) + "'");
    return;
  }
  group_ = std::string(group);
  if (Live()) Audio::GetMixer().SetGroup(id_, group_);
}

void AudioSource::SetSpatialBlend(float b) {
  if (std::isnan(b)) return;
  blend_ = std::clamp(b, 0.f, 1.f);
  if (Live()) {
    Audio::GetMixer().SetSpatialBlend(id_, blend_);
    Place();
  }
}

void AudioSource::SetDistanceRange(float minDistance, float maxDistance) {
  // The comparisons are negated so that NaN, which fails them all, is rejected as well.
  if (!(minDistance > 0) || !(maxDistance > minDistance) || !std::isfinite(maxDistance)) {
    Log::Warning("AudioSource: bad distance range, ignored");
    return;
  }
  minDistance_ = minDistance;
  maxDistance_ = maxDistance;
  if (Live())
    Audio::GetMixer().SetDistanceRange(id_, minDistance_, maxDistance_);
}

float AudioSource::time() const {
  return Live() ? Audio::GetMixer().Time(id_) : 0.f;
}

void AudioSource::SetTime(float seconds) {
  if (Live()) Audio::GetMixer().SetTime(id_, seconds);
}

SourceId AudioSource::PlayClipAtPoint(ClipPtr clip, const Vec3& position, float volume) {
  return Audio::GetMixer().PlayClipAtPoint(std::move(clip), position, volume);
}

// Sets the pose at once, so sounds mixed before the first LateUpdate are already heard from this
// object.
void AudioListener::OnEnable() { LateUpdate(); }

void AudioListener::LateUpdate() {
  Audio::GetMixer().SetListener(transform()->position(), transform()->rotation());
}

}  // namespace eng::audio
