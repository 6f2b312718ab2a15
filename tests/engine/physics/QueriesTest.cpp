// Ray, sweep and overlap queries over the colliders of a world().
#include "tests/engine/physics/SceneTestUtil.h"

using namespace eng;
using namespace eng::physics;
using namespace eng::physics::test;

namespace {

// Stands in for the renderer's component: a mesh collider reads only its fields.
class MeshRenderer : public Component {
  TYPE_INFO(MeshRenderer, Component)
 public:
  std::string shape = "box";
  Vec3 size{1, 1, 1};
  Vec3 center{0, 0, 0};
  Vec3 rotation{0, 0, 0};
  // The field names are the link to the mesh collider, which knows nothing of this class: renaming
  // one here cuts the collider off from that value.
  void Fields(FieldVisitor& v) override { v("shape", shape)("size", size)("center", center)("rotation", rotation); }
};
REGISTER_COMPONENT(MeshRenderer)

// A row of things in front of the camera at z = 0, looking down +Z.
class Queries : public PhysicsScene {
 protected:
  // The four boxes are all centred on x = 0, y = 1, so a ray along +Z from {0, 1, 0} passes
  // through each, in the order Shy, Area, Shelf, Wall. There is no floor; tests that need one add
  // it.
  void SetUp() override {
    Trigger("Area", {0, 1, 2}, {2, 2, 1});                          // z 1.5 .. 2.5
    Box("Shelf", {0, 1, 4}, {2, 2, 1}, layer::kFurniture);            // z 3.5 .. 4.5
    Box("Wall", {0, 1, 8}, {4, 2, 0.2f}, layer::kWall)->SetTag("Wall");  // z 7.9 .. 8.1
    Box("Shy", {0, 1, 1}, {0.2f, 0.2f, 0.2f}, layer::kIgnoreRaycast);
  }
};

}  // namespace

TEST_F(Queries, RayHitsTheNearestColliderAndReportsIt) {
  RaycastHit hit;
  // The direction has length 2 on purpose. The distance must still come out as 3.5 m, so it may
  // not be measured in units of the given vector.
  ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 2}, 20, kDefaultRaycastLayers, &hit));
  EXPECT_EQ(hit.gameObject->name(), "Shelf");  // the trigger and the "Ignore Raycast" box are passed
  EXPECT_EQ(hit.collider, hit.gameObject->GetComponent<Collider>());
  EXPECT_EQ(hit.transform(), hit.gameObject->transform());
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 3.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.f, 1e-3f);
  // Too short.
  EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 3.4f));
  // Without a hit the output is left alone; a null output is fine.
  EXPECT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}));
}

