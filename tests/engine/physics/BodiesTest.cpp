// Rigid bodies and colliders on world objects: falling, throwing, holding, compounds, changes at
// run time.
#include "tests/engine/physics/SceneTestUtil.h"

using namespace eng;
using namespace eng::physics;
using namespace eng::physics::test;

using Bodies = PhysicsScene;

// The ground is 1 m high and centred at -0.5, so its top is at y = 0 and a 0.5 m box rests with
// its centre at 0.25. The recorders are there before the first step, so they see the landing from
// its start.
TEST_F(Bodies, DroppedBoxComesToRestOnTheGround) {
  GameObject* ground = Box("Ground", {0, -0.5f, 0}, {4, 1, 4}, layer::kGround);
  auto* groundLog = ground->AddComponent<Recorder>();
  GameObject* box = Box("Pack", {0.3f, 2, -0.2f}, {0.5f, 0.5f, 0.5f}, layer::kHoldable);
  auto* boxLog = box->AddComponent<Recorder>();
  Rigidbody* rb = Dynamic(box);
  Run(3);
  Vec3 p = box->transform()->position();
  EXPECT_NEAR(p.y, 0.25f, 0.02f);
  EXPECT_NEAR(p.x, 0.3f, 0.02f);
  EXPECT_NEAR(p.z, -0.2f, 0.02f);
  EXPECT_LT(glm::length(rb->velocity()), 0.05f);
  // Upright still: it fell flat.
  EXPECT_GT(std::fabs(glm::dot(box->transform()->up(), Vec3(0, 1, 0))), 0.999f);
  // One landing, seen from both sides, with the other side's collider.
  EXPECT_EQ(boxLog->Count("hit Ground"), 1);
  EXPECT_EQ(groundLog->Count("hit Pack"), 1);
  EXPECT_EQ(boxLog->lastHit.collider, ground->GetComponent<Collider>());
  EXPECT_EQ(boxLog->lastHit.thisCollider, box->GetComponent<Collider>());
  EXPECT_GT(boxLog->lastHit.normal.y, 0.9f);  // from the ground up into the box
  // The box's underside falls 1.75 m and arrives at about 5.9 m/s. The sign is negative because
  // the box moves down relative to the ground.
  EXPECT_LT(boxLog->lastHit.relativeVelocity.y, -1.f);
}

TEST_F(Bodies, ThrownBoxFliesAndLands) {
  Floor();
  GameObject* box = Box("Bag", {0, 1, 0}, {0.3f, 0.3f, 0.3f});
  auto* log = box->AddComponent<Recorder>();
  Rigidbody* rb = Dynamic(box, 2);
  rb->AddForce({8, 6, 0}, ForceMode::Impulse);  // before the body exists: applied when it is made
  Frame();
  // An impulse is divided by the mass: (8, 6) over 2 gives (4, 3) m/s. Just x is checked, as
  // gravity has already changed y in this frame.
  EXPECT_NEAR(rb->velocity().x, 4.f, 0.05f);
  float peak = 0;
  int landed = -1;
  // Stops at the landing or after 120 frames, which is 2 seconds, so a missed contact fails the
  // check on landed and does not loop forever.
  for (int i = 0; i < 120 && landed < 0; ++i) {
    Frame();
    peak = std::max(peak, box->transform()->position().y);
    if (log->Count("hit Floor") > 0) landed = i;
  }
  // v = (4, 3): up 3 m/s from 1 m gives a peak of 1.46 m; it lands after about 0.8 s at x = 3.2.
  EXPECT_NEAR(peak, 1.46f, 0.05f);
  ASSERT_GE(landed, 0);
  EXPECT_NEAR(log->lastHit.point.x, 3.2f, 0.25f);
  // The 0.3 m box ends flat on the floor, with its centre at 0.15.
  Run(3);
  EXPECT_NEAR(box->transform()->position().y, 0.15f, 0.02f);
}

