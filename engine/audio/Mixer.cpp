/*
 * Turns playing sources into stereo frames. Calls such as Play and SetVolume change the state of
 * sources, voices and groups; Update then turns elapsed time into a frame count and either moves
 * the playheads or has Mix add the voices into mix_, which goes to the ring. A voice cut while
 * sounding leaves a copy in tails_ that fades out, so the cut does not click. Gains ramp across a
 * block from the last ones used, and a negative gain marks a voice not mixed yet.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace eng::audio {
namespace {
constexpr int kTailFrames = 256;  // ~6 ms fade when a voice is cut
constexpr float kDefaultLead = 0.06f;

// A step of 20 dB is a factor of ten, so 0 dB gives 1 and +6 dB about 2. At kSilentDb the gain is
// exactly 0, not just very small.
float DbGain(float dB) { return dB <= Mixer::kSilentDb ? 0.f : std::pow(10.f, dB / 20.f); }

// Transparent below the knee, rounding off towards 1 above it: a loud pile-up never hard-clips.
float SoftClip(float x) {
  // For x = 1 the excess of 0.2 scales to 1, tanh gives 0.76 and the result is about 0.95. The
  // curve leaves the knee with slope 1, so there is no corner in the sound.
  constexpr float knee = 0.8f;
  const float a = std::fabs(x);
  if (a <= knee) return x;
  const float y = knee + (1.f - knee) * std::tanh((a - knee) / (1.f - knee));
  return x < 0 ? -y : y;
}
}  // namespace

// The ring holds the default lead: 0.06 s at 44100 Hz is about 2646 frames.
Mixer::Mixer(int sampleRate)
    : rate_(sampleRate > 0 ? sampleRate : 44100),
      ring_(std::make_shared<RingBuffer>(static_cast<std::size_t>(kDefaultLead * static_cast<float>(rate_)))) {
  if (sampleRate <= 0) Log::Warning("Mixer: bad sample rate " + std::to_string(sampleRate) + ", using 44100");
  // Parent -1 ends the walk in GroupGain. Parameters, sources and child groups refer to groups by
  // index, so the order here matters.
  groups_.push_back({"Master", -1, 0.f});
  groups_.push_back({"Music", 0, 0.f});
  groups_.push_back({"Sound Effects", 0, 0.f});
  params_ = {{"Master_Volume", 0}, {"Music_Volume", 1}, {"Sound_Volume", 2}};
}

void Mixer::WarnOnce(const std::string& key, const std::string& text) const {
  // The insert succeeds just for a new key, so a problem that recurs each frame is logged once.
  if (warned_.insert(key).second) Log::Warning(text);
}

// ---- groups ---------------------------------------------------------------------------------

int Mixer::FindGroup(std::string_view name) const {
  for (std::size_t i = 0; i < groups_.size(); ++i)
    if (groups_[i].name == name) return static_cast<int>(i);
  return -1;
}

bool Mixer::AddGroup(std::string_view name, std::string_view parent) {
  const int p = FindGroup(parent);
  // The parent has to exist already and new groups go at the end, so a parent's index is below its
  // child's and the walk up to Master cannot loop.
  if (name.empty() || FindGroup(name) >= 0 || p < 0) {
    Log::Warning("Mixer: cannot add group '" + std::string(name) + "' under '" + std::string(parent) + "'");
    return false;
  }
  groups_.push_back({std::string(name), p, 0.f});
  return true;
}

bool Mixer::HasGroup(std::string_view name) const { return FindGroup(name) >= 0; }

bool Mixer::ExposeParameter(std::string_view param, std::string_view group) {
  const int g = FindGroup(group);
  if (g < 0 || param.empty()) {
    Log::Warning("Mixer: cannot expose '" + std::string(param) + "' for group '" + std::string(group) + "'");
    return false;
  }
  // A known name is pointed at the new group, not added again, because SetFloat and GetFloat stop
  // at the first match.
  for (auto& [name, index] : params_)
    if (name == param) {
      index = g;
      return true;
    }
  params_.emplace_back(std::string(param), g);
  return true;
}

bool Mixer::SetFloat(std::string_view param, float dB) {
  for (auto& [name, g] : params_) {
    if (name != param) continue;
    // The clamp would let NaN through, and it would then reach the samples of every voice in the
    // group.
    if (std::isnan(dB)) {
      WarnOnce("nan:" + name, "Mixer: " + name + " set to NaN, ignored");
      return false;
    }
    groups_[static_cast<std::size_t>(g)].dB = std::clamp(dB, kSilentDb, kMaxDb);
    return true;
  }
  WarnOnce("param:" + std::string(param), "Mixer: unknown parameter '" + std::string(param) + "'");
  return false;
}

bool Mixer::GetFloat(std::string_view param, float& dB) const {
  for (auto& [name, g] : params_)
    if (name == param) {
      dB = groups_[static_cast<std::size_t>(g)].dB;
      return true;
    }
  WarnOnce("param:" + std::string(param), "Mixer: unknown parameter '" + std::string(param) + "'");
  return false;
}

float Mixer::GroupGain(std::string_view group) const {
  int g = FindGroup(group);
  if (g < 0) return 0.f;
  float gain = 1.f;
  // Gains multiply on the way up to Master: 0.5 for the group and 0.5 for Master give 0.25.
  for (; g >= 0; g = groups_[static_cast<std::size_t>(g)].parent) gain *= DbGain(groups_[static_cast<std::size_t>(g)].dB);
  return gain;
}

// ---- sources --------------------------------------------------------------------------------

Mixer::Source* Mixer::Find(SourceId id) {
  // Binary search relies on sources_ being sorted by id. CreateSource appends growing ids and
  // erasing keeps the order. The pointer found is good until a source is added or removed.
  auto it = std::lower_bound(sources_.begin(), sources_.end(), id, [](const Source& s, SourceId v) { return s.id < v; });
  return it != sources_.end() && it->id == id ? &*it : nullptr;
}
const Mixer::Source* Mixer::Find(SourceId id) const { return const_cast<Mixer*>(this)->Find(id); }

Mixer::Source* Mixer::FindOrWarn(SourceId id) {
  Source* s = Find(id);
  if (!s) WarnOnce("source", "Mixer: unknown audio source " + std::to_string(id) + " (further ones are not reported)");
  return s;
}

SourceId Mixer::CreateSource(std::string_view group) {
  int g = FindGroup(group);
  if (g < 0) {
    WarnOnce("group:" + std::string(group), "Mixer: unknown group '" + std::string(group) + "', using 'Sound Effects'");
    // The constructor adds this group, so the fallback yields a valid index.
    g = FindGroup("Sound Effects");
  }
  Source s;
  s.id = nextId_++;
  s.group = g;
  sources_.push_back(std::move(s));
  return sources_.back().id;
}

void Mixer::DestroySource(SourceId id) {
  Source* s = Find(id);
  if (!s) return;  // destroying twice is harmless
  // Stop moves sounding voices into tails_, so they fade out after the source is gone. It leaves
  // sources_ itself alone, so s still points at the right entry.
  Stop(id);
  sources_.erase(sources_.begin() + (s - sources_.data()));
}

bool Mixer::IsValid(SourceId id) const { return Find(id) != nullptr; }

bool Mixer::SetGroup(SourceId id, std::string_view group) {
  Source* s = FindOrWarn(id);
  const int g = FindGroup(group);
  if (!s) return false;
  if (g < 0) {
    WarnOnce("group:" + std::string(group), "Mixer: unknown group '" + std::string(group) + "'");
    return false;
  }
  s->group = g;
  return true;
}

// Clip samples to advance per output frame. A 22050 Hz clip at pitch 1 in a 44100 Hz mixer steps
// by 0.5, and at pitch 2 by 1. A clip without a rate is taken to be at the mixer's.
double Mixer::Step(const Source& s, const Voice& v) const {
  const int clipRate = v.clip && v.clip->sampleRate > 0 ? v.clip->sampleRate : rate_;
  return static_cast<double>(s.pitch) * clipRate / rate_;
}

// Hands a voice over to tails_ and resets it. The tail keeps its own step and loop flag, as the
// source may change or vanish meanwhile. A voice not mixed yet, or one cut while rendering is off,
// has nothing to fade and leaves no tail.
void Mixer::Release(Voice& v, double step, bool loop) {
  if (v.clip && v.gl >= 0 && render_) tails_.push_back({v, step, loop, kTailFrames});
  v = Voice{};
}

void Mixer::Play(SourceId id, ClipPtr clip) {
  Source* s = FindOrWarn(id);
  if (!s) return;
  s->clip = std::move(clip);
  Play(id);
}

void Mixer::Play(SourceId id) {
  Source* s = FindOrWarn(id);
  if (!s) return;
  // Pause already gave a paused voice its fade, so that one is dropped without a second tail.
  if (s->mainActive && !s->paused) Release(s->main, Step(*s, s->main), s->loop);
  s->mainActive = false;
  // This also lets one-shots held by a pause carry on.
  s->paused = false;
  if (!s->clip) {
    WarnOnce("noclip", "Mixer: Play on a source without a clip");
    return;
  }
  if (s->clip->samples.empty()) return;  // an empty clip plays for no time
  // Starts at sample 0 with scale 1. The gains of -1 make the first block begin at its target
  // level, so the attack of the sound is not softened by a ramp.
  s->main = Voice{s->clip, 0.0, 1.f, -1.f, -1.f};
  s->mainActive = true;
  ++playsStarted_;
}

void Mixer::PlayOneShot(SourceId id, ClipPtr clip, float volumeScale) {
  Source* s = FindOrWarn(id);
  if (!s) return;
  if (!clip) {
    WarnOnce("noclip-shot", "Mixer: PlayOneShot without a clip");
    return;
  }
  if (!std::isfinite(volumeScale)) {
    WarnOnce("nan-scale", "Mixer: PlayOneShot volume scale is not a number, ignored");
    return;
  }
  if (clip->samples.empty()) return;
  // At the limit the oldest one-shot, at the front, gives way to the new one and fades as a tail.
  if (static_cast<int>(s->shots.size()) >= kMaxOneShotsPerSource) {
    Release(s->shots.front(), Step(*s, s->shots.front()), false);
    s->shots.erase(s->shots.begin());
  }
  s->shots.push_back(Voice{std::move(clip), 0.0, std::clamp(volumeScale, 0.f, 10.f), -1.f, -1.f});
  ++playsStarted_;
}

// Ends the one-shots as well as the main voice, where Play replaces just the main voice.
void Mixer::Stop(SourceId id) {
  Source* s = FindOrWarn(id);
  if (!s) return;
  if (s->mainActive && !s->paused) Release(s->main, Step(*s, s->main), s->loop);
  if (!s->paused)
    for (auto& v : s->shots) Release(v, Step(*s, v), false);
  s->main = Voice{};
  s->mainActive = false;
  s->shots.clear();
  s->paused = false;
}

void Mixer::Pause(SourceId id) {
  Source* s = FindOrWarn(id);
  // An idle source is not marked paused; otherwise a one-shot started on it later would be held in
  // silence.
  if (!s || s->paused || (!s->mainActive && s->shots.empty())) return;
  s->paused = true;
  // Fade out a copy; the voice itself waits where it is and fades back in on UnPause.
  auto fade = [&](Voice& v, bool loop) {
    Voice copy = v;
    Release(copy, Step(*s, v), loop);
    // A gain of 0 makes the next block ramp up from silence. A voice not mixed yet keeps its
    // negative gain and still starts at full level.
    if (v.gl >= 0) v.gl = v.gr = 0.f;
  };
  if (s->mainActive) fade(s->main, s->loop);
  for (auto& v : s->shots) fade(v, false);
}

void Mixer::UnPause(SourceId id) {
  if (Source* s = FindOrWarn(id)) s->paused = false;
}

bool Mixer::IsPlaying(SourceId id) const {
  const Source* s = Find(id);
  return s && !s->paused && (s->mainActive || !s->shots.empty());
}

bool Mixer::IsPaused(SourceId id) const {
  const Source* s = Find(id);
  return s && s->paused;
}

void Mixer::SetClip(SourceId id, ClipPtr clip) {
  Source* s = FindOrWarn(id);
  // Setting the same clip again leaves playback alone. A different one stops the main voice, while
  // one-shots go on with the clips they hold.
  if (!s || s->clip == clip) return;
  if (s->mainActive) {
    if (!s->paused) Release(s->main, Step(*s, s->main), s->loop);
    s->main = Voice{};
    s->mainActive = false;
  }
  s->clip = std::move(clip);
}

ClipPtr Mixer::GetClip(SourceId id) const {
  const Source* s = Find(id);
  return s ? s->clip : nullptr;
}

void Mixer::SetVolume(SourceId id, float volume) {
  Source* s = FindOrWarn(id);
  if (!s) return;
  if (std::isnan(volume)) {
    WarnOnce("nan-volume", "Mixer: source volume is not a number, ignored");
    return;
  }
  s->volume = std::clamp(volume, 0.f, 1.f);
}

float Mixer::GetVolume(SourceId id) const {
  const Source* s = Find(id);
  return s ? s->volume : 0.f;
}

void Mixer::SetPitch(SourceId id, float pitch) {
  Source* s = FindOrWarn(id);
  if (!s) return;
  if (std::isnan(pitch)) {
    WarnOnce("nan-pitch", "Mixer: source pitch is not a number, ignored");
    return;
  }
  s->pitch = std::clamp(pitch, 0.5f, 2.f);
}

float Mixer::GetPitch(SourceId id) const {
  const Source* s = Find(id);
  return s ? s->pitch : 1.f;
}

void Mixer::SetLoop(SourceId id, bool loop) {
  if (Source* s = FindOrWarn(id)) s->loop = loop;
}

bool Mixer::GetLoop(SourceId id) const {
  const Source* s = Find(id);
  return s && s->loop;
}

// Position within the clip, not time since Play: at pitch 2 it runs twice as fast as the clock,
// and a loop brings it back to the start.
float Mixer::Time(SourceId id) const {
  const Source* s = Find(id);
  if (!s || !s->mainActive || !s->main.clip) return 0.f;
  const int r = s->main.clip->sampleRate > 0 ? s->main.clip->sampleRate : rate_;
  return static_cast<float>(s->main.pos / r);
}

void Mixer::SetTime(SourceId id, float seconds) {
  Source* s = FindOrWarn(id);
  if (!s || !s->mainActive || !s->main.clip || !std::isfinite(seconds)) return;
  const int r = s->main.clip->sampleRate > 0 ? s->main.clip->sampleRate : rate_;
  const double len = static_cast<double>(s->main.clip->samples.size());
  // Stays on a real sample: with 1000 samples at 100 Hz, asking for 20 s gives 2000, which is held
  // to 999.
  s->main.pos = std::clamp(static_cast<double>(seconds) * r, 0.0, std::max(0.0, len - 1));
}

void Mixer::SetPosition(SourceId id, const Vec3& position) {
  Source* s = FindOrWarn(id);
  if (!s) return;
  if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) {
    WarnOnce("nan-position", "Mixer: source position is not finite, ignored");
    return;
  }
  s->position = position;
}

void Mixer::SetSpatialBlend(SourceId id, float blend) {
  Source* s = FindOrWarn(id);
  if (s && !std::isnan(blend)) s->blend = std::clamp(blend, 0.f, 1.f);
}

void Mixer::SetDistanceRange(SourceId id, float minDistance, float maxDistance) {
  Source* s = FindOrWarn(id);
  if (!s) return;
  // SourceGains divides by a share of the span between the distances, so the span must be above
  // zero. NaN fails these tests too.
  if (!(minDistance > 0) || !(maxDistance > minDistance) || !std::isfinite(maxDistance)) {
    WarnOnce("range", "Mixer: bad distance range " + std::to_string(minDistance) + ".." + std::to_string(maxDistance) + ", ignored");
    return;
  }
  s->minDistance = minDistance;
  s->maxDistance = maxDistance;
}

void Mixer::SetListener(const Vec3& position, const Quat& rotation) {
  if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z) ||
      !std::isfinite(rotation.w)) {
    WarnOnce("nan-listener", "Mixer: listener pose is not finite, ignored");
    return;
  }
  listenerPos_ = position;
  const float len = glm::length(rotation);
  // A rotation too short to normalise is replaced by the identity, so no division by nearly zero
  // happens.
  listenerRot_ = len > 1e-6f ? rotation / len : Quat(1.f, 0.f, 0.f, 0.f);
}

SourceId Mixer::PlayClipAtPoint(ClipPtr clip, const Vec3& position, float volume, std::string_view group) {
  if (!clip || clip->samples.empty()) return kNoSource;
  const SourceId id = CreateSource(group);
  SetPosition(id, position);
  SetSpatialBlend(id, 1.f);
  SetVolume(id, volume);
  Play(id, std::move(clip));
  // Update removes the source once its voice has ended. The clip was checked for samples above, so
  // a voice exists by now.
  Find(id)->autoDestroy = true;
  return id;
}

// Works out left and right gains from volume, group, distance and direction. With distances 1 and
// 50, a sound 10 away is scaled by 0.1. The taper is 9.8 long, so the extra fade to silence begins
// at 40.2.
void Mixer::SourceGains(const Source& s, const std::vector<float>& groupGains, float& l, float& r) const {
  const float g = s.volume * groupGains[static_cast<std::size_t>(s.group)];
  l = r = g;
  if (s.blend <= 0.f || g == 0.f) return;
  const Vec3 d = s.position - listenerPos_;
  const float dist = glm::length(d);
  float att = 1.f;
  if (dist >= s.maxDistance) {
    att = 0.f;
  } else if (dist > s.minDistance) {
    // Inverse distance, tapering to silence over the last fifth of the span between the two
    // distances (so the taper never starts before the fall-off does).
    const float taper = 0.2f * (s.maxDistance - s.minDistance);
    att = s.minDistance / dist * std::clamp((s.maxDistance - dist) / taper, 0.f, 1.f);
  }
  float pan = 0.f;
  // The offset turned into the listener's frame: pan is 1 straight to the right and -1 to the
  // left. A sound right at the listener has no direction and stays centred.
  if (dist > 1e-4f) pan = std::clamp((glm::inverse(listenerRot_) * d).x / dist, -1.f, 1.f);
  // The far ear keeps a fifth of the level: pan 1 leaves the right at att and the left at 0.2 *
  // att.
  const float l3 = att * (1.f - 0.8f * std::max(0.f, pan));
  const float r3 = att * (1.f - 0.8f * std::max(0.f, -pan));
  // Blend moves from the plain gain to the placed one: l3 = 0.2 at blend 0.5 gives 0.6 * g.
  l = g * (1.f + (l3 - 1.f) * s.blend);
  r = g * (1.f + (r3 - 1.f) * s.blend);
}

int Mixer::VoiceCount() const {
  int n = static_cast<int>(tails_.size());
  for (auto& s : sources_)
    if (!s.paused) n += (s.mainActive ? 1 : 0) + static_cast<int>(s.shots.size());
  return n;
}

// ---- frame ----------------------------------------------------------------------------------

void Mixer::SetLead(float seconds) {
  if (!(seconds > 0) || !std::isfinite(seconds)) {
    WarnOnce("lead", "Mixer: bad output lead, ignored");
    return;
  }
  // At least one frame, so a tiny lead cannot ask for an empty ring.
  ring_->SetCapacity(static_cast<std::size_t>(std::max(1.f, seconds * static_cast<float>(rate_))));
}

float Mixer::Lead() const { return static_cast<float>(ring_->Capacity()) / static_cast<float>(rate_); }

void Mixer::Update(float dt) {
  if (!std::isfinite(dt) || dt < 0) {
    WarnOnce("dt", "Mixer: bad frame time, frame skipped");
    return;
  }
  // Part frames carry over so that sound does not drift from game time: 0.0167 s at 44100 Hz is
  // 736.47 frames, of which 736 are used and 0.47 kept. The 1e-6 saves a frame when rounding
  // leaves the sum just under a whole number, and the max below stops that from leaving a negative
  // remainder.
  carry_ += static_cast<double>(dt) * rate_;
  const auto frames = static_cast<long>(std::floor(carry_ + 1e-6));
  carry_ = std::max(0.0, carry_ - static_cast<double>(frames));
  if (frames > 0) {
    // Only the newest `capacity` frames could reach the speakers: skip mixing the rest.
    const long capacity = static_cast<long>(ring_->Capacity());
    // With a capacity of 2646, a one second hitch of 44100 frames skips 41454 and mixes 2646. With
    // rendering off, all frames are skipped and the playheads still move.
    const long skip = render_ ? std::max(0L, frames - capacity) : frames;
    if (skip > 0) Advance(skip);
    if (frames - skip > 0) {
      Mix(frames - skip);
      ring_->Write(mix_.data(), static_cast<std::size_t>(frames - skip));
    }
  }
  std::erase_if(sources_, [](const Source& s) { return s.autoDestroy && !s.paused && !s.mainActive && s.shots.empty(); });
}

// Moves voices on as mixing would, without making sound, and drops those that reach their end.
// Paused sources stay where they are.
void Mixer::Advance(long frames) {
  auto advance = [&](Voice& v, double step, bool loop) {
    const auto len = static_cast<double>(v.clip->samples.size());
    v.pos += step * static_cast<double>(frames);
    if (loop) {
      // The length is not 0 here, since Play and PlayOneShot start no voice for an empty clip.
      v.pos = std::fmod(v.pos, len);
      return true;
    }
    return v.pos < len;
  };
  for (auto& s : sources_) {
    if (s.paused) continue;
    if (s.mainActive && !advance(s.main, Step(s, s.main), s.loop)) {
      s.main = Voice{};
      s.mainActive = false;
    }
    std::erase_if(s.shots, [&](Voice& v) { return !advance(v, Step(s, v), false); });
  }
  tails_.clear();  // long finished by the end of the skipped stretch
}

// Adds one voice to the start of mix_ and returns false once its clip has run out. The ramp
// divides by frames, so it must be above 0: Update checks this before calling Mix, and spent tails
// are erased.
bool Mixer::MixVoice(Voice& v, double step, bool loop, float targetL, float targetR, long frames) {
  const auto& smp = v.clip->samples;
  const std::size_t len = smp.size();
  if (len == 0) return false;
  const double dlen = static_cast<double>(len);
  const float l0 = v.gl < 0 ? targetL : v.gl;
  const float r0 = v.gr < 0 ? targetR : v.gr;
  const float dl = (targetL - l0) / static_cast<float>(frames);
  const float dr = (targetR - r0) / static_cast<float>(frames);
  double pos = v.pos;
  float* out = mix_.data();
  bool alive = true;
  for (long i = 0; i < frames; ++i) {
    if (pos >= dlen) {
      if (!loop) {
        alive = false;
        break;
      }
      pos = std::fmod(pos, dlen);
    }
    const auto i0 = static_cast<std::size_t>(pos);
    const float frac = static_cast<float>(pos - static_cast<double>(i0));
    const float a = smp[i0];
    // The last sample has no successor: a loop blends into its first sample to keep the seam
    // smooth, other voices blend into silence.
    const float b = i0 + 1 < len ? smp[i0 + 1] : (loop ? smp[0] : 0.f);
    const float x = a + (b - a) * frac;
    // Counting from 1 puts the last frame exactly on the target: 0 to 1 over 4 frames gives 0.25,
    // 0.5, 0.75, 1.
    const float k = static_cast<float>(i + 1);
    out[2 * i] += x * (l0 + dl * k);
    out[2 * i + 1] += x * (r0 + dr * k);
    pos += step;
  }
  // A voice that ends exactly with the block is reported finished now, not one block later.
  if (pos >= dlen) {
    if (loop) pos = std::fmod(pos, dlen);  // a block ending on the seam leaves the playhead at the start
    else alive = false;
  }
  v.pos = pos;
  v.gl = targetL;
  v.gr = targetR;
  return alive;
}

void Mixer::Mix(long frames) {
  mix_.assign(static_cast<std::size_t>(frames) * 2, 0.f);
  std::vector<float> gains(groups_.size());
  // Group gains are worked out once per block, in the order of groups_, so SourceGains can look
  // them up by index.
  for (std::size_t g = 0; g < groups_.size(); ++g) gains[g] = GroupGain(groups_[g].name);

  for (auto& s : sources_) {
    if (s.paused) continue;
    float l, r;
    SourceGains(s, gains, l, r);
    // A voice at zero gain is mixed all the same. Its playhead keeps moving, so it is at the right
    // place when the volume comes back.
    if (s.mainActive && !MixVoice(s.main, Step(s, s.main), s.loop, l, r, frames)) {
      s.main = Voice{};
      s.mainActive = false;
    }
    std::erase_if(s.shots, [&](Voice& v) { return !MixVoice(v, Step(s, v), false, l * v.scale, r * v.scale, frames); });
  }

  for (auto& t : tails_) {
    // A tail may end inside the block; then only its first n frames are written.
    const long n = std::min<long>(frames, t.left);
    // Ramp from the last gains to zero over what is left of the tail.
    const float fl = t.voice.gl, fr = t.voice.gr;
    // With 256 frames left and 100 in this block, the gain ends at 156/256, about 0.61 of where it
    // began. MixVoice stores that gain, and the next block goes on from it.
    const float endL = fl * static_cast<float>(t.left - n) / static_cast<float>(t.left);
    const float endR = fr * static_cast<float>(t.left - n) / static_cast<float>(t.left);
    if (!MixVoice(t.voice, t.step, t.loop, endL, endR, n)) t.left = 0;
    else t.left -= static_cast<int>(n);
  }
  std::erase_if(tails_, [](const Tail& t) { return t.left <= 0; });

  // Applied to the finished sum, because voices that are each within range can still add up past
  // 1.
  for (float& x : mix_) x = SoftClip(x);
}

}  // namespace eng::audio