TEST_F(Queries, MasksAndTriggersDecideWhatStopsTheRay) {
  // One row is a query and the name of the object it must hit. The global flag matters only for
  // rows that pass UseGlobal; the others show that an explicit choice overrides it.
  struct Case {
    const char* name;
    uint32_t mask;
    QueryTriggers triggers;
    bool global;
    const char* expect;  // nullptr: no hit
  } cases[] = {
      {"default", kDefaultRaycastLayers, QueryTriggers::UseGlobal, false, "Shelf"},
      {"walls only", Bit(layer::kWall), QueryTriggers::UseGlobal, false, "Wall"},
      {"by names", MaskFromNames({"Wall", "Ground"}), QueryTriggers::Ignore, false, "Wall"},
      {"triggers asked for", kDefaultRaycastLayers, QueryTriggers::Collide, false, "Area"},
      {"triggers by default setting", kDefaultRaycastLayers, QueryTriggers::UseGlobal, true, "Area"},
      {"triggers refused despite setting", kDefaultRaycastLayers, QueryTriggers::Ignore, true, "Shelf"},
      {"every layer", kAllLayers, QueryTriggers::Ignore, false, "Shy"},
      {"no layer", kNoLayers, QueryTriggers::Collide, false, nullptr},
      {"ground only", Bit(layer::kGround), QueryTriggers::Collide, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set for every row, so that none inherits the setting of the row before. The last row leaves
    // it off.
    Physics::SetQueriesHitTriggers(c.global);
    RaycastHit hit;
    bool got = Physics::Raycast({0, 1, 0}, {0, 0, 1}, 20, c.mask, &hit, c.triggers);
    // With no hit expected there is no object to look at, so the row ends before hit is read.
    if (!c.expect) {
      EXPECT_FALSE(got);
      continue;
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(hit.gameObject->name(), c.expect);
  }
}

TEST_F(Queries, RayAllListsEverythingNearestFirst) {
  // All layers plus triggers lets through even the two objects that a default ray passes, Shy and
  // Area.
  auto hits = Physics::RaycastAll({0, 1, 0}, {0, 0, 1}, 20, kAllLayers, QueryTriggers::Collide);
  std::vector<std::string> names;
  for (auto& h : hits) names.push_back(h.gameObject->name());
  EXPECT_EQ(names, (std::vector<std::string>{"Shy", "Area", "Shelf", "Wall"}));
  EXPECT_EQ(hits.back().gameObject->tag(), "Wall");
  EXPECT_TRUE(hits.back().gameObject->CompareTag("Wall"));
  auto walls = Physics::RaycastAll({0, 1, 0}, {0, 0, 1}, 20, Bit(layer::kWall));
  ASSERT_EQ(walls.size(), 1u);
  EXPECT_NEAR(walls[0].distance, 7.9f, 1e-3f);
}

TEST_F(Queries, RayStartingInsideAColliderDoesNotHitIt) {
  RaycastHit hit;
  // Starts at the shelf's centre. Leaving through its far face at z = 4.5 does not count as a hit
  // either, so the wall is the first result.
  ASSERT_TRUE(Physics::Raycast({0, 1, 4}, {0, 0, 1}, 20, kDefaultRaycastLayers, &hit));
  EXPECT_EQ(hit.gameObject->name(), "Wall");
}

TEST_F(Queries, SphereCastStopsWhereTheSphereTouches) {
  RaycastHit hit;
  ASSERT_TRUE(Physics::SphereCast({0, 1, 0}, 0.3f, {0, 0, 1}, 20, Bit(layer::kWall), &hit));
  EXPECT_EQ(hit.gameObject->name(), "Wall");
  // The distance is how far the sphere's centre travels, 7.6 m, while the point lies on the wall's
  // surface at 7.9.
  EXPECT_NEAR(hit.distance, 7.9f - 0.3f, 0.01f);
  EXPECT_NEAR(hit.point.z, 7.9f, 0.01f);
  // A sphere passing beside the shelf (x 1.4, radius 0.3 clears its side at x = 1).
  ASSERT_TRUE(Physics::SphereCast({1.4f, 1, 0}, 0.3f, {0, 0, 1}, 20, kDefaultRaycastLayers, &hit));
  EXPECT_EQ(hit.gameObject->name(), "Wall");
  // Starting inside the shelf: the shelf is not in the way.
  ASSERT_TRUE(Physics::SphereCast({0, 1, 4}, 0.3f, {0, 0, 1}, 20, kDefaultRaycastLayers, &hit));
  EXPECT_EQ(hit.gameObject->name(), "Wall");
  // Behind the start there is nothing, so a hit here would mean the sweep ignores the sign of its
  // direction.
  EXPECT_FALSE(Physics::SphereCast({0, 1, 0}, 0.3f, {0, 0, -1}, 20));
}

TEST_F(Queries, OverlapsFindCollidersOnTheMaskOnly) {
  // Sorted by name, so the checks do not depend on the order in which overlaps are returned.
  auto names = [](const std::vector<Collider*>& cs) {
    std::vector<std::string> out;
    for (auto* c : cs) out.push_back(c->gameObject()->name());
    std::sort(out.begin(), out.end());
    return out;
  };
  using Names = std::vector<std::string>;
  // At z = 3 the sphere is 0.5 m from both the trigger's far face (2.5) and the shelf's near face
  // (3.5). Radius 0.6 reaches both, and the trigger is left out unless asked for.
  EXPECT_EQ(names(Physics::OverlapSphere({0, 1, 3}, 0.6f)), Names{"Shelf"});
  EXPECT_EQ(names(Physics::OverlapSphere({0, 1, 3}, 0.6f, kAllLayers, QueryTriggers::Collide)),
            (Names{"Area", "Shelf"}));
  EXPECT_EQ(names(Physics::OverlapSphere({0, 1, 3}, 0.6f, Bit(layer::kWall))), Names{});
  EXPECT_EQ(names(Physics::OverlapSphere({0, 1, 3}, 0.4f)), Names{});  // touching is 0.5 away
  // A furniture footprint: the box between the shelf and the wall is free...
  EXPECT_EQ(names(Physics::OverlapBox({0, 1, 6}, {1, 0.9f, 1.3f})), Names{});
  // The sizes are half extents: 1.3 about z = 6 covers 4.7 to 7.3, between the shelf's end at 4.5
  // and the wall's start at 7.9.
  EXPECT_FALSE(Physics::CheckBox({0, 1, 6}, {1, 0.9f, 1.3f}));
  // ...turned by 90 degrees it is 2 m long along Z and reaches both.
  Quat turned = math::Euler(0, 90, 0);
  // Turned, the half extent of 2.1 lies along Z and covers 3.9 to 8.1. Unturned, the same box
  // would span just 5.5 to 6.5 and touch neither.
  EXPECT_EQ(names(Physics::OverlapBox({0, 1, 6}, {2.1f, 0.9f, 0.5f}, turned)), (Names{"Shelf", "Wall"}));
  EXPECT_EQ(names(Physics::OverlapBox({0, 1, 6}, {2.1f, 0.9f, 0.5f}, turned, Bit(layer::kFurniture))),
            Names{"Shelf"});
}

TEST_F(Queries, GroundCheckSphereAtTheFeet) {
  Floor();
  uint32_t groundLayer = Bit(layer::kGround);
  // At x = 3 the sphere is away from the row of boxes. Its lowest point is at -0.3, inside the
  // floor; in the next check, with the centre at 0.5, it hangs 0.1 above.
  EXPECT_TRUE(Physics::CheckSphere({3, 0.1f, 0}, 0.4f, groundLayer));
  EXPECT_FALSE(Physics::CheckSphere({3, 0.5f, 0}, 0.4f, groundLayer));
  EXPECT_FALSE(Physics::CheckSphere({3, 0.1f, 0}, 0.4f, Bit(layer::kWall)));
  // Well inside the trigger, so the two checks differ in the trigger argument alone.
  EXPECT_TRUE(Physics::CheckSphere({0, 1, 2}, 0.1f, kAllLayers, QueryTriggers::Collide));
  EXPECT_FALSE(Physics::CheckSphere({0, 1, 2}, 0.1f, kAllLayers));
}

TEST_F(Queries, MovedCollidersAreSeenAfterTheStepOrASync) {
  GameObject* shelf = world().Find("Shelf");
  // Runs a frame before the move, so the stale position seen below is one the simulation has
  // already stepped with.
  Frame();
  shelf->transform()->SetPosition({0, 1, 6});
  RaycastHit hit;
  // Not yet: the simulation still has it where it was.
  ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 20, kDefaultRaycastLayers, &hit));
  EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
  Physics::SyncTransforms();
  ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 20, kDefaultRaycastLayers, &hit));
  EXPECT_NEAR(hit.distance, 5.5f, 1e-3f);
  // A second move, this time without SyncTransforms(): the frame itself has to carry it over.
  shelf->transform()->SetPosition({0, 1, 5});
  Frame();
  ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 20, kDefaultRaycastLayers, &hit));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
}