TEST_F(Bodies, ForceActsForOneStepOnly) {
  // The drop push: a force for one physics step.
  GameObject* box = Box("Held", {0, 5, 0}, {0.5f, 0.5f, 0.5f});
  Rigidbody* rb = Dynamic(box);
  rb->useGravity = false;
  // This frame runs before the push, so the force meets a body that is already in the simulation.
  Frame();
  rb->AddForce({0, 0, 500}, ForceMode::Force);
  Frame();
  // 500 N on a mass of 1 for a sixtieth of a second adds 500 / 60, or about 8.33 m/s. The second
  // frame must show the same speed: a force that stayed on would double it to 16.7.
  EXPECT_NEAR(rb->velocity().z, 500.f / 60.f, 0.1f);
  Frame();
  EXPECT_NEAR(rb->velocity().z, 500.f / 60.f, 0.1f);
  EXPECT_NEAR(box->transform()->position().y, 5.f, 1e-4f);
}

// Follows a pickup through its three stages: lying on the floor, carried by a parent, and dropped.
// While the body is kinematic the transform drives it; once it is dynamic again the simulation
// drives the transform.
TEST_F(Bodies, KinematicBodyFollowsItsHolderAndFallsWhenLetGo) {
  Floor();
  GameObject* hand = Object("HoldPoint", {0, 1.5f, 0});
  GameObject* pack = Box("Pack", {2, 0.25f, 0}, {0.5f, 0.5f, 0.5f}, layer::kHoldable);
  Rigidbody* rb = Dynamic(pack);
  Run(0.5f);
  // Held: parented to the hold point, kinematic, moved with it.
  rb->SetKinematic(true);
  pack->SetParent(hand, false);
  pack->transform()->SetLocalPosition(Vec3(0));
  // 30 steps of 0.05 m carry the hand 1.5 m along z. The pack's local position is zero, so it
  // should be exactly where the hand is.
  for (int i = 0; i < 30; ++i) {
    hand->transform()->Translate({0, 0, 0.05f});
    Frame();
  }
  EXPECT_NEAR(pack->transform()->position().z, 1.5f, 1e-4f);
  EXPECT_NEAR(pack->transform()->position().y, 1.5f, 1e-4f);
  EXPECT_NEAR(rb->position().z, 1.5f, 1e-4f);  // the body came along
  // Let go: unparented, dynamic again, falls from where it was held.
  pack->SetParent(nullptr);
  rb->isKinematic = false;  // written directly, as data would
  // In 0.3 s a free fall covers about 0.44 m, which puts the pack near 1.06, between the two
  // bounds. The hand moved at 3 m/s, yet z must stay at 1.5: the pack drops straight down and does
  // not inherit that speed.
  Run(0.3f);
  float y = pack->transform()->position().y;
  EXPECT_LT(y, 1.2f);
  EXPECT_GT(y, 0.5f);
  EXPECT_NEAR(pack->transform()->position().z, 1.5f, 1e-3f);
  Run(2);
  EXPECT_NEAR(pack->transform()->position().y, 0.25f, 0.02f);
}

TEST_F(Bodies, KinematicBodyPushesDynamicOnes) {
  Floor();
  GameObject* pusher = Box("Pusher", {-1, 0.5f, 0}, {0.4f, 1, 2});
  // Made kinematic before the first frame, so it does not fall and is moved by its transform
  // alone.
  Dynamic(pusher)->isKinematic = true;
  GameObject* box = Box("Box", {0, 0.25f, 0}, {0.5f, 0.5f, 0.5f});
  Dynamic(box);
  // 60 steps of 0.02 m take the pusher from x = -1 to 0.2, and half its width puts the leading
  // face at 0.4. A box just touching it has its centre at 0.65; the bound of 0.6 below leaves 5 cm
  // for overlap.
  for (int i = 0; i < 60; ++i) {
    pusher->transform()->Translate({0.02f, 0, 0});
    Frame();
  }
  // The pusher's face ends at x = 0.4; the box is in front of it, not inside.
  EXPECT_GT(box->transform()->position().x, 0.4f + 0.2f);
}

