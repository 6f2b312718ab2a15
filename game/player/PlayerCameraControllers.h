#pragma once
// Looking around: the mouse or a look drag yaws the player's body and pitches the head (the
// object these controllers sit on), pitch clamped to -90..90 degrees, yaw unbounded.
//
// The look inputs are how far the pointer or the look finger moved since the last frame, not a
// rate: they are turned into degrees with a fixed 1/60 (input x mouseSensitivity / 60), never the
// frame time, so the same hand movement turns the view by the same angle at 30, 60 or 144 frames a
// second (the angle it turned at 60).
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace game {

class Player;

// The desktop pointer: captured (locked, hidden, turning the view) or free for the interface.
// A panel that needs the pointer asks for it and gives it back when it closes:
//   PointerCapture::Want(this, true) ... PointerCapture::Want(this, false)
// While any owner wants it, or the player cannot move, the pointer stays free.
class PointerCapture {
 public:
  static void Want(const void* owner, bool wanted);
  static bool Wanted();
  // What the desktop camera asked the platform for this frame.
  static bool Captured();
  static void Reset();  // a switch of controls: nobody wants the pointer

 private:
  friend class DesktopPlayerCameraController;
  static void SetCaptured(bool on);
};

class PlayerCameraController : public eng::Component {
  TYPE_INFO(PlayerCameraController, eng::Component)
 public:
  static constexpr float kMinPitch = -90, kMaxPitch = 90;
  // Degrees per unit of look input are mouseSensitivity x this, whatever the frame rate.
  static constexpr float kLookScale = 1.f / 60.f;

  eng::Ref<Player> player;
  float mouseSensitivity = 10;
  eng::Ref<eng::Transform> playerBody;
  float _xRotation = 0;

  void Awake() override;

 protected:
  // Pitch after this frame's look input (clamped), as both controllers compute it.
  float NextPitch(float mouseY) const;
  float YawStep(float mouseX) const { return mouseX * mouseSensitivity * kLookScale; }
  bool CanMove() const;
};

class DesktopPlayerCameraController : public PlayerCameraController {
  TYPE_INFO(DesktopPlayerCameraController, PlayerCameraController)
 public:
  // The player's wish to have the pointer captured: LeftAlt toggles it, Esc clears it, a click
  // in the game view (not on the interface) sets it again.
  bool _isCursorLocked = false;

  void Fields(eng::FieldVisitor& v) override;
  void Start() override;
  void Update() override;
  void OnDisable() override;

 private:
  void ApplyCapture();
};

class MobilePlayerCameraController : public PlayerCameraController {
  TYPE_INFO(MobilePlayerCameraController, PlayerCameraController)
 public:
  // Receive the raw input rotation; the camera and the body follow them smoothly. Made at start
  // when the data gives none (the body reference outside the body, so it does not turn with it).
  eng::Ref<eng::Transform> bodyReferenceTransform;
  eng::Ref<eng::Transform> cameraReferenceTransform;
  float cameraReferenceLerpSpeed = 100;
  float bodyReferenceLerpSpeed = 100;
  float matchTheReferenceRotationAfterThisMuchSecondsIfInputEnds = 0;
  float _matchReferenceRotationDelayTimeLeft = 0;
  float matchCameraReferenceLerpSpeed = 84;
  float matchBodyReferenceLerpSpeed = 12;

  void Fields(eng::FieldVisitor& v) override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  eng::Ref<eng::GameObject> madeBodyReference_;
};

}  // namespace game
