/*
 * Builds a complete interaction scene before each test and gives tests helpers to place objects,
 * turn the player, advance time and read the result. SetUp installs physics and layers, spawns the
 * HUD, builds the player and runs one frame, so a test body starts on a scene that has already
 * been updated. Objects come from Usable and Holdable, and time moves only through Frame, in steps
 * of kDt. Press and Release call the interaction manager directly instead of going through input.
 * The pointers kept here are raw and the world owns what they point to, so they are good only
 * while those objects live.
 */
#pragma once
// A small world with physics and tweens, the HUD's interaction panels from their template, and a
// player laid out the way its template is (a head with the camera, a hold point, the two managers)
// standing at the origin looking along +z.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/data/Prefab.h"
#include "engine/input/InputState.h"
#include "engine/physics/Colliders.h"
#include "game/core/PhysicsLayers.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/scene/SceneRender.h"
#include "engine/routine/Routine.h"
#include "engine/tween/Tween.h"
#include "game/core/SingletonComponent.h"
#include "game/interaction/HoldableObject.h"
#include "game/interaction/InteractableObject.h"
#include "game/interaction/InteractionKinds.h"
#include "game/interaction/InteractionUIManager.h"
#include "game/interaction/ObjectHoldPoint.h"
#include "game/interaction/Outlinable.h"
#include "game/interaction/PlayerInterarctionManager.h"
#include "game/interaction/PlayerObjectHoldManager.h"
#include "game/player/Player.h"
#include "tests/support/SessionTest.h"

class InteractionFixture : public SessionTest {
 protected:
  static constexpr float kDt = 1.f / 60.f;
  static constexpr float kEye = 1.6f;

  void SetUp() override {
    // The fixed step equals the step that Frame passes to the world, so one Frame stands for one
    // physics step. The throw test counts on this when it expects 500 N to act for 1/60 s.
    eng::Time::SetFixedDeltaTime(kDt);
    eng::physics::PhysicsSystem::Install(world());
    game::layers::InstallPhysicsLayers();
    input.SetScreenSize(1280, 720);
    hud = eng::data::Spawn(world(), "InteractionHUD");
    // A fatal failure here leaves SetUp and keeps the test body from running, so the lines below
    // can use hud without a check.
    ASSERT_NE(hud, nullptr);
    ui = hud->GetComponent<game::InteractionUIManager>();
    holdUi = hud->GetComponent<game::HoldUIManager>();
    MakePlayer();
    Frame();
  }

  void MakePlayer() {
    eng::GameObject* root = world().CreateObject("Player");
    // The root stays inactive until the whole tree and its references are in place, so nothing
    // under it goes live half built. Components that depend on each other can then be added in any
    // order.
    root->SetActive(false);
    root->SetLayer(game::layers::kPlayer);
    head = world().CreateObject("PlayerCamera", root);
    head->transform()->SetLocalPosition({0, kEye, 0});
    head->SetTag("MainCamera");
    head->AddComponent<eng::Camera>();
    forwardPoint = world().CreateObject("CameraForwardPoint", head);
    forwardPoint->transform()->SetLocalPosition({0, 0, 0.5f});
    eng::GameObject* point = world().CreateObject("DefaultHoldPoint", head);
    // Given relative to the head, so it turns with yaw and pitch: to the right, below the eyes and
    // ahead. With a level view its height is 1.6 - 0.38 = 1.22.
    point->transform()->SetLocalPosition({0.28f, -0.38f, 0.75f});
    holdPoint = point->AddComponent<game::ObjectHoldPoint>();
    // Holdable objects look for their hold point by this id. The boxes in the tests that leave
    // holdPointID alone end up here.
    holdPoint->id = "DefaultHoldPoint";
    interaction = world().CreateObject("PlayerInterarctionManager", root)->AddComponent<game::PlayerInterarctionManager>();
    hold = world().CreateObject("PlayerObjectHoldManager", root)->AddComponent<game::PlayerObjectHoldManager>();
    player = root->AddComponent<game::Player>();
    player->cameraForwardPoint = eng::Ref<eng::Transform>(forwardPoint->transform());
    root->SetActive(true);
  }

  // Yaw turns the body, pitch (positive looks down) the head.
  void Look(float yawDeg, float pitchDeg = 0) {
    // The head is a child of the body and gets its yaw from there, so Look(30, -10) looks 30
    // degrees right and 10 up. Both angles are absolute, and leaving pitch out levels the head
    // again.
    player->transform()->SetRotation(eng::math::Euler(0, yawDeg, 0));
    head->transform()->SetLocalRotation(eng::math::Euler(pitchDeg, 0, 0));
  }