// Changes gravity once through the setter and once by writing the field; both must reach a body
// that already exists.
TEST_F(Bodies, GravityAndVelocityAtRunTime) {
  GameObject* box = Box("Floaty", {0, 10, 0}, {0.5f, 0.5f, 0.5f});
  Rigidbody* rb = Dynamic(box);
  rb->SetUseGravity(false);
  Run(0.5f);
  EXPECT_NEAR(box->transform()->position().y, 10.f, 1e-4f);
  rb->SetVelocity({1, 0, 0});
  Run(1);
  EXPECT_NEAR(box->transform()->position().x, 1.f, 0.02f);
  rb->useGravity = true;
  // Half a second of gravity gives about -4.9 m/s, so -4 shows that the field write took effect
  // early in the run.
  Run(0.5f);
  EXPECT_LT(rb->velocity().y, -4.f);
}

TEST_F(Bodies, TransformOfADynamicBodyTeleportsIt) {
  Floor();
  GameObject* box = Box("Box", {0, 0.25f, 0}, {0.5f, 0.5f, 0.5f});
  Dynamic(box);
  Run(0.5f);
  // Writing the transform of a dynamic body moves the body too. Without that, the next step would
  // put the box back where the simulation had it. From the new place it falls 2.75 m, about 0.75
  // s, and has time to settle.
  box->transform()->SetPosition({5, 3, 5});
  Run(2);
  Vec3 p = box->transform()->position();
  EXPECT_NEAR(p.x, 5.f, 0.02f);
  EXPECT_NEAR(p.z, 5.f, 0.02f);
  EXPECT_NEAR(p.y, 0.25f, 0.02f);
}

TEST_F(Bodies, CollidersOfAnObjectAndItsChildrenMakeOneBody) {
  Floor();
  // A bench: a top and two side boards under one Rigidbody, the boards on children.
  GameObject* table = Box("Table", {0, 2, 0}, {2, 0.1f, 1});
  // Lifts the top board over the object's origin. It then spans 0.4 to 0.5 above it, exactly on
  // the legs, which reach from -0.4 to 0.4.
  table->GetComponent<BoxCollider>()->center = Vec3(0, 0.45f, 0);
  Box("LegA", {-0.9f, 2, 0}, {0.1f, 0.8f, 1}, layer::kDefault, table);
  Box("LegB", {0.9f, 2, 0}, {0.1f, 0.8f, 1}, layer::kDefault, table);
  Rigidbody* rb = Dynamic(table, 5);
  auto* log = table->AddComponent<Recorder>();
  Run(3);
  // The Rigidbody's object hears about its children's contacts, and which child it was.
  ASSERT_GE(log->Count("hit Floor"), 1);
  // Both legs land together, so either may be the last one recorded. What matters is that the part
  // is a leg and not the table object that carries the Rigidbody.
  std::string part = log->lastHit.thisCollider->gameObject()->name();
  EXPECT_TRUE(part == "LegA" || part == "LegB") << part;
  EXPECT_EQ(log->lastHit.rigidbody, nullptr);  // the floor has none
  // It stands on its legs: the legs' feet (0.4 below the object) on the floor.
  EXPECT_NEAR(table->transform()->position().y, 0.4f, 0.03f);
  EXPECT_GT(table->transform()->up().y, 0.999f);
  // One body id is shared by three colliders, and a child's collider finds the Rigidbody on its
  // parent.
  EXPECT_EQ(table->GetComponent<Collider>()->bodyId(), rb->bodyId());
  EXPECT_EQ(table->FindChild("LegA")->GetComponent<Collider>()->bodyId(), rb->bodyId());
  EXPECT_EQ(table->FindChild("LegA")->GetComponent<Collider>()->attachedRigidbody(), rb);
  // A ray at a leg reports the leg and the table's Rigidbody.
  RaycastHit hit;
  // The ray runs at height 0.2, under the table top, and meets the leg's front face at z = -0.5,
  // 2.5 m from its start.
  ASSERT_TRUE(Physics::Raycast({0.9f, 0.2f, -3}, {0, 0, 1}, 10, kAllLayers, &hit));
  EXPECT_EQ(hit.gameObject->name(), "LegB");
  EXPECT_EQ(hit.rigidbody, rb);
  EXPECT_NEAR(hit.distance, 2.5f, 0.01f);
}

