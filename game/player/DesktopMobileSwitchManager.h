#pragma once
// Chooses the desktop (keyboard and mouse) or the touch controls once at start, and the keys the
// designers bound to actions on the desktop.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/PersistentEvent.h"
#include "engine/input/Keys.h"

namespace game {

class Player;

class DesktopMobileSwitchManager : public eng::Component {
  TYPE_INFO(DesktopMobileSwitchManager, eng::Component)
 public:
  // The level's choice; the command line's --mobile turns it on.
  bool isMobile = true;
  std::vector<eng::Ref<eng::Component>> mobileBehaviours;
  std::vector<eng::Ref<eng::Component>> desktopBehaviours;
  // Holds the key adapters (the level's "DesktopPlayerKeyAdapters" when unset).
  eng::Ref<eng::GameObject> desktopKeyAdaptersObject;
  // The touch-only part of the gameplay HUD, kept in place but invisible and inert on desktop.
  // Unset: the movement joystick's object. (The rest of the HUD - money, bubbles, the crosshair -
  // lives under the same panel and stays visible.)
  eng::Ref<eng::GameObject> touchControls;

  bool IsMobile() const { return isMobile; }

  void Fields(eng::FieldVisitor& v) override;
  void Awake() override;
  // Called once by the game manager at start: enables one set, hides the touch HUD on desktop.
  void Initialize();
  // The first frame: the level's player (made from its template when the level has none) gets
  // its controls for the platform.
  void Start() override;

  // Adds the player's platform components (input sources, movement and camera controllers) to
  // the two lists and switches them for the platform.
  void AdoptPlayer(Player* player);

 private:
  void Apply();
  void HideTouchControls();
  bool initialized_ = false;
};

// A key bound to a designer-wired action: raised when the key goes down (isGetKeyDown), else
// when it comes up (isGetKeyUp), else every frame it is held.
class DesktopPlayerKeyAdapter : public eng::Component {
  TYPE_INFO(DesktopPlayerKeyAdapter, eng::Component)
 public:
  eng::input::Key keyCode = eng::input::Key::Unknown;
  bool isGetKeyDown = true;
  bool isGetKeyUp = false;
  eng::PersistentEvent OnInputPerformed;  // wired in data
  eng::Event<> onPerformed;               // for code

  void Fields(eng::FieldVisitor& v) override;
  void Update() override;
};

}  // namespace game
