/*
 * Sets up a world with physics for each test and gives short calls to fill it, step it and read
 * back what its components heard. The fixture's constructor fixes the time step, installs physics
 * and sets up layers, so tests can add objects at once. Object is the base of the builders: Box
 * adds a collider to it, Trigger and Floor build on Box, and Dynamic puts a Rigidbody on an object
 * that already exists. Time passes only through Frame and Run, and a Recorder keeps the events in
 * the order they arrive, so tests can compare whole logs.
 */
#pragma once
// Small worlds of objects with physics components, stepped like the game steps them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "tests/engine/TestLayers.h"
#include "tests/support/SessionTest.h"

namespace eng::physics::test {

// Writes down every physics event its object receives, as "enter Other", "exit Other",
// "hit Other", "part Other".
class Recorder : public Component {
  TYPE_INFO(Recorder, Component)
 public:
  std::vector<std::string> log;
  Collision lastHit;

  void OnTriggerEnter(Collider& other) override { log.push_back("enter " + other.gameObject()->name()); }
  void OnTriggerExit(Collider& other) override { log.push_back("exit " + other.gameObject()->name()); }
  void OnCollisionEnter(Collision& c) override {
    log.push_back("hit " + c.gameObject->name());
    // Copied, so a test can look at the hit after the callback has returned.
    lastHit = c;
  }
  void OnCollisionExit(Collision& c) override { log.push_back("part " + c.gameObject->name()); }

  int Count(const std::string& entry) const {
    int n = 0;
    // The comparison adds 1 for an equal entry and 0 otherwise; the whole string has to match.
    for (auto& e : log) n += e == entry;
    return n;
  }
};

// Reads fields from a JSON object, the way level data sets them.
struct JsonReader : FieldVisitor {
  const Json* in;
  explicit JsonReader(const Json* j) : in(j) {}
  Mode GetMode() const override { return Mode::Read; }
  const Json* Find(std::string_view name) const override {
    auto it = in->find(std::string(name));
    return it == in->end() ? nullptr : &*it;
  }
  void Store(std::string_view, Json) override {}
  void DeferRef(const Json&, std::function<void(GameObject*)>) override {}
  Json RefToJson(const GameObject*) const override { return nullptr; }
  std::unique_ptr<FieldVisitor> Nested(const Json* readFrom, Json*) override {
    // Without an object of its own to read, the nested reader goes on reading from the current
    // one.
    return std::make_unique<JsonReader>(readFrom ? readFrom : in);
  }
};

constexpr float kFrame = 1.f / 60.f;

class PhysicsScene : public SessionTest {
 protected:
  PhysicsScene() {
    // The same length as Frame's default dt, so a frame and a fixed step cover equal time.
    Time::SetFixedDeltaTime(kFrame);
    PhysicsSystem::Install(world());
    UseTestLayers();
  }

  GameObject* Object(const std::string& name, Vec3 pos, int layer = layer::kDefault, GameObject* parent = nullptr) {
    GameObject* go = world().CreateObject(name, parent);
    // Set after the parent is given: pos is a place in the world, not an offset from the parent.
    go->transform()->SetPosition(pos);
    go->SetLayer(layer);
    return go;
  }
  GameObject* Box(const std::string& name, Vec3 pos, Vec3 size, int layer = layer::kDefault,
                  GameObject* parent = nullptr) {
    GameObject* go = Object(name, pos, layer, parent);
    go->AddComponent<BoxCollider>()->size = size;
    return go;
  }
  // A 40 m floor on "Ground" whose top is at y = top.
  GameObject* Floor(float top = 0) { return Box("Floor", {0, top - 0.5f, 0}, {40, 1, 40}, layer::kGround); }
  GameObject* Trigger(const std::string& name, Vec3 pos, Vec3 size) {
    GameObject* go = Box(name, pos, size, layer::kTrigger);
    go->GetComponent<BoxCollider>()->isTrigger = true;
    return go;
  }
  Rigidbody* Dynamic(GameObject* go, float mass = 1) {
    auto* rb = go->AddComponent<Rigidbody>();
    rb->mass = mass;
    return rb;
  }
  void Frame(float dt = kFrame) { world().Step(dt); }
  void Run(float seconds) {
    // Rounded, since the division may land just below a whole number: 0.1 s has to give 6 frames,
    // not 5.
    for (int i = 0, n = int(std::lround(seconds / kFrame)); i < n; ++i) Frame();
  }

};

}  // namespace eng::physics::test