// The shelf's centre stays at z = 5, so each distance is 5 minus half the depth: 4.5 for a depth
// of 1, 3.5 for 3 and 2.5 for 5. That makes the distance show which size the simulation is using.
TEST_F(Bodies, ColliderAddedAndRemovedAtRunTime) {
  GameObject* shelf = Object("Shelf", {0, 1, 5});
  Frame();
  EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 10));
  auto* col = shelf->AddComponent<BoxCollider>();
  col->size = {2, 2, 1};
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 10, kAllLayers, &hit));  // seen at once
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  col->SetSize({2, 2, 3});  // through the setter: the next query sees it
  ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 10, kAllLayers, &hit));
  EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
  col->size = {2, 2, 5};  // written directly: by the next step
  Frame();
  ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 10, kAllLayers, &hit));
  EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
  world().Destroy(col);
  // Destroying the collider takes its body out before any further frame, and the body count
  // confirms that nothing is left behind.
  EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 10));
  EXPECT_EQ(PhysicsSystem::simulation()->BodyCount(), 0u);
}

// The collider is two levels down in what is moved: its body follows its new ancestry.
TEST_F(Bodies, ASubtreeMovedUnderARigidbodyBecomesPartOfItsBody) {
  GameObject* crate = Box("Crate", {0, 50, 0}, {1, 1, 1});
  Rigidbody* rb = Dynamic(crate);
  GameObject* holder = Object("Holder", {3, 0.5f, 0});
  GameObject* lid = Box("Lid", {3, 0.5f, 0}, {1, 0.1f, 1}, layer::kDefault, holder);
  auto* lidCollider = lid->GetComponent<Collider>();
  Frame();
  // With no Rigidbody above it, the lid has a body of its own.
  ASSERT_NE(lidCollider->bodyId(), kNoBody);
  EXPECT_NE(lidCollider->bodyId(), rb->bodyId());
  // Only the holder is given a new parent. The lid's own parent does not change, so the collider
  // has to notice a change further up.
  holder->SetParent(crate);
  holder->transform()->SetLocalPosition({0, 0.55f, 0});
  Frame();
  EXPECT_EQ(lidCollider->attachedRigidbody(), rb);
  EXPECT_EQ(lidCollider->bodyId(), rb->bodyId());
  EXPECT_LT(crate->transform()->position().y, 50.f) << "still falling";
  holder->SetParent(nullptr);
  Frame();
  // Detaching works the same way in reverse: the lid gets its own body again and no longer finds a
  // Rigidbody.
  EXPECT_NE(lidCollider->bodyId(), rb->bodyId());
  EXPECT_EQ(lidCollider->attachedRigidbody(), nullptr);
}

TEST_F(Bodies, ChildColliderAddedUnderAFallingBodyKeepsItsMotion) {
  GameObject* box = Box("Box", {0, 50, 0}, {0.5f, 0.5f, 0.5f});
  Rigidbody* rb = Dynamic(box);
  Run(0.5f);
  // About -4.9 m/s after half a second of falling. Adding a child changes the body's shape, and
  // this speed has to survive that.
  float vy = rb->velocity().y;
  Box("Handle", {0, 50.4f, 0}, {0.1f, 0.3f, 0.1f}, layer::kDefault, box);
  Frame();
  // One more frame of gravity adds 0.16 m/s. The tolerance is 0.05, so both a speed reset to zero
  // and a skipped step would fail.
  EXPECT_NEAR(rb->velocity().y, vy - 9.81f * kFrame, 0.05f);
  EXPECT_EQ(box->FindChild("Handle")->GetComponent<Collider>()->bodyId(), rb->bodyId());
}

TEST_F(Bodies, ReparentingMovesAColliderIntoAndOutOfABody) {
  Floor();
  GameObject* crate = Box("Crate", {0, 3, 0}, {1, 1, 1});
  Rigidbody* rb = Dynamic(crate);
  GameObject* lid = Box("Lid", {5, 3.55f, 0}, {1, 0.1f, 1});
  Frame();
  // Copied as a value before the move, while the lid still stands alone.
  BodyId lidAlone = lid->GetComponent<Collider>()->bodyId();
  EXPECT_NE(lidAlone, rb->bodyId());
  lid->SetParent(crate, false);
  lid->transform()->SetLocalPosition({0, 0.55f, 0});
  // The crate falls to the floor and rests with its centre at 0.5. The lid is 0.55 above that,
  // hence 1.05 below.
  Run(2);
  EXPECT_EQ(lid->GetComponent<Collider>()->bodyId(), rb->bodyId());
  EXPECT_NEAR(lid->transform()->position().y, 1.05f, 0.03f);  // came down with the crate
  lid->SetParent(nullptr);
  lid->transform()->SetPosition({5, 0.05f, 0});
  Frame();
  EXPECT_NE(lid->GetComponent<Collider>()->bodyId(), rb->bodyId());
  // Out of the crate, the lid has no Rigidbody and so must not keep the crate's dynamic motion.
  EXPECT_FALSE(PhysicsSystem::simulation()->GetMotion(lid->GetComponent<Collider>()->bodyId()) == Motion::Dynamic);
}