TEST_F(Queries, ColliderRaycastSeesOnlyThatCollider) {
  auto* wall = world().Find("Wall")->GetComponent<Collider>();
  RaycastHit hit;
  // The shelf stands in front of the wall at 3.5 m and would stop an ordinary ray first.
  ASSERT_TRUE(wall->Raycast({0, 1, 0}, {0, 0, 1}, 20, &hit));
  EXPECT_EQ(hit.collider, wall);
  // Five metres reach the shelf but not the wall at 7.9, so a hit here could only come from
  // another collider.
  EXPECT_FALSE(wall->Raycast({0, 1, 0}, {0, 0, 1}, 5, &hit));
}

TEST_F(Queries, MeshColliderFromVerticesOrFromTheRenderer) {
  // A ramp rising 1 m over 2 m along +X, from its vertices.
  GameObject* ramp = Object("Ramp", {10, 0, 0}, layer::kGround);
  auto* mesh = ramp->AddComponent<MeshCollider>();
  // Two triangles sharing the edge between vertices 1 and 2. Both are wound so that their normals
  // point up, which the downward ray and the positive normal below rely on.
  mesh->SetMesh({{0, 0, -1}, {2, 1, -1}, {0, 0, 1}, {2, 1, 1}}, {0, 2, 1, 1, 2, 3});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({11, 5, 0}, {0, -1, 0}, 10, kAllLayers, &hit));
  EXPECT_EQ(hit.collider, mesh);
  // The ray falls at x = 11, halfway along the ramp, so it meets half of the 1 m rise. The slope
  // of 1 in 2 gives a normal along (-1, 2, 0), hence 2 / sqrt(5).
  EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.y, 2 / std::sqrt(5.f), 1e-3f);
  // A post shaped by its renderer: a cylinder of diameter 0.5, turned on its side along X.
  GameObject* post = Object("Post", {-10, 1, 0});
  auto* r = post->AddComponent<MeshRenderer>();
  r->shape = "cylinder";
  // The length of 4 runs along Y until the rotation about Z lays it along X, where the post spans
  // x = -12 to -8.
  r->size = {0.5f, 4, 0.5f};
  r->rotation = {0, 0, 90};
  post->AddComponent<MeshCollider>();
  ASSERT_TRUE(Physics::Raycast({-11.5f, 1, -3}, {0, 0, 1}, 10, kAllLayers, &hit));
  EXPECT_EQ(hit.gameObject, post);
  EXPECT_NEAR(hit.distance, 3 - 0.25f, 0.01f);
  EXPECT_FALSE(Physics::Raycast({-12.2f, 1, -3}, {0, 0, 1}, 10));  // past its end (x = -12)
  // The renderer changes: so does the collider.
  r->size = {0.5f, 6, 0.5f};
  // The collider takes up the new size during a frame. The post then spans x = -13 to -7, so the
  // ray at -12.2 that missed before now hits.
  Frame();
  EXPECT_TRUE(Physics::Raycast({-12.2f, 1, -3}, {0, 0, 1}, 10));
}

