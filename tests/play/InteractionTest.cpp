// Aiming, using and carrying in the real shop, headless: the shop doors, reach and walls, a crate
// picked up, dropped and thrown, and the same through the touch controls.
#include <cmath>
#include <fstream>
#include <functional>

#include "AimSupport.h"
#include "PlayFixture.h"
#include "engine/audio/Audio.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/data/Prefab.h"
#include "engine/input/InputState.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/scene/SceneRender.h"
#include "game/core/DataManager.h"
#include "game/core/LevelController.h"
#include "game/customers/Door.h"
#include "game/customers/DoorInteractableObject.h"
#include "game/interaction/HoldableObject.h"
#include "game/interaction/InteractionDump.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/player/TouchManager.h"
#include "game/interaction/InteractionUIManager.h"
#include "game/interaction/ObjectHoldPoint.h"
#include "game/interaction/PlayerInterarctionManager.h"
#include "game/interaction/PlayerObjectHoldManager.h"
#include "game/player/Player.h"
#include "game/player/PlayerCameraControllers.h"

namespace {

using eng::Vec3;
using eng::input::Key;

// The scene path does two jobs: Find looks the switch up by it, and the aim entry of the
// interaction dump is compared with this same string.
constexpr const char* kOpenSwitch = "Store/Entrance/OpenDoorInteractable";
constexpr const char* kCloseSwitch = "Store/Entrance/CloseDoorInteractable";
// One test presses the button by this path and another finds the button by it to measure its place
// on the screen, so the path has to match the widget tree exactly.
constexpr const char* kDropButton = "UIManager/GamePlay/InteractionHUD/HoldPanel/DropButton";

// Start has to run before the other helpers, because player, aim and hold are null until then and
// Stand, LookAt and Aimed depend on them. Tests pose the player, let frames pass, and only then
// read Aimed, since the target follows the view as frames run.
class InteractionPlay : public PlayFixture {
 protected:
  // Boots the game and looks up the player and its two managers. The checks are EXPECT and not
  // ASSERT because a gtest ASSERT can only be used in a function returning void. A repeated call
  // fetches the pointers afresh, which the test that boots twice relies on.
  game::Player* Start(eng::AppOptions o) {
    BootToPlay(o);
    player = game::Player::Current();
    EXPECT_NE(player, nullptr);
    if (player) {
      aim = player->GetComponentInChildren<game::PlayerInterarctionManager>(true);
      hold = player->GetComponentInChildren<game::PlayerObjectHoldManager>(true);
    }
    EXPECT_NE(aim, nullptr);
    EXPECT_NE(hold, nullptr);
    return player;
  }
  // Finger down and finger up go into separate frames at the same point, so the game sees a press
  // and then a release without any drag between them.
  void TouchCentre() {
    auto* in = eng::App::Input();
    eng::Vec2 c(in->ScreenWidth() * 0.5f, in->ScreenHeight() * 0.5f);
    Frame([c](auto& in) { in.OnFingerDown(7, c); });
    Frame([c](auto& in) { in.OnFingerUp(7, c); });
  }

  // Stands the player at `feet`, turned to `yaw` degrees (0 = +z, 90 = +x) and pitched down by
  // `pitch` degrees, on either control set; a few frames let the view settle.
  void Stand(Vec3 feet, float yaw, float pitch) {
    aim::Pose(player, feet, yaw, pitch);
    Frames(3);
  }
  // Looks at a world point from where the player stands.
  void LookAt(Vec3 point) {
    // The angles are worked out from where the player stands now, so a test that wants another
    // viewpoint must move the player before calling this.
    float yaw = 0, pitch = 0;
    aim::Facing(player, point, yaw, pitch);
    Stand(player->transform()->position(), yaw, pitch);
  }

