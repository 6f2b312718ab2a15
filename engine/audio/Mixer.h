#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/Clip.h"
#include "engine/audio/RingBuffer.h"
#include "engine/core/Math.h"

namespace eng::audio {

using SourceId = uint32_t;
constexpr SourceId kNoSource = 0;

// The game's mixer. Everything here runs on the game thread: Update(dt) once per frame advances
// every playing source by dt of game time and mixes dt * SampleRate() stereo frames into the
// output ring, which an AudioDevice drains on its own thread. With no device the mixer behaves
// the same (playheads follow game time, sounds end on time) and the ring simply drops its oldest
// frames, so headless runs and tests are exact and deterministic.
//
// Groups form a chain towards "Master"; "Music" and "Sound Effects" exist from the start, with
// the exposed parameters "Master_Volume", "Music_Volume" and "Sound_Volume" in dB
// (0 = full, -80 = silent). Misuse (unknown names or ids, NaN values) is logged once and ignored.
class Mixer {
 public:
  static constexpr float kSilentDb = -80.f;
  static constexpr float kMaxDb = 20.f;
  static constexpr int kMaxOneShotsPerSource = 32;

  explicit Mixer(int sampleRate = 44100);
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;
  int SampleRate() const { return rate_; }

  // ---- groups and exposed parameters ----
  // Adds a group under `parent`; false (and a warning) if it exists or the parent does not.
  bool AddGroup(std::string_view name, std::string_view parent = "Master");
  bool HasGroup(std::string_view name) const;
  // Publishes a group's volume under a parameter name.
  bool ExposeParameter(std::string_view param, std::string_view group);
  // dB in [-80, 20]; values outside are clamped, -80 or below is silence.
  bool SetFloat(std::string_view param, float dB);
  bool GetFloat(std::string_view param, float& dB) const;
  // Linear gain of a group including its parents (0 for an unknown group).
  float GroupGain(std::string_view group) const;

  // ---- sources ----
  // A source in `group` (an unknown group logs and falls back to "Sound Effects").
  SourceId CreateSource(std::string_view group = "Sound Effects");
  void DestroySource(SourceId id);
  bool IsValid(SourceId id) const;
  bool SetGroup(SourceId id, std::string_view group);

  // Sets the clip and plays it from the start (restarting if it was playing).
  void Play(SourceId id, ClipPtr clip);
  // Plays the source's current clip from the start.
  void Play(SourceId id);
  // Plays the clip on top of whatever the source plays; one-shots overlap, follow the source's
  // volume, pitch and position, never loop, and end with Stop.
  void PlayOneShot(SourceId id, ClipPtr clip, float volumeScale = 1.f);
  void Stop(SourceId id);
  void Pause(SourceId id);
  void UnPause(SourceId id);
  // True while the clip or a one-shot plays (false while paused).
  bool IsPlaying(SourceId id) const;
  bool IsPaused(SourceId id) const;
  // Changes the clip; a different clip stops what was playing.
  void SetClip(SourceId id, ClipPtr clip);
  ClipPtr GetClip(SourceId id) const;
  // 0..1
  void SetVolume(SourceId id, float volume);
  float GetVolume(SourceId id) const;
  // Playback rate by resampling, 0.5..2 (2 = an octave up and half the duration).
  void SetPitch(SourceId id, float pitch);
  float GetPitch(SourceId id) const;
  void SetLoop(SourceId id, bool loop);
  bool GetLoop(SourceId id) const;
  // Playhead of the clip in its own seconds (0 when stopped).
  float Time(SourceId id) const;
  void SetTime(SourceId id, float seconds);

  // ---- simple 3D: inverse-distance attenuation between min and max distance (silent beyond
  // max), and a stereo pan from the listener's right vector. Blend 0 = plain stereo, 1 = full 3D.
  void SetPosition(SourceId id, const Vec3& position);
  void SetSpatialBlend(SourceId id, float blend);
  void SetDistanceRange(SourceId id, float minDistance, float maxDistance);
  void SetListener(const Vec3& position, const Quat& rotation);
  // A fire-and-forget 3D source at `position`, destroyed once the clip has played.
  SourceId PlayClipAtPoint(ClipPtr clip, const Vec3& position, float volume = 1.f,
                           std::string_view group = "Sound Effects");

  // ---- frame and output ----
  void Update(float dt);
  // The ring an AudioDevice drains (shared so either may outlive the other).
  std::shared_ptr<RingBuffer> Output() const { return ring_; }
  // Reads mixed frames like a device would (tests, capture); returns frames that were real.
  std::size_t Pull(float* interleaved, std::size_t frames) { return ring_->Read(interleaved, frames); }
  // How much mixed audio the ring holds at most (latency); default 60 ms.
  void SetLead(float seconds);
  float Lead() const;
  // Off: Update only advances playheads and writes nothing (headless runs that want no mixing
  // cost). Timing is identical either way.
  void SetRenderEnabled(bool on) { render_ = on; }
  bool RenderEnabled() const { return render_; }
  int SourceCount() const { return static_cast<int>(sources_.size()); }
  // Voices being mixed: playing clips, one-shots, and short fade-outs of stopped ones.
  int VoiceCount() const;
  // Clips started so far (plays and one-shots), for tests that listen for a sound.
  uint64_t PlaysStarted() const { return playsStarted_; }

 private:
  struct Group {
    std::string name;
    int parent = -1;
    float dB = 0.f;
  };
  struct Voice {
    ClipPtr clip;
    double pos = 0;   // in clip samples
    float scale = 1;  // one-shot volume scale
    float gl = -1, gr = -1;  // gains applied at the end of the last mix (< 0: not mixed yet)
  };
  struct Source {
    SourceId id = kNoSource;
    int group = 0;
    ClipPtr clip;
    Voice main;
    bool mainActive = false;
    std::vector<Voice> shots;
    bool paused = false;
    float volume = 1.f, pitch = 1.f;
    bool loop = false;
    Vec3 position{0.f};
    float blend = 0.f, minDistance = 1.f, maxDistance = 50.f;
    bool autoDestroy = false;
  };
  struct Tail {  // a stopped voice fading out over a few milliseconds, so a stop never clicks
    Voice voice;
    double step = 1;
    bool loop = false;
    int left = 0;
  };

  int FindGroup(std::string_view name) const;
  Source* Find(SourceId id);
  const Source* Find(SourceId id) const;
  Source* FindOrWarn(SourceId id);
  void WarnOnce(const std::string& key, const std::string& text) const;
  void Release(Voice& v, double step, bool loop);
  double Step(const Source& s, const Voice& v) const;
  void SourceGains(const Source& s, const std::vector<float>& groupGains, float& l, float& r) const;
  void Advance(long frames);
  void Mix(long frames);
  bool MixVoice(Voice& v, double step, bool loop, float targetL, float targetR, long frames);

  int rate_;
  std::vector<Group> groups_;
  std::vector<std::pair<std::string, int>> params_;
  std::vector<Source> sources_;  // sorted by id
  std::vector<Tail> tails_;
  SourceId nextId_ = 1;
  Vec3 listenerPos_{0.f};
  Quat listenerRot_{1.f, 0.f, 0.f, 0.f};
  double carry_ = 0;
  bool render_ = true;
  uint64_t playsStarted_ = 0;
  std::shared_ptr<RingBuffer> ring_;
  std::vector<float> mix_;
  mutable std::set<std::string, std::less<>> warned_;
};

}  // namespace eng::audio
