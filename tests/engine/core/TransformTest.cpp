// Cached world values: every read after a change of the transform, of an ancestor or of the
// parent itself sees the new pose.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "engine/core/World.h"

using namespace eng;

namespace {

// The world matrix computed from scratch up the parent chain, with no cache involved.
Mat4 Uncached(const Transform* t) {
  Mat4 m = t->LocalMatrix();
  for (const Transform* p = t->parent(); p; p = p->parent()) m = p->LocalMatrix() * m;
  return m;
}

void ExpectPose(const Transform* t, const std::string& where) {
  const Mat4 want = Uncached(t);
  const Mat4& got = t->LocalToWorld();
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) ASSERT_NEAR(got[c][r], want[c][r], 1e-3f) << where << " [" << c << "][" << r << "]";
  const Vec3 wantPos(want[3]);
  EXPECT_NEAR(glm::length(t->position() - wantPos), 0, 1e-3f) << where;
  // The rotation turns +Z the way the matrix does (scales here are positive).
  const Vec3 wantForward = glm::normalize(Vec3(want * Vec4(0, 0, 1, 0)));
  EXPECT_NEAR(glm::length(t->forward() - wantForward), 0, 1e-3f) << where;
}

Vec3 Round(Vec3 v) { return glm::round(v * 1000.f) / 1000.f; }

struct Tree {
  World w;
  GameObject* a = w.CreateObject("A");
  GameObject* b = w.CreateObject("B", a);
  GameObject* c = w.CreateObject("C", b);
  GameObject* other = w.CreateObject("Other");
  Tree() {
    a->transform()->SetLocalPosition({1, 0, 0});
    b->transform()->SetLocalPosition({0, 2, 0});
    c->transform()->SetLocalPosition({0, 0, 3});
    other->transform()->SetLocalPosition({100, 0, 0});
  }
};

struct Case {
  const char* name;
  std::function<void(Tree&)> change;
  Vec3 grandchild;  // C's world position after the change
};

}  // namespace

// Each case reads the whole tree first (so every cache is warm), changes one thing, then reads
// the grandchild C.
TEST(TransformTest, ReadsAfterAChangeSeeIt) {
  const Case cases[] = {
      {"moving the root", [](Tree& t) { t.a->transform()->SetLocalPosition({5, 0, 0}); }, {5, 2, 3}},
      {"moving the parent", [](Tree& t) { t.b->transform()->SetPosition({0, 0, 0}); }, {0, 0, 3}},
      {"turning the root", [](Tree& t) { t.a->transform()->SetLocalEulerAngles({0, 90, 0}); }, {4, 2, 0}},
      {"rotating the parent in place", [](Tree& t) { t.b->transform()->Rotate({0, 90, 0}); }, {4, 2, 0}},
      {"scaling the root", [](Tree& t) { t.a->transform()->SetLocalScale({2, 2, 2}); }, {1, 4, 6}},
      {"the parent looking along +X", [](Tree& t) { t.b->transform()->LookAt({10, 2, 0}); }, {4, 2, 0}},
      {"reparenting, world pose kept", [](Tree& t) { t.c->SetParent(t.other, true); }, {1, 2, 3}},
      {"reparenting, local pose kept", [](Tree& t) { t.c->SetParent(t.other, false); }, {100, 0, 3}},
      {"the parent to another tree, local pose kept", [](Tree& t) { t.b->SetParent(t.other, false); }, {100, 2, 3}},
      {"the parent to the top, local pose kept", [](Tree& t) { t.b->SetParent(nullptr, false); }, {0, 2, 3}},
  };
  for (const Case& k : cases) {
    Tree t;
    for (auto* g : {t.a, t.b, t.c, t.other}) ExpectPose(g->transform(), std::string(k.name) + ", before");
    k.change(t);
    EXPECT_EQ(Round(t.c->transform()->position()), k.grandchild) << k.name;
    for (auto* g : {t.c, t.b, t.a, t.other}) ExpectPose(g->transform(), std::string(k.name) + ", after");
  }
}

// After a reparent the child follows its new parent and no longer its old one.
TEST(TransformTest, AReparentedChildFollowsOnlyItsNewParent) {
  Tree t;
  (void)t.c->transform()->position();
  t.c->SetParent(t.other, true);
  t.a->transform()->SetLocalPosition({-50, 0, 0});
  EXPECT_EQ(Round(t.c->transform()->position()), Vec3(1, 2, 3));
  t.other->transform()->SetLocalPosition({110, 0, 0});
  EXPECT_EQ(Round(t.c->transform()->position()), Vec3(11, 2, 3));
}

// A parent changed twice with only itself read in between: the second change must still reach
// the child that was never read.
TEST(TransformTest, AChildUnreadBetweenTwoParentMovesSeesTheLast) {
  Tree t;
  (void)t.c->transform()->position();
  t.b->transform()->SetLocalPosition({0, 5, 0});
  (void)t.b->transform()->position();
  t.b->transform()->SetLocalPosition({0, 7, 0});
  EXPECT_EQ(Round(t.c->transform()->position()), Vec3(1, 7, 3));
  auto* d = t.w.CreateObject("D", t.c);
  d->transform()->SetLocalPosition({0, 0, 1});
  EXPECT_EQ(Round(d->transform()->position()), Vec3(1, 7, 4));
}

// Random edits and reads over a small forest, each read checked against the uncached chain.
TEST(TransformTest, RandomEditsMatchTheUncachedPose) {
  World w;
  std::vector<GameObject*> objs;
  for (int i = 0; i < 8; ++i) objs.push_back(w.CreateObject(std::string(1, char('A' + i)), i ? objs[size_t(i - 1) / 2] : nullptr));
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-3, 3);
  auto pick = [&] { return objs[rng() % objs.size()]; };
  for (int step = 0; step < 400; ++step) {
    GameObject* g = pick();
    Transform* t = g->transform();
    switch (rng() % 6) {
      case 0: t->SetLocalPosition({u(rng), u(rng), u(rng)}); break;
      case 1: t->SetLocalEulerAngles({u(rng) * 30, u(rng) * 60, u(rng) * 30}); break;
      case 2: t->SetLocalScale(Vec3(1.f + std::abs(u(rng)) * 0.2f)); break;
      case 3: t->SetPosition({u(rng), u(rng), u(rng)}); break;
      case 4: {
        GameObject* np = rng() % 4 ? pick() : nullptr;
        bool loop = false;  // never under itself or its own descendant
        for (GameObject* a = np; a; a = a->parent()) loop = loop || a == g;
        if (!loop) g->SetParent(np, rng() % 2 == 0);
        break;
      }
      default: break;  // reads only
    }
    for (int r = 0; r < 3; ++r) {
      GameObject* read = pick();
      ExpectPose(read->transform(), read->name() + " at step " + std::to_string(step));
      if (HasFatalFailure()) return;
    }
  }
}