  eng::GameObject* Find(const char* path) const { return session->GetWorld().Find(path); }
  game::InteractableObject* Aimed() const { return aim->LastTargetedInteractableObject(); }
  // Takes a new dump on each call, so the result shows the state at that moment and has to be
  // asked for again after an action.
  eng::Json Dumped() const {
    eng::Json j;
    game::DumpInteraction(j);
    return j;
  }
  // True only when every mesh under the object has its outline on. An object with no meshes counts
  // as not ringed; without that check the loop would have nothing to reject and would return true.
  static bool Ringed(eng::GameObject* go) {
    auto meshes = go->GetComponentsInChildren<eng::MeshRenderer>(true);
    if (meshes.empty()) return false;
    for (auto* m : meshes)
      if (!m->outline) return false;
    return true;
  }
  // The name must be that of a leaf directly under Store/Entrance, since the component is read
  // straight from whatever is found.
  game::Door* Leaf(const char* name) const {
    return Find((std::string("Store/Entrance/") + name).c_str())->GetComponent<game::Door>();
  }
  // The angle in degrees between two rotations. The dot product of two unit quaternions is the
  // cosine of half the angle: for leaves 90 degrees apart it is about 0.707, acos gives 45 and
  // doubling gives 90. The absolute value is needed because q and -q are the same rotation, and
  // the min keeps a rounding error just above 1 from making acos return NaN.
  static float AngleTo(eng::Transform* t, eng::Transform* pose) {
    float c = std::fabs(glm::dot(t->rotation(), pose->rotation()));
    return 2 * std::acos(std::min(1.f, c)) * eng::math::kRad2Deg;
  }

  // A 40 cm crate with a rigid body, standing on the floor.
  game::HoldableObject* Crate(Vec3 at) {
    // The position is the middle of the box, so a 0.4 m crate stands on the floor at y = 0.2,
    // which is the height the tests pass in.
    eng::Json node = {
        {"name", "TestCrate"},
        {"layer", "Holdable"},
        {"position", {at.x, at.y, at.z}},
        {"components",
         {{{"type", "BoxCollider"}, {"size", {0.4, 0.4, 0.4}}},
          {{"type", "Rigidbody"}, {"mass", 1}},
          {{"type", "MeshRenderer"}, {"shape", "box"}, {"size", {0.4, 0.4, 0.4}}, {"color", "#c8945a"}},
          {{"type", "Outlinable"}, {"enabled", false}},
          {{"type", "InteractableObject"}, {"displayName", "Crate"}, {"outlinable", "."}},
          {{"type", "HoldableObject"}}}}};
    eng::GameObject* go = eng::data::SpawnNode(session->GetWorld(), node);
    return go ? go->GetComponent<game::HoldableObject>() : nullptr;
  }
  // Drops the height, so that distances and directions are measured along the floor.
  Vec3 Flat(Vec3 v) const { return {v.x, 0, v.z}; }

