// Trigger enter/exit and collision events on components, whatever moves the objects.
#include "tests/engine/physics/SceneTestUtil.h"

using namespace eng;
using namespace eng::physics;
using namespace eng::physics::test;

namespace {

using EventLog = std::vector<std::string>;

// How a visitor is made and moved through the door.
enum class Mover { Falling, KinematicBody, PlainCollider, CharacterLayerCollider, Controller };

// One row of the parameter table; the name becomes the last part of the test's name.
struct MoverCase {
  const char* name;
  Mover kind;
};

// Builds a door that fills -1 to 1 in x and z and 0 to 2 in y, and one visitor outside it. The
// kind decides which components the visitor has and how MoveTo drives it, so a single test body
// covers all kinds with the same expected logs.
class TriggerMovers : public PhysicsScene, public ::testing::WithParamInterface<MoverCase> {
 protected:
  GameObject* door = nullptr;
  GameObject* mover = nullptr;
  Recorder* doorLog = nullptr;
  Recorder* moverLog = nullptr;

  void SetUp() override {
    door = Trigger("Door", {0, 1, 0}, {2, 2, 2});
    doorLog = door->AddComponent<Recorder>();
    switch (GetParam().kind) {
      case Mover::Falling:
        // Starts with its underside at y = 3.75, clear of the door's top at 2. There is no floor
        // in this scene, so it falls right through and out below.
        mover = Box("Visitor", {0, 4, 0}, {0.5f, 0.5f, 0.5f});
        Dynamic(mover);
        break;
      case Mover::KinematicBody:
        mover = Box("Visitor", {-3, 1, 0}, {0.5f, 0.5f, 0.5f});
        Dynamic(mover)->isKinematic = true;
        break;
      // No Rigidbody here: only the Transform moves this collider, and the door must notice it all
      // the same.
      case Mover::PlainCollider: mover = Box("Visitor", {-3, 1, 0}, {0.5f, 0.5f, 0.5f}); break;
      case Mover::CharacterLayerCollider:
        mover = Object("Visitor", {-3, 1, 0}, layer::kCharacter);
        mover->AddComponent<CapsuleCollider>()->radius = 0.25f;
        break;
      case Mover::Controller: {
        mover = Object("Visitor", {-3, 0.1f, 0}, layer::kPlayer);
        auto* cc = mover->AddComponent<CharacterController>();
        cc->radius = 0.25f;
        cc->center = {0, 0.9f, 0};
        break;
      }
    }
    // Added after the switch because each case creates its own object.
    moverLog = mover->AddComponent<Recorder>();
  }

  // Moves the visitor along its way to `x`, from -3 (before the door) to 3 (past it). A falling
  // visitor goes down instead: x = -3 is 4 m up, x = 3 is 2 m under the floor of the door.
  void MoveTo(float x) {
    // Turns x into a height, y = 1 - x: -1.5 waits for y = 2.5, 0 for the door's centre at y = 1,
    // and 3 for y = -2. Gravity does the moving, so the body stops at the first frame at or below
    // that height, not exactly on it.
    if (GetParam().kind == Mover::Falling) {
      while (mover->transform()->position().y > 1 - x) Frame();
      return;
    }
    // The small margin keeps rounding left over from many added steps from asking for one more
    // tiny step.
    while (mover->transform()->position().x < x - 1e-4f) {
      // At most 0.1 m a frame, so the visitor spends many frames inside the 2 m door instead of
      // jumping over it. The last step is cut to what is left, so it does not go past x.
      Vec3 step(std::min(0.1f, x - mover->transform()->position().x), 0, 0);
      // A controller is moved by its own Move; the other kinds are pushed through their Transform.
      if (auto* cc = mover->GetComponent<CharacterController>()) cc->Move(step);
      else mover->transform()->Translate(step);
      Frame();
    }
  }
};

}  // namespace

