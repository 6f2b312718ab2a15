// The same scene played twice comes out the same to the bit, wherever the heap puts its objects:
// a pile of boxes dropped through a trigger, several of them picked up (kinematic) and let go in
// the same frame, a kinematic pusher ploughing through the pile. The second play runs after the
// heap has been stirred, so its objects sit at other addresses in another order.
#include <algorithm>
#include <cstring>
#include <memory>

#include "tests/engine/physics/SceneTestUtil.h"

using namespace eng;
using namespace eng::physics;
using namespace eng::physics::test;

namespace {

struct Outcome {
  std::vector<Vec3> positions;
  std::vector<Quat> rotations;
  std::vector<std::string> heard;  // the trigger's and the pusher's events, in order
};

class Repeatability : public PhysicsScene {
 protected:
  void Fresh() {
    NewSession();
    Time::SetFixedDeltaTime(kFrame);
    PhysicsSystem::Install(world());
    UseTestLayers();
  }
  // Frees blocks of the sizes objects and components take in a scrambled order, so what is made
  // next gets addresses in another order than it is made in.
  static void StirTheHeap() {
    std::vector<std::unique_ptr<char[]>> blocks;
    for (int i = 0; i < 600; ++i) {
      blocks.emplace_back(new char[size_t(16 + (i * 37) % 900)]);
      std::memset(blocks.back().get(), 0, 16);
    }
    for (size_t i = 0; i < blocks.size(); ++i) std::swap(blocks[i], blocks[(i * 7919) % blocks.size()]);
    for (size_t i = 0; i < blocks.size(); i += 2) blocks[i].reset();
    keep_ = std::move(blocks);  // the other half stays taken
  }

  Outcome Play() {
    Floor();
    auto* area = Trigger("Area", {0, 1.5f, 0}, {1.5f, 1, 1.5f})->AddComponent<Recorder>();
    std::vector<GameObject*> boxes;
    for (int i = 0; i < 16; ++i) {
      const float x = 0.13f * float(i % 4) - 0.2f, z = 0.11f * float(i / 4) - 0.17f;
      GameObject* b = Box("Box" + std::to_string(i), {x, 3.f + 0.45f * float(i), z}, {0.4f, 0.4f, 0.4f});
      Dynamic(b, 1.f + 0.1f * float(i % 3));
      boxes.push_back(b);
    }
    GameObject* pusher = Box("Pusher", {-4, 0.4f, 0}, {0.6f, 0.8f, 2.f});
    Dynamic(pusher, 5)->isKinematic = true;
    auto* pushed = pusher->AddComponent<Recorder>();
    Run(2);
    // Every other box picked up and let go together, as a player's hands do one at a time.
    for (int round = 0; round < 3; ++round) {
      for (size_t i = size_t(round % 2); i < boxes.size(); i += 2) boxes[i]->GetComponent<Rigidbody>()->isKinematic = true;
      Run(0.1f);
      for (size_t i = size_t(round % 2); i < boxes.size(); i += 2) {
        boxes[i]->transform()->SetPosition(boxes[i]->transform()->position() + Vec3(0, 0.6f, 0));
        boxes[i]->GetComponent<Rigidbody>()->isKinematic = false;
      }
      Run(0.5f);
    }
    for (int i = 0; i < 180; ++i) {
      pusher->transform()->SetPosition({-4 + 8 * float(i) / 180.f, 0.4f, 0});
      Frame();
    }
    Run(1);
    Outcome o;
    for (GameObject* b : boxes) {
      o.positions.push_back(b->transform()->position());
      o.rotations.push_back(b->transform()->rotation());
    }
    for (auto* r : {area, pushed})
      for (auto& e : r->log) o.heard.push_back(r->gameObject()->name() + ": " + e);
    return o;
  }

  static inline std::vector<std::unique_ptr<char[]>> keep_;
};

TEST_F(Repeatability, APileOfBoxesComesOutTheSameWhereverTheHeapPutsIt) {
  const Outcome first = Play();
  // The scene did something worth comparing: boxes fell through the trigger and met the pusher.
  ASSERT_GE(std::count_if(first.heard.begin(), first.heard.end(),
                          [](const std::string& e) { return e.rfind("Area: enter", 0) == 0; }),
            16);
  ASSERT_GT(std::count_if(first.heard.begin(), first.heard.end(),
                          [](const std::string& e) { return e.rfind("Pusher: hit", 0) == 0; }),
            0);
  for (int again = 0; again < 3; ++again) {
    Fresh();
    StirTheHeap();
    const Outcome next = Play();
    ASSERT_EQ(next.heard, first.heard) << "play " << again + 2;
    for (size_t i = 0; i < first.positions.size(); ++i) {
      // Bit for bit: the same steps in the same order give the same floats.
      EXPECT_EQ(std::memcmp(&next.positions[i], &first.positions[i], sizeof(Vec3)), 0)
          << "Box" << i << " at " << next.positions[i].x << ", " << next.positions[i].y << ", " << next.positions[i].z
          << " the first time at " << first.positions[i].x << ", " << first.positions[i].y << ", "
          << first.positions[i].z << " (play " << again + 2 << ")";
      EXPECT_EQ(std::memcmp(&next.rotations[i], &first.rotations[i], sizeof(Quat)), 0) << "Box" << i;
    }
  }
  keep_.clear();
}

}  // namespace