  game::Player* player = nullptr;
  game::PlayerInterarctionManager* aim = nullptr;
  game::PlayerObjectHoldManager* hold = nullptr;
};

// The player stands inside, 1 m from the closed doors, facing them.
const Vec3 kAtTheDoor{6.2f, 0, 0};

// One full round: open with E, check the leaves, the switches and the shop's state, then close
// again from the same spot and check that everything has gone back.
TEST_F(InteractionPlay, TheShopDoorsOpenAndCloseWithE) {
  Start(Options());
  game::LevelController* level = game::LevelController::Current();
  ASSERT_NE(level, nullptr);
  eng::GameObject* open = Find(kOpenSwitch);
  eng::GameObject* close = Find(kCloseSwitch);
  ASSERT_TRUE(open && close);
  game::Door* left = Leaf("LeftDoor");
  game::Door* right = Leaf("RightDoor");
  EXPECT_FALSE(level->IsRestaurantOpen());

  Stand(kAtTheDoor, 90, 0);
  ASSERT_EQ(Aimed(), open->GetComponent<game::InteractableObject>());
  EXPECT_TRUE(Ringed(left->gameObject()));
  EXPECT_TRUE(Ringed(right->gameObject()));
  auto* ui = game::InteractionUIManager::Instance();
  ASSERT_NE(ui, nullptr);
  EXPECT_TRUE(ui->IsShown());
  EXPECT_EQ(ui->interactableObjectNameText->text, "Open the shop");
  EXPECT_EQ(Dumped()["aim"], kOpenSwitch);

  Tap(Key::E);
  // The leaves need time to swing; the angle checks below want them within half a degree of their
  // end pose.
  session->RunSeconds(0.6);
  EXPECT_TRUE(left->IsOpen());
  EXPECT_TRUE(right->IsOpen());
  EXPECT_LT(AngleTo(left->transform(), left->openedTransform.Get()), 0.5f);
  EXPECT_LT(AngleTo(right->transform(), right->openedTransform.Get()), 0.5f);
  // The two switches trade places: only the one that fits the present state of the doors is
  // active. That is why the unchanged view straight ahead has nothing to aim at afterwards.
  EXPECT_FALSE(open->activeSelf());
  EXPECT_TRUE(close->activeSelf());
  EXPECT_TRUE(level->IsRestaurantOpen());
  // Looking out through the open doorway finds nothing to use; the rings are off.
  EXPECT_EQ(Aimed(), nullptr);
  EXPECT_FALSE(ui->IsShown());
  EXPECT_FALSE(Ringed(left->gameObject()));

  // The closing switch stands with the open leaves.
  LookAt({7.75f, 1.4f, 0.95f});
  ASSERT_EQ(Aimed(), close->GetComponent<game::InteractableObject>());
  EXPECT_EQ(ui->interactableObjectNameText->text, "Close the shop");
  Tap(Key::E);
  session->RunSeconds(0.6);
  EXPECT_FALSE(left->IsOpen());
  EXPECT_FALSE(right->IsOpen());
  EXPECT_LT(AngleTo(left->transform(), left->closedTransform.Get()), 0.5f);
  EXPECT_TRUE(open->activeSelf());
  EXPECT_FALSE(close->activeSelf());
  EXPECT_FALSE(level->IsRestaurantOpen());
}

// Two separate reasons for having no target, each followed by a press of E. The door must stay
// shut both times, so the key acts on the aimed object and not on whatever is near.
TEST_F(InteractionPlay, OutOfReachOrBehindAWallNothingIsAimedAndEDoesNothing) {
  Start(Options());
  game::Door* left = Leaf("LeftDoor");
  // 3.7 m from the switch.
  Stand({3.4f, 0, 0}, 90, 0);
  EXPECT_EQ(Aimed(), nullptr);
  EXPECT_FALSE(game::InteractionUIManager::Instance()->IsShown());
  Tap(Key::E);
  session->RunSeconds(0.6);
  EXPECT_FALSE(left->IsOpen());

  // Close enough, with a wall in between.
  eng::Json wall = {{"name", "TestWall"},
                    {"layer", "Wall"},
                    {"position", {6.7, 1.2, 0}},
                    {"components", {{{"type", "BoxCollider"}, {"size", {0.1, 2.4, 3}}}}}};
  // The wall is 0.1 m thick around x = 6.7, so it fills 6.65 to 6.75, between the player at 6.2
  // and the doors about 1 m ahead of him. It reaches 1.5 m to each side and 2.4 m up, so the level
  // view cannot pass around it.
  ASSERT_NE(eng::data::SpawnNode(session->GetWorld(), wall), nullptr);
  Stand(kAtTheDoor, 90, 0);
  EXPECT_EQ(Aimed(), nullptr);
  EXPECT_FALSE(Ringed(left->gameObject()));
  Tap(Key::E);
  session->RunSeconds(0.6);
  EXPECT_FALSE(left->IsOpen());
}

// The same key both drops and throws: the pitch of the view decides how far the crate goes. The
// test first looks steeply down and then almost level, and compares where the crate comes to rest.
TEST_F(InteractionPlay, ACrateIsPickedUpDroppedAtTheFeetAndThrownAcrossTheShop) {
  Start(Options());
  const Vec3 feet{6.0f, 0, 0};
  player->transform()->SetPosition(feet);
  auto* crate = Crate({4.6f, 0.2f, 0});
  ASSERT_NE(crate, nullptr);
  session->RunSeconds(0.5);  // it settles on the floor
  LookAt(crate->transform()->position());
  ASSERT_EQ(Aimed(), crate->GetComponent<game::InteractableObject>());
  EXPECT_TRUE(Ringed(crate->gameObject()));
  Tap(Key::E);
  EXPECT_EQ(hold->CurrentHoldingObject(), crate);
  EXPECT_EQ(Dumped()["holding"], crate->gameObject()->Path());
  auto* ui = game::HoldUIManager::Instance();
  ASSERT_NE(ui, nullptr);
  EXPECT_TRUE(ui->holdPanel->activeInHierarchy());
  // While it is carried the body is kinematic, so gravity and contacts do not pull it off the hold
  // point.
  EXPECT_TRUE(crate->GetComponent<eng::physics::Rigidbody>()->isKinematic);

  // Walking carries it along.
  Stand({5.8f, 0, 0.4f}, 270, 0);
  EXPECT_NEAR(glm::distance(crate->transform()->position(), crate->CurrentHoldPoint()->transform()->position()), 0,
              1e-3f);

  // Looking down, G lets it fall just in front.
  Stand({5.8f, 0, 0.4f}, 270, 80);
  Tap(Key::G);
  EXPECT_EQ(hold->CurrentHoldingObject(), nullptr);
  EXPECT_FALSE(ui->holdPanel->activeInHierarchy());
  session->RunSeconds(2);
  Vec3 rest = crate->transform()->position();
  // Half the crate's edge is 0.2 m, so this height means it lies flat on the floor and neither
  // hangs in the air nor has sunk in.
  EXPECT_NEAR(rest.y, 0.2f, 0.06f);
  EXPECT_LT(glm::length(Flat(rest - player->transform()->position())), 1.5f);
  EXPECT_LT(glm::length(crate->GetComponent<eng::physics::Rigidbody>()->velocity()), 0.05f);

  // Picked up again and thrown with a level view: it lands well away, along the view.
  LookAt(rest);
  ASSERT_EQ(Aimed(), crate->GetComponent<game::InteractableObject>());
  Tap(Key::E);
  ASSERT_EQ(hold->CurrentHoldingObject(), crate);
  // Positive pitch looks down, so -5 is slightly upwards.
  Stand({5.8f, 0, 0.4f}, 270, -5);
  // Taken before the throw, as the distance and the direction below are measured from here.
  const Vec3 from = player->transform()->position();
  Tap(Key::G);
  session->RunSeconds(2.5);
  Vec3 landed = crate->transform()->position();
  Vec3 away = Flat(landed - from);
  EXPECT_GT(glm::length(away), 3.f);
  // Yaw 270 looks along -x. A dot product of 0.9 allows about 26 degrees to either side of that.
  EXPECT_GT(glm::dot(glm::normalize(away), Vec3(-1, 0, 0)), 0.9f);
  EXPECT_LT(landed.y, 0.6f);
  EXPECT_TRUE(Dumped()["holding"].is_null());
}

// The door and the crate again, with mobile set before the boot and taps at the middle of the
// screen in place of E.
TEST_F(InteractionPlay, OnATouchScreenATapUsesTheAimedObjectAndTheButtonThrows) {
  auto o = Options();
  o.mobile = true;
  Start(o);
  ASSERT_TRUE(player->IsMobile());
  game::Door* left = Leaf("LeftDoor");
  Stand(kAtTheDoor, 90, 0);
  ASSERT_EQ(Aimed(), Find(kOpenSwitch)->GetComponent<game::InteractableObject>());
  EXPECT_EQ(game::InteractionUIManager::Instance()->tapToInteractText->text, "Tap to use");
  TouchCentre();
  session->RunSeconds(0.6);
  EXPECT_TRUE(left->IsOpen());

  // The player still faces the doors along +x, so this crate appears 1.6 m behind him and LookAt
  // has to turn him round.
  auto* crate = Crate({4.6f, 0.2f, 0});
  session->RunSeconds(0.5);
  LookAt(crate->transform()->position());
  ASSERT_EQ(Aimed(), crate->GetComponent<game::InteractableObject>());
  TouchCentre();
  ASSERT_EQ(hold->CurrentHoldingObject(), crate);
  Stand(kAtTheDoor, 270, -5);
  // Pressed through its widget path, without a finger position; the test with two window sizes
  // puts a real finger on the button.
  Frame([](auto& in) { in.QueueWidgetPress(kDropButton); });
  Frames(2);
  EXPECT_EQ(hold->CurrentHoldingObject(), nullptr);
  session->RunSeconds(2.5);
  // The crate lay only 1.6 m from this point before it was picked up, so more than 3 m can only
  // come from the throw.
  EXPECT_GT(glm::length(Flat(crate->transform()->position() - kAtTheDoor)), 3.f);
}

// A failed pick-up must change nothing: the carried crate stays in hand and attached, and the
// other one stays where it was, without a parent.
TEST_F(InteractionPlay, APickUpThatCannotHappenKeepsWhatIsCarried) {
  Start(Options());
  player->transform()->SetPosition({6.0f, 0, 0});
  auto* carried = Crate({4.6f, 0.2f, 0.6f});
  auto* odd = Crate({4.6f, 0.2f, -0.6f});
  ASSERT_TRUE(carried && odd);
  odd->holdPointID = "BackPack";  // the player has no such hold point
  odd->GetComponent<game::InteractableObject>()->isRequireHoldObjectToInteract = true;  // aimable while carrying
  session->RunSeconds(0.5);
  LookAt(carried->transform()->position());
  Tap(Key::E);
  ASSERT_EQ(hold->CurrentHoldingObject(), carried);
  // Remembered before the attempt, both to aim at and to show afterwards that the crate did not
  // move.
  const Vec3 oddAt = odd->transform()->position();

  eng::LogCapture log;
  LookAt(oddAt);
  ASSERT_EQ(Aimed(), odd->GetComponent<game::InteractableObject>());
  Tap(Key::E);
  session->RunSeconds(0.5);
  EXPECT_TRUE(log.Contains("Missing hold point for BackPack!"));
  ASSERT_EQ(hold->CurrentHoldingObject(), carried);
  ASSERT_TRUE(carried->IsHeld());
  // Checked from the crate's side as well: the manager could still name it as held after it had
  // been detached from its hold point.
  EXPECT_EQ(carried->transform()->parent(), carried->CurrentHoldPoint()->transform());
  EXPECT_FALSE(odd->IsHeld());
  // It was spawned without a parent, so any parent here would mean that the failed attempt had
  // attached it.
  EXPECT_EQ(odd->transform()->parent(), nullptr);
  EXPECT_LT(glm::distance(odd->transform()->position(), oddAt), 0.01f);
  auto* ui = game::HoldUIManager::Instance();
  EXPECT_TRUE(ui->holdPanel->activeInHierarchy());
  EXPECT_EQ(ui->holdingNameText->text, "Crate");
  EXPECT_EQ(Dumped()["holding"], carried->gameObject()->Path());
}

// The throw button on a touch screen, in a wide and an upright window: it is not in the look area,
// so a thumb on it throws without turning the view.
TEST_F(InteractionPlay, OnATouchScreenTheThrowButtonIsOutsideTheLookArea) {
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{720, 1280}}) {
    auto o = Options();
    o.mobile = true;
    o.width = w;
    o.height = h;
    // Each window size boots its own session with a data folder of its own, so nothing saved in
    // the first pass is read in the second.
    o.dataDir = (dataDir / std::to_string(w)).string();
    Start(o);
    auto* crate = Crate({4.6f, 0.2f, 0});
    session->RunSeconds(0.5);
    LookAt(crate->transform()->position());
    TouchCentre();
    ASSERT_EQ(hold->CurrentHoldingObject(), crate);
    Stand(kAtTheDoor, 270, -5);
    Frames(2);
    eng::GameObject* button = Find(kDropButton);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->activeInHierarchy());
    // Read once the crate is in hand and two more frames have run, because the button belongs to
    // the panel shown while carrying.
    const eng::render::Rect r = button->GetComponent<eng::ui::RectTransform>()->ScreenRect();
    ASSERT_GT(r.w, 40) << "big enough for a thumb";
    ASSERT_GT(r.h, 30);
    EXPECT_GE(r.x, 0.f);  // on the screen
    EXPECT_LE(r.x + r.w, float(w));
    EXPECT_LE(r.y + r.h, float(h));
    // The look area: the right 40 %, between 7.5 % and 85 % of the height from the bottom.
    const bool inLookColumns = r.x + r.w > game::TouchManager::kLookAreaStart * w;
    // ScreenRect counts y from the top, so the band is turned over: 7.5 % from the bottom is 0.925
    // of the height and 85 % from the bottom is 0.15. At a height of 720 that is 666 and 108. The
    // button may share the columns or the band with the look area, but not both.
    const bool inLookBand = r.y < 0.925f * h && r.y + r.h > 0.15f * h;
    EXPECT_FALSE(inLookColumns && inLookBand) << w << "x" << h << ": " << r.x << "," << r.y << " " << r.w << "x" << r.h;
    // A thumb on it, held a moment and lifted: thrown, and the view has not moved.
    const float yaw = eng::math::Yaw(player->transform()->rotation());
    const eng::Vec2 c(r.x + r.w * 0.5f, r.y + r.h * 0.5f);
    Frame([c](auto& in) { in.OnFingerDown(4, c); });
    // A small slide, as a real thumb makes. If the look area took this finger, the slide would
    // turn the view.
    Frame([c](auto& in) { in.OnFingerMove(4, c + eng::Vec2(6, -3)); });
    Frame([c](auto& in) { in.OnFingerUp(4, c + eng::Vec2(6, -3)); });
    Frames(2);
    EXPECT_EQ(hold->CurrentHoldingObject(), nullptr) << w << "x" << h;
    // Compared exactly, since even a slight turn would mean that the touch had reached the look
    // controls.
    EXPECT_EQ(eng::math::Yaw(player->transform()->rotation()), yaw) << w << "x" << h;
    // The session has to end here, before the next pass boots another one.
    EXPECT_EQ(Finish(), 0);
  }
}