TEST_P(TriggerMovers, EnterAndExitOnceEachOnBothSides) {
  // The visitor reaches 0.25 m from its centre, so its front is at -1.25 and the door begins at
  // -1.
  MoveTo(-1.5f);  // not there yet
  EXPECT_EQ(doorLog->log, EventLog{});
  MoveTo(0);
  EXPECT_EQ(doorLog->log, EventLog{"enter Visitor"});
  EXPECT_EQ(moverLog->log, EventLog{"enter Door"});
  MoveTo(0.5f);
  EXPECT_EQ(doorLog->log.size(), 1u);  // staying inside says nothing
  // The visitor's rear is now at 2.75, well past the door's far side at 1.
  MoveTo(3);
  EXPECT_EQ(doorLog->log, (EventLog{"enter Visitor", "exit Visitor"}));
  EXPECT_EQ(moverLog->log, (EventLog{"enter Door", "exit Door"}));
  // Twelve more frames outside, in which a repeated exit would show up.
  Run(0.2f);
  EXPECT_EQ(doorLog->log.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TriggerMovers,
                         ::testing::Values(MoverCase{"Falling", Mover::Falling},
                                           MoverCase{"KinematicBody", Mover::KinematicBody},
                                           MoverCase{"PlainCollider", Mover::PlainCollider},
                                           MoverCase{"CharacterLayerCollider", Mover::CharacterLayerCollider},
                                           MoverCase{"Controller", Mover::Controller}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- leaving without moving

namespace {

// Destroys its object during its Update on the given frame.
class DestroyOnFrame : public Component {
  TYPE_INFO(DestroyOnFrame, Component)
 public:
  int64_t frame = -1;
  void Update() override {
    // Runs in the middle of a world step, unlike the cases that call Destroy between frames.
    if (Time::frameCount() == frame) world().Destroy(gameObject());
  }
};

// One way for an overlapping pair to come apart while neither object travels. The two flags say
// whose log can be checked afterwards: an object that was destroyed takes its Recorder with it, so
// its side must not be read.
struct LeaveCase {
  const char* name;
  // Makes the pair end; returns a way to bring it back (or null when it cannot come back).
  std::function<std::function<void()>(GameObject* door, GameObject* visitor, World& w)> leave;
  bool doorHears;  // the trigger's own components hear the exit too
  bool visitorHears;
};

class TriggerLeaving : public PhysicsScene, public ::testing::WithParamInterface<LeaveCase> {};

}  // namespace

// Door and visitor share the same centre, so they overlap from the first frame. The case then
// breaks the pair, and if it returned a way back, the pair is restored and has to report a fresh
// enter. Comparing the full logs also catches events that come twice or in the wrong order.
TEST_P(TriggerLeaving, ExitIsReportedOnceAndEnterAgainOnReturn) {
  GameObject* door = Trigger("Door", {0, 1, 0}, {2, 2, 2});
  auto* doorLog = door->AddComponent<Recorder>();
  GameObject* visitor = Box("Visitor", {0, 1, 0}, {0.5f, 0.5f, 0.5f}, layer::kCharacter);
  auto* visitorLog = visitor->AddComponent<Recorder>();
  Frame();
  // These are asserts because an exit means nothing if the enter was not heard first.
  ASSERT_EQ(doorLog->log, EventLog{"enter Visitor"});
  ASSERT_EQ(visitorLog->log, EventLog{"enter Door"});
  auto back = GetParam().leave(door, visitor, world());
  // Twelve frames, enough for the case that destroys its object two frames later.
  Run(0.2f);
  if (GetParam().doorHears) {
    EXPECT_EQ(doorLog->log, (EventLog{"enter Visitor", "exit Visitor"}));
  }
  if (GetParam().visitorHears) {
    EXPECT_EQ(visitorLog->log, (EventLog{"enter Door", "exit Door"}));
  }
  // An empty function means the object is gone for good, so there is no return to check.
  if (!back) return;
  back();
  Run(0.2f);
  if (GetParam().doorHears) {
    EXPECT_EQ(doorLog->log, (EventLog{"enter Visitor", "exit Visitor", "enter Visitor"}));
  }
  if (GetParam().visitorHears) {
    EXPECT_EQ(visitorLog->log, (EventLog{"enter Door", "exit Door", "enter Door"}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TriggerLeaving,
    ::testing::Values(
        LeaveCase{"TriggerDestroyed",
                  [](GameObject* d, GameObject*, World& w) {
                    w.Destroy(d);
                    return std::function<void()>();
                  },
                  false, true},
        LeaveCase{"TriggerDestroyedDuringItsUpdate",
                  [](GameObject* d, GameObject*, World&) {
                    // Set a little ahead, so the component is already part of the running world
                    // when its frame comes.
                    d->AddComponent<DestroyOnFrame>()->frame = Time::frameCount() + 2;
                    return std::function<void()>();
                  },
                  false, true},
        LeaveCase{"VisitorDestroyed",
                  [](GameObject*, GameObject* v, World& w) {
                    w.Destroy(v);
                    return std::function<void()>();
                  },
                  true, false},
        LeaveCase{"TriggerColliderDisabled",
                  [](GameObject* d, GameObject*, World&) {
                    // Asking for the base type finds the BoxCollider. The pointer can be kept for
                    // the way back because the collider is only disabled, not removed.
                    auto* c = d->GetComponent<Collider>();
                    c->SetEnabled(false);
                    return std::function<void()>([c] { c->SetEnabled(true); });
                  },
                  true, true},
        LeaveCase{"TriggerObjectInactive",
                  [](GameObject* d, GameObject*, World&) {
                    d->SetActive(false);
                    return std::function<void()>([d] { d->SetActive(true); });
                  },
                  true, true},
        LeaveCase{"VisitorColliderDisabled",
                  [](GameObject*, GameObject* v, World&) {
                    auto* c = v->GetComponent<Collider>();
                    c->SetEnabled(false);
                    return std::function<void()>([c] { c->SetEnabled(true); });
                  },
                  true, true},
        LeaveCase{"VisitorParentInactive",
                  [](GameObject*, GameObject* v, World& w) {
                    GameObject* p = w.CreateObject("Crowd");
                    v->SetParent(p);
                    // Only the parent is switched off; the visitor's own active flag is left
                    // alone, so the exit has to come from the state it takes over from its parent.
                    p->SetActive(false);
                    return std::function<void()>([p] { p->SetActive(true); });
                  },
                  true, true},
        LeaveCase{"VisitorLayerStopsColliding",
                  [](GameObject*, GameObject* v, World&) {
                    // The visitor is still on kCharacter, so this alone changes nothing for it;
                    // moving it to kHoldable on the next line ends the pair. The way back restores
                    // the layer and leaves the ignored pair of layers as it is.
                    Physics::IgnoreLayerCollision(layer::kTrigger, layer::kHoldable);
                    v->SetLayer(layer::kHoldable);
                    return std::function<void()>([v] { v->SetLayer(layer::kCharacter); });
                  },
                  true, true}),
    [](const auto& info) { return std::string(info.param.name); });

using Triggers = PhysicsScene;

TEST_F(Triggers, DestroyedVisitorIsStillWholeWhenTheExitArrives) {
  GameObject* door = Trigger("Door", {0, 1, 0}, {2, 2, 2});
  // Reads the other object's name and the collider's type from inside the callback, which works
  // only while both still exist. It also calls the base version, so the log is kept for Count.
  struct Checker : Recorder {
    std::string seenName;
    void OnTriggerExit(Collider& other) override {
      Recorder::OnTriggerExit(other);
      seenName = other.gameObject()->name() + "/" + other.TypeName();
    }
  };
  auto* check = door->AddComponent<Checker>();
  GameObject* visitor = Box("Visitor", {0, 1, 0}, {0.5f, 0.5f, 0.5f}, layer::kCharacter);
  Frame();
  world().Destroy(visitor);
  // No frame has run since Destroy, so the exit must be delivered within that call. The frames
  // after it must not report the same exit again.
  EXPECT_EQ(check->seenName, "Visitor/BoxCollider");
  Run(0.1f);
  EXPECT_EQ(check->Count("exit Visitor"), 1);
}

// Neither a trigger nor a collider without a Rigidbody counts as moving, so their overlap stays
// silent. Putting the trigger under a kinematic body is what makes the difference.
TEST_F(Triggers, StillTriggersDoNotReportStillColliders) {
  // Crosses the zone from side to side, so the empty log below is not for want of an overlap.
  Box("Wall", {0, 1, 0}, {4, 2, 0.2f}, layer::kWall);
  GameObject* zone = Trigger("Zone", {0, 1, 0}, {2, 2, 2});
  auto* zoneLog = zone->AddComponent<Recorder>();
  Run(0.1f);
  EXPECT_EQ(zoneLog->log, EventLog{});
  // Moving the trigger by its Transform (no Rigidbody) does not change that.
  zone->transform()->Translate({0.5f, 0, 0});
  Run(0.1f);
  EXPECT_EQ(zoneLog->log, EventLog{});
  // A trigger carried by a kinematic Rigidbody does see still colliders.
  GameObject* reach = Object("Mop", {5, 1, 0});
  Dynamic(reach)->isKinematic = true;
  GameObject* tip = Trigger("Tip", {5, 1, 0}, {0.5f, 0.5f, 0.5f});
  // The tip has no Rigidbody of its own; it belongs to the body on its parent and travels with it.
  tip->SetParent(reach);
  auto* mopLog = reach->AddComponent<Recorder>();
  Run(0.1f);
  EXPECT_EQ(mopLog->log, EventLog{});
  // Takes the tip to x = 1.25 to 1.75, inside the wall, which ends at 2. It also overlaps the
  // zone, now at -0.5 to 1.5, yet the log holds the wall alone: the two triggers do not report
  // each other.
  reach->transform()->SetPosition({1.5f, 1, 0});
  Run(0.1f);
  EXPECT_EQ(mopLog->log, EventLog{"enter Wall"});  // heard on the Rigidbody's object as well
}

// The cart's two boxes act as one body with one visit. The door names the part that came in first,
// while the Recorder on the cart, where the Rigidbody is, hears the door.
TEST_F(Triggers, CompoundVisitorEntersOnceWithThePartThatCameIn) {
  GameObject* door = Trigger("Door", {0, 1, 0}, {2, 2, 2});
  auto* doorLog = door->AddComponent<Recorder>();
  GameObject* cart = Object("Cart", {-4, 1, 0});
  Box("Front", {-2.6f, 1, 0}, {0.4f, 0.4f, 0.4f}, layer::kDefault, cart);
  Box("Back", {-4.4f, 1, 0}, {0.4f, 0.4f, 0.4f}, layer::kDefault, cart);
  auto* cartLog = cart->AddComponent<Recorder>();
  Dynamic(cart)->isKinematic = true;
  for (int i = 0; i < 20; ++i) {
    cart->transform()->Translate({0.1f, 0, 0});
    Frame();
  }
  // The front part is inside (x = -0.6), the back not yet (x = -2.4).
  EXPECT_EQ(doorLog->log, EventLog{"enter Front"});
  EXPECT_EQ(cartLog->log, EventLog{"enter Door"});
  // Another 3 m puts the front at 2.4, already out, and the back at 0.6, inside. The back came in
  // after 3.2 m of travel in all and the front left after 3.8 m, so the body was in the door
  // without a break, and neither an exit nor a second enter is due.
  for (int i = 0; i < 30; ++i) {
    cart->transform()->Translate({0.1f, 0, 0});
    Frame();
  }
  EXPECT_EQ(doorLog->log, EventLog{"enter Front"});  // one body, one visit
}

TEST_F(Triggers, TriggersDoNotBlockOrStopBodies) {
  Floor();
  Trigger("Zone", {0, 1, 0}, {2, 2, 2});
  GameObject* box = Box("Box", {0, 3, 0}, {0.5f, 0.5f, 0.5f});
  Dynamic(box);
  Run(2);
  // Half the box's height above the floor's top at 0, so it fell through the zone and came to rest
  // on the floor.
  EXPECT_NEAR(box->transform()->position().y, 0.25f, 0.02f);
}

TEST_F(Triggers, CollisionEndsWhenTheBodiesPart) {
  GameObject* floor = Floor();
  auto* floorLog = floor->AddComponent<Recorder>();
  GameObject* box = Box("Box", {0, 1, 0}, {0.5f, 0.5f, 0.5f});
  Dynamic(box);
  // Time to land and lie still; staying in contact must not add more hits.
  Run(1.5f);
  EXPECT_EQ(floorLog->log, EventLog{"hit Box"});
  box->transform()->SetPosition({0, 5, 0});
  // Six frames are enough to notice the parting, and far too few to fall back from y = 5.
  Run(0.1f);
  EXPECT_EQ(floorLog->log, (EventLog{"hit Box", "part Box"}));
  Run(1.5f);
  EXPECT_EQ(floorLog->log, (EventLog{"hit Box", "part Box", "hit Box"}));
  world().Destroy(box);
  // Checked with no frame in between: destroying a body that is in contact reports the end of that
  // contact at once.
  EXPECT_EQ(floorLog->log, (EventLog{"hit Box", "part Box", "hit Box", "part Box"}));
}

TEST_F(Triggers, DisabledComponentsHearNothing) {
  GameObject* door = Trigger("Door", {0, 1, 0}, {2, 2, 2});
  auto* doorLog = door->AddComponent<Recorder>();
  // Switched off before the visitor exists, so even the first enter must not reach it.
  doorLog->SetEnabled(false);
  Box("Visitor", {0, 1, 0}, {0.5f, 0.5f, 0.5f}, layer::kCharacter);
  Run(0.1f);
  EXPECT_EQ(doorLog->log, EventLog{});
}

TEST_F(Triggers, HandlersMayDestroyWhatTheyHear) {
  // A trash can that swallows what comes in.
  struct Swallow : Component {
    TYPE_INFO(Swallow, Component)
   public:
    int eaten = 0;
    void OnTriggerEnter(Collider& other) override {
      ++eaten;
      // Destroys the visitor while its own enter event is still being handled, so the delivery of
      // events has to cope with a body that vanishes halfway.
      world().Destroy(other.gameObject());
    }
  };
  GameObject* can = Trigger("Can", {0, 0.5f, 0}, {1, 1, 1});
  auto* swallow = can->AddComponent<Swallow>();
  // Starting heights of 2, 3 and 4 bring the pieces in one after another, and x from 0 to 0.2
  // keeps them all above the can, which reaches 0.5 to each side.
  for (int i = 0; i < 3; ++i) Dynamic(Box("Trash" + std::to_string(i), {0.1f * i, 2 + i, 0}, {0.2f, 0.2f, 0.2f}));
  Run(2);
  EXPECT_EQ(swallow->eaten, 3);
  // Only the can's own body is left, so the swallowed pieces are gone from the simulation as well
  // as from the world.
  EXPECT_EQ(PhysicsSystem::simulation()->BodyCount(), 1u);
}
