/*
 * Turns look input into rotation of the head and body, and decides when the desktop pointer is
 * locked. Each frame a controller takes the player's look values, accumulates a clamped pitch and
 * adds yaw. The desktop one writes both straight to the transforms, while the touch one writes
 * them to reference transforms that the head and body then follow. Panels register their need for
 * the pointer in the shared capture state. The desktop controller weighs that against the player's
 * own wish and stores the outcome, which the desktop input source checks before it passes on mouse
 * movement.
 */
#include "game/player/PlayerCameraControllers.h"

#include <algorithm>
#include <set>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "engine/ui/UISystem.h"
#include "game/player/Player.h"

namespace game {
REGISTER_TYPE(PlayerCameraController)
REGISTER_COMPONENT(DesktopPlayerCameraController)
REGISTER_COMPONENT(MobilePlayerCameraController)

namespace {
// The session's pointer capture.
struct PointerState {
  // Owners are compared by address only. Because this is a set, an owner that asks twice counts
  // once and a single release is enough, but an owner that never releases keeps the pointer free
  // until Reset.
  std::set<const void*> wanting;
  bool captured = false;
};
std::set<const void*>& Wanting() { return eng::Service<PointerState>().wanting; }
bool& CapturedFlag() { return eng::Service<PointerState>().captured; }
using eng::input::Key;

// Callers pass speed times frame time, which exceeds 1 on long frames. Clamping makes such a frame
// land on the target instead of overshooting it.
eng::Quat Slerp(const eng::Quat& a, const eng::Quat& b, float t) {
  return glm::normalize(glm::slerp(a, b, eng::math::Clamp01(t)));
}
// The turn is multiplied on the left, so it goes around the world's vertical axis even if the
// object is tilted.
eng::Quat Yawed(const eng::Quat& q, float deg) {
  return glm::angleAxis(deg * eng::math::kDeg2Rad, eng::Vec3(0, 1, 0)) * q;
}
}  // namespace

// ---- PointerCapture -------------------------------------------------------------------------

void PointerCapture::Want(const void* owner, bool wanted) {
  if (wanted) Wanting().insert(owner);
  else Wanting().erase(owner);
}
bool PointerCapture::Wanted() { return !Wanting().empty(); }
bool PointerCapture::Captured() { return CapturedFlag(); }
void PointerCapture::SetCaptured(bool on) { CapturedFlag() = on; }
// Clears the outcome as well as the requests, so the pointer counts as free until the desktop
// controller next applies its capture.
void PointerCapture::Reset() {
  Wanting().clear();
  CapturedFlag() = false;
}

// ---- PlayerCameraController -----------------------------------------------------------------

void PlayerCameraController::Awake() {
  // References set in data are kept. The body falls back to the player's own transform, which
  // needs the player to be resolved first.
  if (!player) player = GetComponentInParent<Player>();
  if (!playerBody && player) playerBody = eng::Ref<eng::Transform>(player->transform());
}

// Positive input looks up, which lowers the pitch. With a sensitivity of 10, an input of 6 changes
// it by 6 x 10 / 60 = 1 degree, so 20 becomes 19. The caller has to store the result.
float PlayerCameraController::NextPitch(float mouseY) const {
  return eng::math::Clamp(_xRotation - mouseY * mouseSensitivity * kLookScale, kMinPitch, kMaxPitch);
}

bool PlayerCameraController::CanMove() const { return player && player->IsCanMove(); }

// ---- DesktopPlayerCameraController ----------------------------------------------------------

void DesktopPlayerCameraController::Fields(eng::FieldVisitor& v) {
  v("player", player)("mouseSensitivity", mouseSensitivity)("playerBody", playerBody);
}

void DesktopPlayerCameraController::Start() {
  _isCursorLocked = true;
  ApplyCapture();
}

// Update no longer runs once disabled, so the lock must be released here or the pointer would stay
// held. The player's wish is left alone and applies again when the controller is re-enabled.
void DesktopPlayerCameraController::OnDisable() {
  if (auto* in = PlayerInputState()) in->RequestCursorLock(false);
  PointerCapture::SetCaptured(false);
}

// Combines the wish with the two things that can veto it. The wish itself is not changed, so when
// a panel closes or movement returns, the pointer is captured again without a click.
void DesktopPlayerCameraController::ApplyCapture() {
  bool capture = _isCursorLocked && CanMove() && !PointerCapture::Wanted();
  PointerCapture::SetCaptured(capture);
  if (auto* in = PlayerInputState()) in->RequestCursorLock(capture);
}

void DesktopPlayerCameraController::Update() {
  if (auto* in = PlayerInputState()) {
    // At most one of these changes applies per frame, with LeftAlt first. The click counts only
    // while the pointer is free and nothing vetoes capture, so clicking a button or an open panel
    // does not grab the pointer.
    if (in->GetKeyDown(Key::LeftAlt)) _isCursorLocked = !_isCursorLocked;
    else if (in->GetKeyDown(Key::Escape)) _isCursorLocked = false;
    else if (!PointerCapture::Captured() && in->GetMouseButtonDown(eng::input::MouseButton::Left) &&
             CanMove() && !PointerCapture::Wanted() && !eng::ui::UISystem::IsPointerOverUI(in->MousePosition()))
      _isCursorLocked = true;
  }
  ApplyCapture();
  if (!player) return;
  // The pitch is stored before the movement test, but reaches the head only on a frame that passes
  // it.
  _xRotation = NextPitch(player->MouseYInput());
  if (!CanMove()) return;
  // The head gets pitch alone in local space and inherits yaw from the body, so the two never mix
  // into a roll.
  transform()->SetLocalRotation(eng::math::Euler(_xRotation, 0, 0));
  if (auto* body = playerBody.Get()) body->SetRotation(Yawed(body->rotation(), YawStep(player->MouseXInput())));
}

// ---- MobilePlayerCameraController -----------------------------------------------------------

void MobilePlayerCameraController::Fields(eng::FieldVisitor& v) {
  v("player", player)("mouseSensitivity", mouseSensitivity)("playerBody", playerBody)(
      "bodyReferenceTransform", bodyReferenceTransform)("cameraReferenceTransform", cameraReferenceTransform)(
      "cameraReferenceLerpSpeed", cameraReferenceLerpSpeed)("bodyReferenceLerpSpeed", bodyReferenceLerpSpeed)(
      "matchTheReferenceRotationAfterThisMuchSecondsIfInputEnds",
      matchTheReferenceRotationAfterThisMuchSecondsIfInputEnds)("matchCameraReferenceLerpSpeed",
                                                                 matchCameraReferenceLerpSpeed)(
      "matchBodyReferenceLerpSpeed", matchBodyReferenceLerpSpeed);
}

void MobilePlayerCameraController::Start() {
  // Created under the same parent as the head, with the same local pose. Their local rotations can
  // therefore be compared directly, and the first frame causes no jump.
  if (!cameraReferenceTransform) {
    eng::GameObject* ref = world().CreateObject("CameraReference", gameObject()->parent());
    ref->transform()->SetLocalPosition(transform()->localPosition());
    ref->transform()->SetLocalRotation(transform()->localRotation());
    cameraReferenceTransform = eng::Ref<eng::Transform>(ref->transform());
  }
  if (!bodyReferenceTransform && playerBody) {
    // Created without a parent, unlike the camera reference, and remembered so that OnDestroy can
    // remove it.
    eng::GameObject* ref = world().CreateObject("PlayerBodyReference");
    ref->transform()->SetPositionAndRotation(playerBody->position(), playerBody->rotation());
    bodyReferenceTransform = eng::Ref<eng::Transform>(ref->transform());
    madeBodyReference_ = eng::Ref<eng::GameObject>(ref);
  }
}

void MobilePlayerCameraController::OnDestroy() {
  // Only a reference made by Start is destroyed; one supplied in data belongs to whoever made it.
  if (auto* ref = madeBodyReference_.Get()) world().Destroy(ref);
}

void MobilePlayerCameraController::Update() {
  const float dt = eng::Time::deltaTime();
  if (auto* in = PlayerInputState()) in->RequestCursorLock(false);
  if (!player) return;
  eng::Transform* camRef = cameraReferenceTransform.Get();
  eng::Transform* bodyRef = bodyReferenceTransform.Get();
  eng::Transform* body = playerBody.Get();
  const float mx = player->MouseXInput(), my = player->MouseYInput();

  // Zero or less switches the matching off. Otherwise any look input refills the timer, and frames
  // without input use it up. With a setting of 0.5 s the references start drifting back after
  // about half a second of rest.
  if (matchTheReferenceRotationAfterThisMuchSecondsIfInputEnds > 0) {
    if (mx != 0 || my != 0) {
      _matchReferenceRotationDelayTimeLeft = matchTheReferenceRotationAfterThisMuchSecondsIfInputEnds;
    } else if (_matchReferenceRotationDelayTimeLeft > 0) {
      _matchReferenceRotationDelayTimeLeft -= dt;
    } else {
      // Input has rested long enough: the references come back to the actual pose.
      if (camRef)
        camRef->SetLocalRotation(Slerp(camRef->localRotation(), transform()->localRotation(),
                                       matchCameraReferenceLerpSpeed * dt));
      if (bodyRef && body)
        bodyRef->SetRotation(Slerp(bodyRef->rotation(), body->rotation(), matchBodyReferenceLerpSpeed * dt));
    }
  }

  _xRotation = NextPitch(my);
  // Input moves only the references. The easing below stays outside this test, so a turn already
  // under way finishes even when movement is blocked.
  if (CanMove()) {
    if (camRef) camRef->SetLocalRotation(eng::math::Euler(_xRotation, 0, 0));
    if (bodyRef) bodyRef->SetRotation(Yawed(bodyRef->rotation(), YawStep(mx)));
  }
  // At a speed of 100 the factor is 100 / 60, clamped to 1, at 60 frames a second, so the head
  // reaches the reference in the same frame. At 144 it is about 0.69 and some of the gap is left
  // for the next frame.
  if (camRef)
    transform()->SetLocalRotation(Slerp(transform()->localRotation(), camRef->localRotation(),
                                        cameraReferenceLerpSpeed * dt));
  if (bodyRef && body) body->SetRotation(Slerp(body->rotation(), bodyRef->rotation(), bodyReferenceLerpSpeed * dt));
}

}  // namespace game
