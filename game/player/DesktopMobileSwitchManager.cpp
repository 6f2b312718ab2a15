/*
 * Picks one of two control sets, touch or desktop, from `isMobile` and keeps the components of the
 * other set disabled. Initialize applies the choice to what is already known, and Start repeats
 * the parts that may have been missing then, adds the player's components through AdoptPlayer and,
 * for touch, supplies the joystick. Both lists feed Apply, which can be run again whenever
 * something is added. DesktopPlayerKeyAdapter is separate: it polls one key each frame and raises
 * its events.
 */
#include "game/player/DesktopMobileSwitchManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "engine/platform/App.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/JoystickWidget.h"
#include "engine/ui/RectTransform.h"
#include "game/player/PlayerCameraControllers.h"
#include "game/player/PlayerInputManagers.h"
#include "game/player/PlayerMovementControllers.h"
#include "game/player/Player.h"
#include "game/ui/UIManager.h"

namespace game {
REGISTER_COMPONENT(DesktopMobileSwitchManager)
REGISTER_COMPONENT(DesktopPlayerKeyAdapter)

namespace {

eng::GameObject* GamePlayPanel() {
  if (!UIManager::HasInstance()) return nullptr;
  return UIManager::Instance()->gamePlay.Get();
}

// Both anchors are the same point, so `size` is the real size and does not stretch with the
// parent; `pos` places the centre relative to that point.
eng::ui::RectTransform* Rect(eng::GameObject* go, eng::Vec2 anchor, eng::Vec2 pos, eng::Vec2 size) {
  auto* r = go->AddComponent<eng::ui::RectTransform>();
  r->anchorMin = r->anchorMax = anchor;
  r->pivot = {0.5f, 0.5f};
  r->anchoredPosition = pos;
  r->sizeDelta = size;
  return r;
}

// The touch HUD normally brings the movement joystick; without one the player still gets a
// plain one at the bottom left of the gameplay panel.
eng::ui::JoystickWidget* EnsureMovementJoystick(eng::World& world) {
  if (eng::ui::JoystickWidget* joy = FindMovementJoystick()) return joy;
  eng::GameObject* parent = GamePlayPanel();
  eng::GameObject* root = world.CreateObject("PlayerTouchControls", parent);
  auto* canvas = root->AddComponent<eng::ui::Canvas>();
  canvas->sortingOrder = 5;
  root->AddComponent<eng::ui::RectTransform>();
  eng::GameObject* stick = world.CreateObject("MovementJoystick", root);
  // Centred 260 units from the left and bottom edges and 300 wide, so it spans 110 to 410 on both
  // axes.
  eng::ui::RectTransform* bg = Rect(stick, {0, 0}, {260, 260}, {300, 300});
  auto* bgImage = stick->AddComponent<eng::ui::Image>();
  bgImage->color = eng::Color(1, 1, 1, 0.25f);
  bgImage->fillMethod = eng::ui::FillMethod::Radial360;
  eng::GameObject* knob = world.CreateObject("Handle", stick);
  eng::ui::RectTransform* knobRect = Rect(knob, {0.5f, 0.5f}, {0, 0}, {130, 130});
  auto* knobImage = knob->AddComponent<eng::ui::Image>();
  knobImage->color = eng::Color(1, 1, 1, 0.7f);
  knobImage->fillMethod = eng::ui::FillMethod::Radial360;
  // Touches on the knob must reach the background, whose object carries the joystick widget.
  knobImage->raycastTarget = false;
  auto* joy = stick->AddComponent<eng::ui::JoystickWidget>();
  joy->background = eng::Ref<eng::ui::RectTransform>(bg);
  joy->handle = eng::Ref<eng::ui::RectTransform>(knobRect);
  return joy;
}

// Skips null and components already listed, so adopting the same player twice, or one whose parts
// were listed in data, adds no duplicates.
void AddOnce(std::vector<eng::Ref<eng::Component>>& list, eng::Component* c) {
  if (!c) return;
  for (auto& r : list)
    if (r.Get() == c) return;
  list.emplace_back(c);
}

}  // namespace

// ---- DesktopMobileSwitchManager -------------------------------------------------------------

void DesktopMobileSwitchManager::Fields(eng::FieldVisitor& v) {
  v("isMobile", isMobile)("mobileBehaviours", mobileBehaviours)("desktopBehaviours", desktopBehaviours)(
      "desktopKeyAdaptersObject", desktopKeyAdaptersObject)("touchControls", touchControls);
}

// The option can only turn touch on; without it the level's own value stands.
void DesktopMobileSwitchManager::Awake() {
  if (eng::App::Options().mobile) isMobile = true;
}

// The option is read again before Apply, so the result does not depend on Awake having run first.
void DesktopMobileSwitchManager::Initialize() {
  PointerCapture::Reset();
  if (eng::App::Options().mobile) isMobile = true;
  if (!desktopKeyAdaptersObject) desktopKeyAdaptersObject = eng::Ref<eng::GameObject>(world().Find("DesktopPlayerKeyAdapters"));
  initialized_ = true;
  Apply();
  if (!isMobile) HideTouchControls();
  if (auto* in = PlayerInputState()) in->SetSimulateTouchWithMouse(isMobile);
}

// Works through a canvas group, so the object stays active and can still be found. Repeated calls
// reuse the same group, which is why both Initialize and Start may call this.
void DesktopMobileSwitchManager::HideTouchControls() {
  eng::GameObject* target = touchControls.Get();
  if (!target)
    if (eng::ui::JoystickWidget* joy = FindMovementJoystick()) target = joy->gameObject();
  if (!target) return;
  auto* group = target->GetOrAddComponent<eng::ui::CanvasGroup>();
  group->alpha = 0;
  group->interactable = false;
  group->blocksRaycasts = false;
}

// Sets every listed component from `isMobile` alone, keeping no earlier state, so it is repeated
// after each change to the lists. References that no longer resolve are skipped.
void DesktopMobileSwitchManager::Apply() {
  for (auto& r : mobileBehaviours)
    if (eng::Component* c = r.Get()) c->SetEnabled(isMobile);
  for (auto& r : desktopBehaviours)
    if (eng::Component* c = r.Get()) c->SetEnabled(!isMobile);
  if (eng::GameObject* keys = desktopKeyAdaptersObject.Get()) keys->SetActive(!isMobile);
}

// Initializes only if nobody has done so yet; otherwise it just retries the key adapter lookup
// when that came up empty.
void DesktopMobileSwitchManager::Start() {
  if (!initialized_) {
    Initialize();
  } else if (!desktopKeyAdaptersObject) {
    // The level may not have been all in place when the game manager started us.
    desktopKeyAdaptersObject = eng::Ref<eng::GameObject>(world().Find("DesktopPlayerKeyAdapters"));
    Apply();
  }
  // Comes before the joystick step, since adopting the player is what puts its touch input into
  // `mobileBehaviours`.
  if (Player* p = SpawnPlayerIfMissing(world())) AdoptPlayer(p);
  if (isMobile) {
    // Handed to the touch input, which never searches for it in its frame.
    eng::ui::JoystickWidget* joy = EnsureMovementJoystick(world());
    for (auto& r : mobileBehaviours)
      if (auto* m = dynamic_cast<MobilePlayerInputManager*>(r.Get()); m && !m->_movementJoystick)
        m->_movementJoystick = eng::Ref<eng::ui::JoystickWidget>(joy);
  } else {
    HideTouchControls();  // a HUD that came after the game manager
  }
}

void DesktopMobileSwitchManager::AdoptPlayer(Player* player) {
  if (!player) return;
  player->_isMobile = isMobile;
  eng::GameObject* go = player->gameObject();
  for (auto* c : go->GetComponentsInChildren<MobilePlayerInputManager>(true)) AddOnce(mobileBehaviours, c);
  for (auto* c : go->GetComponentsInChildren<MobilePlayerMovementController>(true)) AddOnce(mobileBehaviours, c);
  for (auto* c : go->GetComponentsInChildren<MobilePlayerCameraController>(true)) AddOnce(mobileBehaviours, c);
  for (auto* c : go->GetComponentsInChildren<DesktopPlayerInputManager>(true)) AddOnce(desktopBehaviours, c);
  for (auto* c : go->GetComponentsInChildren<DesktopPlayerMovementController>(true)) AddOnce(desktopBehaviours, c);
  for (auto* c : go->GetComponentsInChildren<DesktopPlayerCameraController>(true)) AddOnce(desktopBehaviours, c);
  // The components just added still have their own enabled state until this runs.
  Apply();
}

// ---- DesktopPlayerKeyAdapter ----------------------------------------------------------------

void DesktopPlayerKeyAdapter::Fields(eng::FieldVisitor& v) {
  // Keys by name in data ("E", "Space", "Escape").
  std::string key = eng::input::KeyName(keyCode);
  // When reading, the visitor replaces the name prepared above; when writing, that name is what
  // gets stored.
  v("keyCode", key);
  if (v.Reading()) {
    eng::input::Key k = eng::input::KeyFromName(key);
    // The literal name "Unknown" is accepted silently as no key. Any other unrecognised name warns
    // and also leaves the adapter on Unknown.
    if (k == eng::input::Key::Unknown && key != "Unknown")
      eng::Log::Warning("DesktopPlayerKeyAdapter: unknown key \"" + key + "\"");
    keyCode = k;
  }
  v("isGetKeyDown", isGetKeyDown)("isGetKeyUp", isGetKeyUp)("OnInputPerformed", OnInputPerformed);
}

void DesktopPlayerKeyAdapter::Update() {
  eng::input::InputState* in = PlayerInputState();
  if (!in) return;
  // The down flag wins when both are set. It is true by default, so binding to a release means
  // clearing `isGetKeyDown` as well as setting `isGetKeyUp`; with both false the action repeats
  // every frame while the key is held.
  bool hit = isGetKeyDown ? in->GetKeyDown(keyCode) : isGetKeyUp ? in->GetKeyUp(keyCode) : in->GetKey(keyCode);
  if (!hit) return;
  // Actions wired in data run before the listeners added in code.
  OnInputPerformed.Invoke();
  onPerformed();
}

}  // namespace game