TEST_F(Bodies, DisabledOrInactiveCollidersLeaveTheSimulation) {
  GameObject* wall = Box("Wall", {0, 1, 3}, {4, 2, 0.2f}, layer::kWall);
  auto* col = wall->GetComponent<BoxCollider>();
  // Two ways to switch the same wall off. Each case ends with the wall back on, so the next one
  // starts from the same state.
  struct Case {
    const char* what;
    std::function<void(bool)> set;
  } cases[] = {
      {"collider disabled", [&](bool on) { col->SetEnabled(on); }},
      {"object inactive", [&](bool on) { wall->SetActive(on); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 10));
    c.set(false);
    // Queried twice, before and after a frame: the collider has to be gone at once, and the step
    // must not bring it back.
    EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 10));
    Frame();
    EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 10));
    c.set(true);
    EXPECT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 10));
  }
}

TEST_F(Bodies, LayersThatDoNotCollidePassThrough) {
  Floor();
  GameObject* a = Box("Ghost", {0, 1, 0}, {0.5f, 0.5f, 0.5f}, layer::kCharacter);
  GameObject* b = Box("Solid", {2, 1, 0}, {0.5f, 0.5f, 0.5f}, layer::kHoldable);
  Dynamic(a);
  Dynamic(b);
  // The pair has no order: it is set as character and ground and read back the other way round.
  Physics::IgnoreLayerCollision(layer::kCharacter, layer::kGround);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(layer::kGround, layer::kCharacter));
  Run(1);
  // One second of free fall takes the ghost about 4.9 m down, well through the floor, while the
  // other box lands on it. That second box shows the floor works for its layer, the one the ghost
  // is given next.
  EXPECT_LT(a->transform()->position().y, -1.f);
  EXPECT_NEAR(b->transform()->position().y, 0.25f, 0.02f);
  // Changing the object's layer moves its body to that layer.
  a->transform()->SetPosition({0, 1, 0});
  // The ghost is falling at nearly 10 m/s by now. Clearing that makes the second drop start from
  // rest.
  a->GetComponent<Rigidbody>()->SetVelocity(Vec3(0));
  a->SetLayer(layer::kHoldable);
  Run(1);
  EXPECT_NEAR(a->transform()->position().y, 0.25f, 0.02f);
}

// Expected sizes multiply the object's own scale with its parent's. Along z the box is 1 * 3 * 2 =
// 6 m deep, so it reaches from 7 to 13; along x it is 1 * 1 * 2 = 2 m wide, so it ends at 1.
TEST_F(Bodies, ScaleOfTheObjectAndItsParentsSizesTheShape) {
  GameObject* parent = Object("Parent", {0, 0, 0});
  parent->transform()->SetLocalScale({2, 2, 2});
  GameObject* box = Box("Box", {0, 0, 10}, {1, 1, 1}, layer::kDefault, parent);
  box->transform()->SetLocalScale({1, 1, 3});
  auto* sphere = Object("Ball", {10, 0, 0})->AddComponent<SphereCollider>();
  sphere->transform()->SetLocalScale({1, 4, 1});  // the largest axis counts
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 20, kAllLayers, &hit));
  EXPECT_NEAR(hit.distance, 10 - 3.f, 1e-3f);  // half of 1 * 3 * 2
  EXPECT_EQ(hit.gameObject, box);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, 20, kAllLayers, &hit));
  // The sphere's scale is (1, 4, 1) and the ray comes along x, where the scale is 1. A hit at 8
  // still means a radius of 2, because a sphere stays round and takes its largest scale.
  EXPECT_NEAR(hit.distance, 10 - 2.f, 1e-3f);
  Bounds b = box->GetComponent<Collider>()->WorldBounds();
  EXPECT_NEAR(b.min.z, 7.f, 1e-4f);
  EXPECT_NEAR(b.max.z, 13.f, 1e-4f);
  EXPECT_NEAR(b.max.x, 1.f, 1e-4f);
}

