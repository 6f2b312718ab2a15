#pragma once
// What the furniture save asks of other parts of the game. The entries belong to the session
// (the running world): the code that owns each part fills them when it comes up in that
// session; an empty entry means that part is not in the game yet and the step is skipped.
#include <functional>
#include <string>

namespace game {

struct FurnitureHooks {
  // The running session's entries.
  static FurnitureHooks& Get();

  // The furniture pack save forgets the box with this id: the piece that came out of it is put
  // down for the first time and is saved as furniture from now on.
  std::function<void(const std::string& packId)> removeFurniturePackRecord;
};

}  // namespace game