// Counts the mixer's voices just before and just after each action, so only the difference matters
// and sounds already playing do not spoil the check.
TEST_F(InteractionPlay, UsingAndCarryingAreHeardUnlessSoundIsOff) {
  Start(Options());
  eng::audio::Mixer& mixer = eng::audio::Audio::GetMixer();
  Stand(kAtTheDoor, 90, 0);
  int before = mixer.VoiceCount();
  Tap(Key::E);  // pop, interact and both leaves
  EXPECT_GE(mixer.VoiceCount() - before, 4);
  // Lets the door sounds run out before the next count.
  session->RunSeconds(2);

  game::DataManager::SetSound(false);
  LookAt({7.75f, 1.4f, 0.95f});  // the closing switch
  ASSERT_NE(Aimed(), nullptr);
  before = mixer.VoiceCount();
  Tap(Key::E);
  // At most as many as before, and not exactly as many, because a voice already playing may end
  // during the tap.
  EXPECT_LE(mixer.VoiceCount(), before);
  // Turned on again because the rest of the test listens for the pick-up and the throw.
  game::DataManager::SetSound(true);

  auto* crate = Crate({4.6f, 0.2f, 0});
  session->RunSeconds(2);  // the door sounds are over
  LookAt(crate->transform()->position());
  before = mixer.VoiceCount();
  Tap(Key::E);  // pop, interact and the pick-up
  EXPECT_GE(mixer.VoiceCount() - before, 3);
  ASSERT_EQ(hold->CurrentHoldingObject(), crate);
  Stand(kAtTheDoor, 270, 0);
  before = mixer.VoiceCount();
  Tap(Key::G);  // the throw
  EXPECT_GE(mixer.VoiceCount() - before, 1);
}

// The same door, from a scripted input file: the game reads it like a person's keys.
TEST_F(InteractionPlay, AScriptedKeyPressOpensTheDoors) {
  auto o = Options();
  const fs::path script = dataDir / "input.txt";
  // The stream is a temporary, so the file is written out and closed at the end of this statement,
  // before Start boots the game that reads it.
  std::ofstream(script) << "# the player is turned to the doors by the test at 0.5 s\n"
                           "3.0 key tap E\n";
  o.inputFile = script.string();
  Start(o);
  Stand(kAtTheDoor, 90, 0);
  game::Door* left = Leaf("LeftDoor");
  EXPECT_FALSE(left->IsOpen());
  while (eng::Time::time() < 3.8) Frame();
  // The loop stops at 3.8 s, which leaves 0.8 s after the scripted press at 3.0 s for the doors to
  // react.
  EXPECT_TRUE(left->IsOpen());
  EXPECT_TRUE(Leaf("RightDoor")->IsOpen());
}

}  // namespace