TEST_F(Bodies, RotatedChildColliderKeepsItsRotationInTheCompound) {
  GameObject* root = Object("Root", {0, 20, 0});
  GameObject* plank = Box("Plank", {0, 20, 0}, {4, 0.2f, 0.2f}, layer::kDefault, root);
  plank->transform()->SetLocalEulerAngles({0, 90, 0});  // now along Z
  auto* rb = Dynamic(root);
  // Gravity is off so that the plank is still at y = 20 when the rays are cast at that height.
  rb->useGravity = false;
  Frame();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 20, -5}, {0, 0, 1}, 10, kAllLayers, &hit));
  // Turned along z, the plank's end is at z = -2, 3 m from the ray's start. If the compound lost
  // the child's rotation, the first ray would hit at 4.9 and the second, at x = 1.5, would hit as
  // well.
  EXPECT_NEAR(hit.distance, 3.f, 0.01f);
  EXPECT_FALSE(Physics::Raycast({1.5f, 20, -5}, {0, 0, 1}, 10));
}

// Fills each component by handing Fields a reader over parsed JSON. The values chosen for the
// Rigidbody include false for useGravity, which the other tests have to switch off by hand.
TEST_F(Bodies, FieldsComeFromData) {
  GameObject* go = Object("Thing", {0, 0, 0});
  auto* box = go->AddComponent<BoxCollider>();
  Json j = Json::parse(R"({"size": [2, 1, 3], "center": [0, 0.5, 0], "isTrigger": true})");
  JsonReader r(&j);
  box->Fields(r);
  EXPECT_EQ(box->size, Vec3(2, 1, 3));
  EXPECT_EQ(box->center, Vec3(0, 0.5f, 0));
  EXPECT_TRUE(box->isTrigger);
  auto* rb = go->AddComponent<Rigidbody>();
  Json jr = Json::parse(R"({"mass": 3, "isKinematic": true, "useGravity": false, "drag": 0.5, "angularDrag": 1})");
  JsonReader rr(&jr);
  rb->Fields(rr);
  EXPECT_EQ(rb->mass, 3.f);
  EXPECT_TRUE(rb->isKinematic);
  EXPECT_FALSE(rb->useGravity);
  EXPECT_EQ(rb->drag, 0.5f);
  EXPECT_EQ(rb->angularDrag, 1.f);
  // Each of these types must be found by its name and have a creator, or data naming the component
  // could not make one.
  for (const char* name : {"BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider", "Rigidbody",
                           "CharacterController"}) {
    const TypeInfo* t = TypeRegistry::Find(name);
    ASSERT_NE(t, nullptr) << name;
    EXPECT_TRUE(bool(t->createComponent)) << name;
  }
  EXPECT_TRUE(TypeRegistry::Find("CharacterController")->IsA(Collider::StaticType()));
}

TEST_F(Bodies, UninstallAndInstallAgainPicksUpEnabledColliders) {
  GameObject* wall = Box("Wall", {0, 1, 3}, {4, 2, 0.2f}, layer::kWall);
  EXPECT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 10));
  PhysicsSystem::Uninstall();
  EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 10));
  // The component outlives the uninstall but gives up its body id, so it does not point into a
  // simulation that is gone.
  EXPECT_EQ(wall->GetComponent<Collider>()->bodyId(), kNoBody);
  Frame();  // no physics phase any more; nothing breaks
  // The wall was created before this call, so Install has to look for existing colliders and not
  // just wait for new ones. The ray below runs without a frame in between.
  PhysicsSystem::Install(world());
  EXPECT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 10));
}

