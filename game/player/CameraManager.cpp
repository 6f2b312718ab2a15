/*
 * Tracks the current virtual camera in `_activeVirtualCamera` and moves the view between the
 * default camera and temporary ones spawned for a target. Spawned cameras take over through
 * ActivateVirtualCamera, where null means going back to the default. A queued visit runs from
 * AddCameraTarget through ShowNextTarget into VisitRoutine, which calls ShowNextTarget again at
 * its end until the queue is empty. SetCameraTarget bypasses that queue and holds its camera until
 * RemoveCameraTarget is given the same target.
 */
#include "game/player/CameraManager.h"

#include "engine/camera/VirtualCamera.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/scene/SceneRender.h"
#include "engine/routine/Routine.h"
#include "game/core/GameManager.h"
#include "game/player/PlayerController.h"

namespace game {
REGISTER_COMPONENT(CameraManager)

void CameraManager::Fields(eng::FieldVisitor& v) {
  v("mainCameraBrain", mainCameraBrain)("defaultVirtualCamera", defaultVirtualCamera)("targetedVirtualCamera",
                                                                                     targetedVirtualCamera);
}

CameraManager* CameraManager::Current() {
  if (GameManager::HasInstance())
    if (CameraManager* c = GameManager::Instance()->cameraManager.Get()) return c;
  eng::World* w = eng::World::Current();
  return w ? w->FindObjectOfType<CameraManager>(true) : nullptr;
}

// Calling this again drops the visits still waiting in the queue and makes the default camera the
// current one.
CameraManager* CameraManager::Initialize() {
  if (CheckForCameraBrain()) {
    // A camera under the manager without a director gets one.
    if (auto* cam = gameObject()->GetComponentInChildren<eng::Camera>(true)) {
      mainCameraBrain = eng::Ref<eng::CameraBrain>(cam->gameObject()->AddComponent<eng::CameraBrain>());
    } else {
      eng::Log::Warning("CameraManager: no camera brain under " + gameObject()->name());
    }
  }
  if (!defaultVirtualCamera)
    if (eng::GameObject* d = gameObject()->FindChild("DefaultVirtualCamera"))
      defaultVirtualCamera = eng::Ref<eng::VirtualCamera>(d->GetComponent<eng::VirtualCamera>());
  _activeVirtualCamera = defaultVirtualCamera;
  _transitions.clear();
  _activeTransition.reset();
  return this;
}

// The search result replaces whatever `mainCameraBrain` held, null included, so a brain outside
// this object's hierarchy is not kept.
bool CameraManager::CheckForCameraBrain() {
  mainCameraBrain = eng::Ref<eng::CameraBrain>(gameObject()->GetComponentInChildren<eng::CameraBrain>(true));
  return !mainCameraBrain;
}

eng::Transform* CameraManager::MainCameraTransform() const {
  if (auto* b = mainCameraBrain.Get()) return b->transform();
  if (auto* c = eng::Camera::main()) return c->transform();
  return nullptr;
}

void CameraManager::SetPlayerTarget(eng::Transform* target) {
  if (!target) return;
  // Without a default camera in the level, the player's own (its head camera) is the default.
  if (!defaultVirtualCamera)
    defaultVirtualCamera =
        eng::Ref<eng::VirtualCamera>(target->gameObject()->GetComponentInChildren<eng::VirtualCamera>(true));
  eng::VirtualCamera* cam = defaultVirtualCamera.Get();
  if (!cam) {
    eng::Log::Warning("CameraManager: no default virtual camera to follow the player");
    return;
  }
  cam->gameObject()->SetActive(true);
  cam->SetTargets(target);
  // While another camera is current, as during a visit, only the default camera's target changes;
  // the view reaches the player once null is passed to ActivateVirtualCamera.
  if (!_activeVirtualCamera || _activeVirtualCamera == cam) {
    _activeVirtualCamera = defaultVirtualCamera;
    cam->Prioritize();
  }
}

// False during a visit, because the spawned camera is then the current one, whatever the default
// camera follows.
bool CameraManager::IsPlayerTargeted() const {
  const eng::VirtualCamera* cam = _activeVirtualCamera.Get();
  if (!cam || !PlayerController::HasInstance()) return false;
  return cam->follow.Get() == PlayerController::Instance()->transform();
}

// Only the null case switches the old camera off. A non-null camera takes over by priority and
// leaves the previous one active.
void CameraManager::ActivateVirtualCamera(eng::VirtualCamera* camera) {
  if (!camera) {
    eng::VirtualCamera* current = _activeVirtualCamera.Get();
    // The default camera may live on the player's head: it is never switched off.
    if (current && current != defaultVirtualCamera.Get()) current->gameObject()->SetActive(false);
    camera = defaultVirtualCamera.Get();
  }
  _activeVirtualCamera = eng::Ref<eng::VirtualCamera>(camera);
  if (!camera) return;
  camera->gameObject()->SetActive(true);
  camera->Prioritize();
}

// The new camera is a child of this manager and the caller must destroy it. With a template its
// placement, priority, offsets, field of view and blend time are copied; without one the fixed
// framing below is used.
eng::VirtualCamera* CameraManager::SpawnTargetCamera(eng::Transform* target) {
  eng::GameObject* go = world().CreateObject("TargetedVirtualCamera", gameObject());
  auto* cam = go->AddComponent<eng::VirtualCamera>();
  if (const eng::VirtualCamera* t = targetedVirtualCamera.Get()) {
    go->transform()->SetLocalPosition(t->transform()->localPosition());
    go->transform()->SetLocalRotation(t->transform()->localRotation());
    cam->priority = t->priority;
    cam->followOffset = t->followOffset;
    cam->lookAtOffset = t->lookAtOffset;
    cam->fieldOfView = t->fieldOfView;
    cam->blendTime = t->blendTime;
  } else {
    // In front of the target, a little above it, looking at its middle.
    cam->followOffset = {0, 2.0f, 2.8f};
    cam->lookAtOffset = {0, 0.7f, 0};
    cam->fieldOfView = 55;
  }
  cam->SetTargets(target);
  return cam;
}

void CameraManager::SetCameraTarget(eng::Transform* target) {
  eng::VirtualCamera* cam = SpawnTargetCamera(target);
  _activeTargetCamera = eng::Ref<eng::VirtualCamera>(cam);
  ActivateVirtualCamera(cam);
}

// Does nothing unless the held camera follows this very target, so a late call for an earlier
// target cannot end the current one.
void CameraManager::RemoveCameraTarget(eng::Transform* target) {
  eng::VirtualCamera* cam = _activeTargetCamera.Get();
  if (!cam || !target || cam->follow.Get() != target) return;
  ActivateVirtualCamera(nullptr);
  // The object outlives the switch by 1.1 s, slightly more than the 1.0 s given to a blend.
  world().Destroy(cam->gameObject(), kDestroyDelaySeconds);
  _activeTargetCamera.Reset();
}

void CameraManager::AddCameraTarget(eng::Transform* target, std::function<void()> onComplete, float actionDelay) {
  _transitions.push_back(Transition{eng::Ref<eng::Transform>(target), std::move(onComplete), actionDelay});
  ShowNextTarget();
}

void CameraManager::ShowNextTarget() {
  if (_transitions.empty()) {
    ActivateVirtualCamera(nullptr);
    return;
  }
  // A running visit picks up the new entry itself when it ends, so no second routine is started
  // beside it.
  if (!_activeTransition) eng::StartRoutine(this, VisitRoutine());
}

// With a delay of 2, the callback runs 1 s after the camera takes over, the view holds for 2 s
// more, and the camera object goes about 1.1 s after that.
eng::Routine CameraManager::VisitRoutine() {
  // Copied out of the queue, because the entry is erased below while its callback and delay are
  // still needed.
  _activeTransition = _transitions.front();
  eng::VirtualCamera* cam = SpawnTargetCamera(_activeTransition->TransitionTarget.Get());
  eng::Ref<eng::GameObject> camObject(cam->gameObject());
  _transitions.erase(_transitions.begin());
  ActivateVirtualCamera(cam);
  co_await eng::WaitSeconds(kVisitBlendSeconds);
  // The visit still counts as active here, so a callback that adds another target only queues it.
  if (_activeTransition->TransitionCompleteAction) _activeTransition->TransitionCompleteAction();
  co_await eng::WaitSeconds(_activeTransition->TransitionDelay);
  // Must be cleared before ShowNextTarget, which starts the next visit only when none is active.
  _activeTransition.reset();
  if (auto* go = camObject.Get()) world().Destroy(go, kDestroyDelaySeconds);
  ShowNextTarget();
}

}  // namespace game