TEST_F(Queries, BoundsOfShapes) {
  auto* cap = Object("Cap", {1, 2, 3})->AddComponent<CapsuleCollider>();
  cap->radius = 0.5f;
  cap->height = 3;
  cap->transform()->SetLocalEulerAngles({0, 0, 90});  // lying along X
  // No frame runs in this test, so the bounds have to follow the transform as it is now. The
  // height includes the round ends: 3 in all, 1.5 to either side.
  Bounds b = cap->WorldBounds();
  EXPECT_NEAR(b.min.x, 1 - 1.5f, 1e-4f);
  EXPECT_NEAR(b.max.x, 1 + 1.5f, 1e-4f);
  EXPECT_NEAR(b.min.y, 2 - 0.5f, 1e-4f);
  EXPECT_NEAR(b.max.z, 3 + 0.5f, 1e-4f);
  auto* ball = Object("Ball", {0, 0, 0})->AddComponent<SphereCollider>();
  ball->center = {0, 1, 0};
  ball->transform()->SetLocalScale(Vec3(2));
  b = ball->WorldBounds();
  // The scale applies to the offset as well as to the radius: the centre moves from 1 to 2 and the
  // default diameter of 1 becomes 2, covering y from 1 to 3.
  EXPECT_NEAR(b.center().y, 2.f, 1e-4f);
  EXPECT_NEAR(b.size().x, 2.f, 1e-4f);
  EXPECT_TRUE(b.Contains({0, 2.9f, 0}));
  EXPECT_FALSE(b.Contains({0, 3.1f, 0}));
}

