#pragma once
// A small world with physics, a floor and the real player template, stepped at 60 Hz with input
// the test applies frame by frame.
#include <gtest/gtest.h>

#include <functional>

#include "engine/camera/VirtualCamera.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/data/Prefab.h"
#include "engine/input/InputState.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Colliders.h"
#include "game/core/PhysicsLayers.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/scene/SceneRender.h"
#include "engine/routine/Routine.h"
#include "engine/tween/Tween.h"
#include "game/core/SingletonComponent.h"
#include "game/player/CameraManager.h"
#include "game/player/DesktopMobileSwitchManager.h"
#include "game/player/Player.h"
#include "game/player/PlayerCameraControllers.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerInputManagers.h"
#include "game/player/PlayerMovementControllers.h"
#include "game/player/TouchManager.h"
#include "tests/support/SessionTest.h"

class PlayerFixture : public SessionTest {
 protected:
  static constexpr float kDt = 1.f / 60.f;

  void SetUp() override {
    eng::Time::SetFixedDeltaTime(kDt);
    eng::physics::PhysicsSystem::Install(world());
    input.SetScreenSize(1280, 720);
    game::layers::InstallPhysicsLayers();
  }

  eng::GameObject* Box(const char* name, eng::Vec3 center, eng::Vec3 size, int layer) {
    eng::GameObject* go = world().CreateObject(name);
    go->SetLayer(layer);
    go->transform()->SetPosition(center);
    go->AddComponent<eng::physics::BoxCollider>()->size = size;
    return go;
  }
  // A 40 x 40 m floor whose top is at y = 0.
  eng::GameObject* Floor() { return Box("Floor", {0, -0.5f, 0}, {40, 1, 40}, game::layers::kGround); }

  // The camera rig of the level: a manager with the main camera and its brain.
  game::CameraManager* CameraRig() {
    eng::GameObject* mgr = world().CreateObject("CameraManager");
    eng::GameObject* cam = world().CreateObject("Main Camera", mgr);
    cam->SetTag("MainCamera");
    cam->AddComponent<eng::Camera>();
    cam->AddComponent<eng::CameraBrain>();
    auto* cm = mgr->AddComponent<game::CameraManager>();
    return cm->Initialize();
  }

  // The player from its template, standing at `pos`, facing +z, set up for one platform.
  game::Player* SpawnPlayer(bool mobile = false, eng::Vec3 pos = {0, 0, 0}, float yaw = 0) {
    eng::GameObject* go = eng::data::Spawn(world(), "Player", pos, eng::math::Euler(0, yaw, 0));
    EXPECT_NE(go, nullptr);
    if (!go) return nullptr;
    player = go->GetComponent<game::Player>();
    EXPECT_NE(player, nullptr);
    eng::GameObject* sw = world().CreateObject("DesktopMobileSwitchManager");
    switcher = sw->AddComponent<game::DesktopMobileSwitchManager>();
    switcher->isMobile = mobile;
    switcher->AdoptPlayer(player);
    return player;
  }

  void Frame(const std::function<void(eng::input::InputState&)>& events = {}) {
    input.BeginFrame();
    if (events) events(input);
    input.FinishEvents();
    world().Step(kDt);
  }
  void Frames(int n, const std::function<void(eng::input::InputState&)>& events = {}) {
    for (int i = 0; i < n; ++i) Frame(events);
  }

  eng::Vec3 Pos() const { return player->transform()->position(); }
  float Yaw() const { return eng::math::Yaw(player->transform()->rotation()); }
  eng::Transform* Head() const { return player->Head(); }
  template <class T>
  T* On() const {
    return player->gameObject()->GetComponentInChildren<T>(true);
  }

  // The session's input, as the app would give it.
  eng::input::InputState& input = world().Service<eng::input::InputState>();
  game::Player* player = nullptr;
  game::DesktopMobileSwitchManager* switcher = nullptr;
};