  // A usable box: collider on the Interactable layer, a mesh, and its highlight.
  template <class T = game::InteractableObject>
  T* Usable(const std::string& name, eng::Vec3 pos, eng::Vec3 size = eng::Vec3(0.5f)) {
    eng::GameObject* go = world().CreateObject(name);
    // Inactive while it is put together, for the same reason as the player: layer, size and
    // highlight are set before the object goes live.
    go->SetActive(false);
    go->SetLayer(game::layers::kInteractable);
    go->transform()->SetPosition(pos);
    go->AddComponent<eng::physics::BoxCollider>()->size = size;
    go->AddComponent<eng::MeshRenderer>()->size = size;
    auto* ring = go->AddComponent<game::Outlinable>();
    T* io = go->AddComponent<T>();
    // The object's name doubles as its display name, so tests can look for the same string in the
    // HUD.
    io->displayName = name;
    io->outlinable = eng::Ref<game::Outlinable>(ring);
    go->SetActive(true);
    return io;
  }
  // The same, carryable; with `physical` it has a rigid body.
  game::HoldableObject* Holdable(const std::string& name, eng::Vec3 pos, bool physical) {
    // Usable returns an object that is already active, so the components below join a live one.
    // The rigid body goes first, so it is there when HoldableObject arrives.
    auto* io = Usable(name, pos, eng::Vec3(0.4f));
    eng::GameObject* go = io->gameObject();
    if (physical) go->AddComponent<eng::physics::Rigidbody>();
    return go->AddComponent<game::HoldableObject>();
  }
  eng::GameObject* Wall(eng::Vec3 center, eng::Vec3 size) {
    eng::GameObject* go = world().CreateObject("Wall");
    go->SetLayer(game::layers::kWall);
    go->transform()->SetPosition(center);
    go->AddComponent<eng::physics::BoxCollider>()->size = size;
    return go;
  }
  eng::GameObject* Floor() {
    eng::GameObject* go = world().CreateObject("Floor");
    go->SetLayer(game::layers::kGround);
    // The centre lies half the thickness below zero, which puts the top face at y = 0, level with
    // the player's feet.
    go->transform()->SetPosition({0, -0.5f, 0});
    go->AddComponent<eng::physics::BoxCollider>()->size = {40, 1, 40};
    return go;
  }

  void Frame() {
    // Opens and closes an input frame with no events in between, so the world steps with the input
    // of that frame settled.
    input.BeginFrame();
    input.FinishEvents();
    world().Step(kDt);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void Press() { interaction->InteractPerformStarted(static_cast<game::InteractableObject*>(nullptr)); }
  void Release() { interaction->InteractPerformFinished(); }

  static bool Ringed(const game::InteractableObject* io) {
    // Reads the flag on the mesh, the visible result, rather than the state of Outlinable. An
    // object without a mesh counts as not ringed.
    auto* m = io->GetComponent<eng::MeshRenderer>();
    return m && m->outline;
  }
  bool PanelShown() const { return ui->IsShown(); }
  bool Shown(const char* path) const {
    // The path starts below the HUD root. A child that isn't found counts as not shown, so a
    // misspelt path makes an EXPECT_FALSE pass.
    eng::GameObject* go = hud->FindChild(path);
    return go && go->activeInHierarchy();
  }
  // How many times the object has been used from now on.
  int& Uses(game::InteractableObject* io) {
    // The handler and the caller both keep a reference to this counter. A deque leaves references
    // to its elements valid when it grows at the end; a vector could move them.
    int& n = counters.emplace_back(0);
    subs.push_back(io->OnInteracted.Subscribe([&n](game::Character*) { ++n; }));
    return n;
  }

  // The session's input, as the app would give it.
  eng::input::InputState& input = world().Service<eng::input::InputState>();
  eng::GameObject* hud = nullptr;
  game::InteractionUIManager* ui = nullptr;
  game::HoldUIManager* holdUi = nullptr;
  game::Player* player = nullptr;
  eng::GameObject* head = nullptr;
  eng::GameObject* forwardPoint = nullptr;
  game::ObjectHoldPoint* holdPoint = nullptr;
  game::PlayerInterarctionManager* interaction = nullptr;
  game::PlayerObjectHoldManager* hold = nullptr;
  std::deque<int> counters;
  // Declared after counters, so it is destroyed first: the handlers are unsubscribed before the
  // numbers they write to go away.
  std::vector<eng::Event<game::Character*>::Subscription> subs;
};
