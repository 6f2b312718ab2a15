#pragma once
// Named sounds. The game registers how each of its sounds is made (a recipe: a function that
// renders mono samples at synth::kRate) by name, once, from a static initialiser: the registry is a
// code table, like the component types. The rendered clips belong to the running world (a session
// service): a sound is rendered on its first use in a session and shared from then on. Main thread
// only.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/Clip.h"

namespace eng::audio {

class Sounds {
 public:
  using Recipe = std::function<std::vector<float>()>;
  // Registers the recipe of `name`; registering a name again replaces its recipe.
  static void Register(std::string name, Recipe make);
  // The clip of this name. An unknown name logs a warning (once a session) and yields an empty
  // clip, never null, so callers can always play it.
  static ClipPtr Get(std::string_view name);
  static bool Has(std::string_view name);
  // Every registered name, in the order they were registered.
  static std::vector<std::string> Names();
  // A fresh, uncached rendering (null for an unknown name); Get returns the same samples.
  static ClipPtr Generate(std::string_view name);
  // Renders every registered sound now (e.g. during boot) so the first play never stalls.
  static void Preload();
};

}  // namespace eng::audio