// A plain TEST with its own World, because here the physics system must not be installed at first.
// Queries then have to answer with nothing instead of failing.
TEST(QueriesWithoutPhysics, AnswerNothing) {
  World w;
  GameObject* go = w.CreateObject("Wall");
  go->AddComponent<BoxCollider>();
  EXPECT_FALSE(PhysicsSystem::IsInstalled());
  EXPECT_FALSE(Physics::Raycast({0, 0, -5}, {0, 0, 1}));
  EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 1).empty());
  EXPECT_FALSE(Physics::CheckSphere({0, 0, 0}, 1));
  w.Step(kFrame);
  // Installed later, the enabled collider is there.
  PhysicsSystem::Install(w);
  // The box was added before Install(), which therefore has to pick up colliders that already
  // exist.
  EXPECT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}));
  // The installation is global while w is local, so it is undone before w goes out of scope.
  PhysicsSystem::Uninstall();
}

TEST_F(Queries, WalkRolesComeFromTheLayerSetup) {
  Floor();
  Box("Pack", {3, 0.2f, 3}, {0.4f, 0.4f, 0.4f}, layer::kHoldable);
  Dynamic(Box("Crate", {5, 0.5f, 5}, {1, 1, 1}));  // moves by itself: not level geometry
  Box("Counter", {-3, 0.5f, 3}, {2, 1, 0.5f}, layer::kFurniture);
  Object("Customer", {0, 0, 0}, layer::kCharacter)->AddComponent<CapsuleCollider>();
  // Sits on the default layer, which the second setup below makes solid, yet its role stays None:
  // a character is not level geometry whatever its layer.
  Object("Walker", {2, 0, 0}, layer::kDefault)->AddComponent<CharacterController>();
  // Both lookups are dereferenced unchecked, so each name in the table must belong to an object
  // with a collider.
  auto role = [&](const char* name) { return Physics::WalkRoleOf(*world().Find(name)->GetComponent<Collider>()); };
  struct Case {
    const char* name;
    // The expected role under the test layers, then under the setup that swaps furniture for
    // holdables.
    WalkRole role, withHoldablesSolid;
  };
  const Case cases[] = {
      {"Floor", WalkRole::Floor, WalkRole::Floor},    {"Wall", WalkRole::Solid, WalkRole::Solid},
      {"Shelf", WalkRole::Solid, WalkRole::None},     {"Counter", WalkRole::Solid, WalkRole::None},
      {"Area", WalkRole::None, WalkRole::None},       {"Shy", WalkRole::None, WalkRole::None},
      {"Pack", WalkRole::None, WalkRole::Solid},      {"Crate", WalkRole::None, WalkRole::None},
      {"Customer", WalkRole::None, WalkRole::None},   {"Walker", WalkRole::None, WalkRole::None},
  };
  for (const Case& c : cases) EXPECT_EQ(role(c.name), c.role) << c.name;
  // Queries for "is this place clear" ask the same layers.
  EXPECT_TRUE(Physics::CheckSphere({-3, 0.5f, 3}, 0.2f, Physics::SolidLayers()));
  // The sphere lies wholly inside the pack and above the floor, so the layer mask alone decides
  // the answer.
  EXPECT_FALSE(Physics::CheckSphere({3, 0.2f, 3}, 0.1f, Physics::SolidLayers()));

  // Another game: its holdables are solid, its furniture is not.
  LayerSetup other = TestLayers();
  // Replaces the solid layers and nothing else, so the floor keeps its role in both columns.
  other.solidLayers = Bit(layer::kWall) | Bit(layer::kDefault) | Bit(layer::kHoldable);
  Physics::SetLayers(other);
  // Asked again without a frame or new colliders: roles are expected to follow the current setup,
  // not the one in force when a collider was made.
  for (const Case& c : cases) EXPECT_EQ(role(c.name), c.withHoldablesSolid) << c.name;
  EXPECT_FALSE(Physics::CheckSphere({-3, 0.5f, 3}, 0.2f, Physics::SolidLayers()));
  EXPECT_TRUE(Physics::CheckSphere({3, 0.2f, 3}, 0.1f, Physics::SolidLayers()));
}