TEST_F(Bodies, SubstepsFollowScaledTime) {
  GameObject* box = Box("Box", {0, 100, 0}, {0.5f, 0.5f, 0.5f});
  Dynamic(box);
  Time::SetTimeScale(0);
  Run(1);
  // Compared exactly: at a time scale of 0 no step may run, not even a tiny one.
  EXPECT_EQ(box->transform()->position().y, 100.f);
  Time::SetTimeScale(2);
  Run(0.5f);  // one second of game time
  // Half a second of frames at double speed is one second of falling, 0.5 * 9.81 or about 4.9 m.
  EXPECT_NEAR(box->transform()->position().y, 100 - 0.5f * 9.81f, 0.15f);
  // A long frame runs only a few steps (the rest is let go).
  Time::SetTimeScale(1);
  float y = box->transform()->position().y;
  Frame(1.f);
  float fell = y - box->transform()->position().y;
  // The box enters this frame at about 9.81 m/s. Its fall must fit into maxSubSteps() steps at
  // that speed, with half as much again for the speed gained meanwhile. Simulating the whole
  // second would drop it about 14.7 m.
  EXPECT_LT(fell, 9.81f * 1.5f * PhysicsSystem::maxSubSteps() * kFrame);
  EXPECT_GT(fell, 0.f);
}

TEST_F(Bodies, RemovingTheRigidbodyLeavesAStillCollider) {
  GameObject* box = Box("Box", {0, 10, 0}, {0.5f, 0.5f, 0.5f});
  Rigidbody* rb = Dynamic(box);
  Run(0.5f);
  float y = box->transform()->position().y;
  EXPECT_LT(y, 9.f);
  // The box is in mid-air at about 8.8 when it loses its Rigidbody. The collider gets a static
  // body where it is, so the height is compared exactly after another half second.
  world().Destroy(rb);
  Run(0.5f);
  EXPECT_EQ(box->transform()->position().y, y);
  EXPECT_EQ(box->GetComponent<Collider>()->attachedRigidbody(), nullptr);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, y, -5}, {0, 0, 1}, 10, kAllLayers, &hit));
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_EQ(PhysicsSystem::simulation()->GetMotion(hit.collider->bodyId()), Motion::Static);
}

using PhysicsLifetime = SessionTest;

// PhysicsSystem is reached through static calls, so its state could outlive the world it was
// installed in. The inner block destroys that world without an Uninstall, and the rest checks that
// nothing of it is left for the next one.
TEST_F(PhysicsLifetime, WorldDestroyedWhileInstalledLeavesTheNextWorldAlone) {
  {
    World first;
    PhysicsSystem::Install(first);
    first.CreateObject("Wall")->AddComponent<BoxCollider>();
    first.Step(kFrame);
  }
  EXPECT_FALSE(Physics::Raycast({0, 0, -5}, {0, 0, 1}));  // its colliders left with it
  World second;
  int ran = 0;
  // A system in the same phase that belongs to someone else. Uninstall must remove just the one
  // that Install added, so this counter has to go on to 2.
  second.AddSystem(Phase::Physics, [&] { ++ran; });
  PhysicsSystem::Install(second);  // its own system, next to `second`'s other systems
  second.Step(kFrame);
  EXPECT_EQ(ran, 1);
  PhysicsSystem::Uninstall();
  second.Step(kFrame);
  EXPECT_EQ(ran, 2);
}

TEST_F(Bodies, DumpListsBodiesAndPairs) {
  Floor();
  Dynamic(Box("Pack", {0, 0.25f, 0}, {0.5f, 0.5f, 0.5f}, layer::kHoldable));
  Trigger("Zone", {0, 0.25f, 0}, {2, 1, 2});
  // One frame lets the simulation find the overlap, which the dump then lists as the pack being in
  // the zone.
  Frame();
  std::string d = PhysicsSystem::Dump();
  // Looks for parts of the text, so their order and any other lines are free to change. An object
  // with a Rigidbody is listed as a rigidbody, the others as colliders, and the whole dump is
  // printed when a part is missing.
  EXPECT_NE(d.find("Floor collider static layer 6 (Ground)"), std::string::npos) << d;
  EXPECT_NE(d.find("Pack rigidbody dynamic layer 11 (Holdable)"), std::string::npos) << d;
  EXPECT_NE(d.find("Zone collider static trigger"), std::string::npos) << d;
  EXPECT_NE(d.find("in Zone: Pack"), std::string::npos) << d;
}
