#pragma once
// What shelves and products ask of other parts of the game: the pack save, the player's pack
// handler, the guided first game and the price panel. The entries belong to the session (the
// running world): the code that owns each part fills them when it comes up in that session; an
// empty entry means that part is not in the game yet and the step is skipped. Everything runs on
// the main thread.
#include <functional>

namespace eng {
class GameObject;
class Record;
}  // namespace eng

namespace game {

class ProductData;
class MarketShelfPriceTag;

struct ShelfHooks {
  // The running session's entries.
  static ShelfHooks& Get();

  // ---- packs -------------------------------------------------------------------------------
  // The pack on this object (a toilet is its own pack) leaves the pack save.
  std::function<void(eng::GameObject& pack)> removePackRecord;
  // The player's pack handler forgets the shelf it aims at (SetCurrentShelf(null)).
  std::function<void()> clearPlayerShelf;
  // The player's pack handler lets the carried pack go (RemoveProductPack).
  std::function<void()> removePlayerPack;

  // ---- the guided first game ----------------------------------------------------------------
  // The tutorial's last step is the one `step` names and it is completed.
  std::function<bool(const eng::Record* step)> isTutorialStepCompleted;

  // ---- prices -------------------------------------------------------------------------------
  // Opens the sell-price panel for one record; the panel calls tag.CancelInteraction() when it
  // saves or is cancelled.
  std::function<void(MarketShelfPriceTag& tag, ProductData& record)> openPricePanel;
};

}  // namespace game
