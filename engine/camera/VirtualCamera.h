#pragma once
// Virtual cameras and the brain that drives the real camera from them.
//
// A VirtualCamera is a pose the main camera may take: its own object's pose, or, with targets,
//   follow   position = the follow target's point `followOffset` (in the target's frame)
//   lookAt   rotation = looking at the look-at target's point `lookAtOffset` (in its frame)
// A camera mounted on its target (its object is the target or one of its descendants) rides along
// with it and keeps its own pose for that part: a head camera on the player's body that is told to
// follow the body stays at the eyes and keeps its pitch.
//
// The CameraBrain sits next to the real Camera. Each LateUpdate it picks the live virtual camera:
// the highest priority among the enabled ones in active objects, ties going to the one enabled
// most recently (so enabling a camera of equal priority makes it live). When the live camera
// changes it blends from where the real camera was to the new one over the new camera's
// blendTime (or the brain's default), eased by the brain's curve; a time of 0 cuts. The outgoing
// camera keeps moving during the blend while it exists. The result is written to the brain's
// object's Transform (world pose) and to the Camera's fieldOfView.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

class Camera;

struct CameraState {
  Vec3 position{0};
  Quat rotation{1, 0, 0, 0};
  float fieldOfView = 60;
};

enum class CameraBlendCurve { Cut = 0, Linear = 1, EaseInOut = 2, EaseIn = 3, EaseOut = 4 };

// 0..1 -> 0..1 along a blend curve (Cut gives 1 for any t > 0).
float EvaluateBlend(CameraBlendCurve curve, float t);
CameraState LerpState(const CameraState& a, const CameraState& b, float t);

class VirtualCamera : public Component {
  TYPE_INFO(VirtualCamera, Component)
 public:
  int priority = 10;
  Ref<Transform> follow;
  Ref<Transform> lookAt;
  Vec3 followOffset{0};
  Vec3 lookAtOffset{0};
  float fieldOfView = 60;
  // Seconds to blend into this camera; negative: the brain's default.
  float blendTime = -1;

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  // Sets both targets.
  void SetTargets(Transform* target);
  // The pose this camera asks for now.
  CameraState State() const;
  // Counts as enabled just now: among cameras of equal priority it becomes the live one.
  void Prioritize();
  // Enable order: larger is more recent (0 while disabled).
  uint64_t ActivationStamp() const { return stamp_; }
  // Enabled in an active object.
  bool IsLiveCandidate() const { return IsActiveAndEnabled(); }

  // Every enabled virtual camera, in any world.
  static const std::vector<VirtualCamera*>& AllEnabled();
  // The camera a brain in `world` would make live now, or null.
  static VirtualCamera* PickLive(const World& world);

 private:
  uint64_t stamp_ = 0;
};

class CameraBrain : public Component {
  TYPE_INFO(CameraBrain, Component)
 public:
  float defaultBlendTime = 1;
  CameraBlendCurve blendCurve = CameraBlendCurve::EaseInOut;
  // Blend on unscaled time (keeps blending while the game is paused).
  bool ignoreTimeScale = false;

  void Fields(FieldVisitor& v) override;
  void LateUpdate() override;
  // After every other LateUpdate, so the cameras' targets have moved for this frame.
  int ExecutionOrder() const override { return 100000; }

  // Picks, blends and writes for `dt` seconds (LateUpdate calls it with the frame time).
  void Step(float dt);
  // The live camera (the blend's destination while blending).
  VirtualCamera* ActiveVirtualCamera() const { return active_.Get(); }
  bool IsBlending() const { return blending_; }
  // 0..1 through the current blend (1 when not blending).
  float BlendProgress() const;
  const CameraState& Output() const { return output_; }
  bool HasOutput() const { return haveOutput_; }

 private:
  void Write();

  Ref<VirtualCamera> active_;
  Ref<VirtualCamera> blendFromCam_;
  CameraState blendFrom_;
  bool blending_ = false;
  float blendElapsed_ = 0, blendDuration_ = 0;
  CameraState output_;
  bool haveOutput_ = false;
};

}  // namespace eng
