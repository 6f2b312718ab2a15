#pragma once
// What the furniture save asks of other parts of the game. The code that owns each part fills
// its entry once at start-up; an empty entry means that part is not in the game yet and the
// step is skipped.
#include <functional>
#include <string>

namespace game {

struct FurnitureHooks {
  // The furniture pack save forgets the box with this id: the piece that came out of it is put
  // down for the first time and is saved as furniture from now on.
  static inline std::function<void(const std::string& packId)> removeFurniturePackRecord;
};

}  // namespace game
