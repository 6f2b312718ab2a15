// Triggers of the physics world itself: who is inside, for every kind of shape that can come
// in, and the events with and without the queue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/physics/PhysicsTestUtil.h"

using namespace eng;
using namespace eng::physics;
using namespace eng::physics::test;

namespace {

BodyDesc Kinematic(BodyDesc d) {
  d.motion = Motion::Kinematic;
  return d;
}

struct VisitorCase {
  const char* name;
  BodyDesc desc;  // at the origin; the trigger is moved onto it and off again
};
void PrintTo(const VisitorCase& c, std::ostream* os) { *os << c.name; }

BodyDesc Compound() {
  BodyDesc d;
  d.shapes = {ShapeDesc::Box({0.3f, 0.3f, 0.3f}, {-0.6f, 0, 0}), ShapeDesc::Sphere(0.2f, {0.6f, 0, 0})};
  d.motion = Motion::Kinematic;
  return d;
}

BodyDesc Ramp() {  // a static triangle mesh
  BodyDesc d;
  d.shapes = {ShapeDesc::Mesh({{-1, 0, -1}, {1, 0.5f, -1}, {-1, 0, 1}, {1, 0.5f, 1}}, {0, 2, 1, 1, 2, 3})};
  return d;
}

BodyDesc Turned() {  // one box turned in its body: a compound of one child
  BodyDesc d = BoxDesc({0, 0, 0}, {0.4f, 0.4f, 0.4f}, Motion::Kinematic);
  d.shapes[0].rotation = math::Euler(0, 45, 0);
  return d;
}

class WorldTrigger : public ::testing::TestWithParam<VisitorCase> {};

// The trigger (kinematic, so it sees static bodies too) passes over the visitor: it is inside
// exactly while the two touch, and just off it is outside.
TEST_P(WorldTrigger, SeesEachShapeWhileItTouches) {
  for (bool events : {true, false}) {
    SCOPED_TRACE(events ? "with events" : "without events");
    PhysicsWorld w;
    w.SetTriggerEvents(events);
    BodyId visitor = w.AddBody(GetParam().desc);
    ASSERT_NE(visitor, kNoBody);
    BodyId trigger = w.AddBody(TriggerBox({5, 0, 0}, {1, 0.5f, 0.5f}, Motion::Kinematic));
    std::vector<TriggerEvent> got;
    auto inside = [&] {
      std::vector<BodyId> in;
      w.BodiesInTrigger(trigger, in);
      return in == std::vector<BodyId>{visitor};
    };
    w.Step(kDt);
    EXPECT_FALSE(inside());
    w.SetPose(trigger, {0, 0.1f, 0}, Quat(1, 0, 0, 0));
    w.Step(kDt);
    EXPECT_TRUE(inside());
    w.SetPose(trigger, {5, 0, 0}, Quat(1, 0, 0, 0));
    w.Step(kDt);
    EXPECT_FALSE(inside());
    w.TakeTriggerEvents(got);
    if (events) {
      EXPECT_EQ(got, (std::vector<TriggerEvent>{{trigger, visitor, true}, {trigger, visitor, false}}));
    } else {
      EXPECT_TRUE(got.empty());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, WorldTrigger,
                         ::testing::Values(VisitorCase{"Box", BoxDesc({0, 0, 0}, {0.4f, 0.4f, 0.4f}, Motion::Kinematic)},
                                           VisitorCase{"Sphere", Kinematic(SphereDesc({0, 0, 0}, 0.3f))},
                                           VisitorCase{"Compound", Compound()}, VisitorCase{"TurnedBox", Turned()},
                                           VisitorCase{"StaticMesh", Ramp()}),
                         [](const auto& info) { return std::string(info.param.name); });

// A compound is inside where one of its parts touches, not where its bounds do.
TEST(WorldTriggerEdge, ACompoundCountsByItsParts) {
  PhysicsWorld w;
  BodyId cart = w.AddBody(Compound());  // parts at x = -0.75..-0.45 and 0.4..0.8
  BodyId gap = w.AddBody(TriggerBox({0, 0, 0}, {0.5f, 0.5f, 0.5f}));
  BodyId end = w.AddBody(TriggerBox({0.9f, 0, 0}, {0.5f, 0.5f, 0.5f}));
  w.Step(kDt);
  EXPECT_TRUE(w.BodiesInTrigger(gap).empty());
  EXPECT_EQ(w.BodiesInTrigger(end), std::vector<BodyId>{cart});
}

// Touching counts, a hair's breadth apart does not: boxes of half size 0.25 and 0.5, centres
// 0.75 apart touch; 0.76 apart they do not.
TEST(WorldTriggerEdge, TouchingCountsAndAGapDoesNot) {
  struct Case {
    float x;
    bool inside;
  };
  for (const Case& c : {Case{0.74f, true}, Case{0.75f, true}, Case{0.77f, false}}) {
    PhysicsWorld w;
    BodyId box = w.AddBody(BoxDesc({c.x, 0, 0}, {0.5f, 0.5f, 0.5f}, Motion::Kinematic));
    BodyId trigger = w.AddBody(TriggerBox({0, 0, 0}, {1, 1, 1}));
    w.Step(kDt);
    EXPECT_EQ(w.BodiesInTrigger(trigger), c.inside ? std::vector<BodyId>{box} : std::vector<BodyId>{}) << c.x;
  }
}

}  // namespace
