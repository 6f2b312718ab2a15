/*
 * Turns named recipes into audio clips and hands out shared copies. The recipe table is static and
 * lasts for the whole process, while rendered clips live in a session service, so a new session
 * renders them again. Get renders on first use through Generate, and Preload does so for the whole
 * table ahead of time.
 */
#include "engine/audio/Sounds.h"

#include <map>
#include <set>
#include <utility>

#include "engine/audio/Synth.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace eng::audio {
namespace {

struct Entry {
  std::string name;
  Sounds::Recipe make;
};
// The code table of recipes, in registration order.
std::vector<Entry>& Registry() {
  static std::vector<Entry> r;
  return r;
}
// The pointer reaches into the vector, so it must not be kept across a Register that may grow it.
const Entry* Find(std::string_view name) {
  for (auto& e : Registry())
    if (e.name == name) return &e;
  return nullptr;
}

// A session's rendered clips and the unknown names it already warned about.
struct SoundCache {
  std::map<std::string, ClipPtr, std::less<>> clips;
  std::set<std::string, std::less<>> warned;
};

}  // namespace

void Sounds::Register(std::string name, Recipe make) {
  for (auto& e : Registry())
    if (e.name == name) {
      // Replacing in place keeps the entry's position in the order.
      e.make = std::move(make);
      return;
    }
  Registry().push_back({std::move(name), std::move(make)});
}

ClipPtr Sounds::Generate(std::string_view name) {
  const Entry* e = Find(name);
  // A name registered with an empty recipe counts as unknown here, though Has reports it.
  if (!e || !e->make) return nullptr;
  auto clip = std::make_shared<Clip>();
  clip->name = e->name;
  clip->sampleRate = synth::kRate;
  clip->samples = e->make();
  return clip;
}

ClipPtr Sounds::Get(std::string_view name) {
  auto& c = Service<SoundCache>();
  if (auto it = c.clips.find(name); it != c.clips.end()) return it->second;
  ClipPtr clip = Generate(name);
  if (!clip) {
    if (c.warned.insert(std::string(name)).second) Log::Warning("Sounds: unknown sound '" + std::string(name) + "'");
    auto empty = std::make_shared<Clip>();
    empty->name = std::string(name);
    return empty;
  }
  return c.clips.emplace(std::string(name), std::move(clip)).first->second;
}

bool Sounds::Has(std::string_view name) { return Find(name) != nullptr; }

std::vector<std::string> Sounds::Names() {
  std::vector<std::string> n;
  for (auto& e : Registry()) n.push_back(e.name);
  return n;
}

void Sounds::Preload() {
  for (auto& e : Registry()) Get(e.name);
}

}  // namespace eng::audio
