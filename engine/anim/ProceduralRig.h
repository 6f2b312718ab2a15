#pragma once
// A procedural rig: poses a jointed figure from its animator's parameters, with no authored
// clips. Joints are found by name under the rig's object:
//
//   Root                       feet at its origin, facing +Z; its scale is the figure's size
//     Hips
//       Spine
//         Head
//         UpperArmL  LowerArmL  HandL     (each a child of the one before)
//         UpperArmR  LowerArmR  HandR
//       UpperLegL  LowerLegL  FootL
//       UpperLegR  LowerLegR  FootR
//
// Limbs hang straight down (along -Y of their parent) in the rest pose. Any joint may be
// missing; what is missing is simply not posed (a rig without Root falls over at its Hips).
//
// Motions, each with a weight that eases in and out so nothing pops:
//   idle     breathing, weight shifts, small glances; always on
//   walk     legs by two-bone IK on foot paths whose phase advances with the distance the object
//            moves (feet stay planted), stride from the walk parameter, arm swing, body bob
//   sit      seated, hands on the thighs
//   interact both hands busy in front (wiping, washing, cooking, a desk)
//   reach    one arm reaching forward and up, looking over what it reaches for
//   carry    both arms forward holding something
//   offer    right arm held out, handing something over
//   puke     a few seconds bent forward, hands on knees, head down, heaving (trigger)
//   die      collapse to the ground over about a second and stay there (trigger)
//   look     head (and a little of the spine) turns towards a point set from code
#include <array>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace eng {

enum class RigJoint {
  Root, Hips, Spine, Head,
  UpperArmL, LowerArmL, HandL, UpperArmR, LowerArmR, HandR,
  UpperLegL, LowerLegL, FootL, UpperLegR, LowerLegR, FootR,
  Count
};
const char* RigJointName(RigJoint j);

enum class RigLayer { Walk, Sit, Interact, Reach, Carry, Offer, Puke, Die, Look, Count };

// A whole pose in the rig's terms, before it is put on the joints. Index 0 is the left side,
// 1 the right. Rotations of Root, Hips, Spine and Head are offsets from their rest rotation.
struct RigPose {
  Vec3 rootPos{0};              // Root offset, in the Root's own units
  Quat rootRot{1, 0, 0, 0};     // about the Root's origin (the feet)
  Vec3 hipsPos{0};              // Hips offset, Root space
  Quat hipsRot{1, 0, 0, 0};
  Quat spineRot{1, 0, 0, 0};
  Quat headRot{1, 0, 0, 0};
  std::array<Vec3, 2> hand{};       // wrist targets, Spine space
  std::array<Vec3, 2> elbowPole{};  // where each elbow points, Spine space
  std::array<Quat, 2> handRot{Quat(1, 0, 0, 0), Quat(1, 0, 0, 0)};  // Spine space
  std::array<Vec3, 2> foot{};       // ankle targets, Root space (ground at y = 0)
  std::array<Quat, 2> footRot{Quat(1, 0, 0, 0), Quat(1, 0, 0, 0)};  // Root space
};
// Component-wise blend (positions linearly, rotations along the shortest arc).
RigPose BlendPoses(const RigPose& a, const RigPose& b, float t);

class ProceduralRig : public Component, public IPoseDriver {
  TYPE_INFO(ProceduralRig, Component)
 public:
  // The animator parameters read; the game names its own in data (the player's body walks on
  // "Speed").
  std::string walkParameter = "MovementInput";
  std::string carryParameter = "IsCarrying";
  std::string reachParameter = "IsReaching";
  std::string offerParameter = "IsOffering";
  std::string interactParameter = "IsInteracting";
  std::string cookParameter = "IsCooking";
  std::string sitParameter = "IsSitting";
  std::string pukeTrigger = "Puke";
  std::string dieTrigger = "Die";
  float blendTime = 0.5f;    // seconds a pose layer takes to ease fully in or out
  float strideScale = 1;     // longer or shorter steps than the figure's legs suggest
  float pukeDuration = 2.8f;
  int seed = 0;              // offsets the idle motions so a crowd does not breathe in step

  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void Pose(const Animator& animator, float dt) override;

  // Finds the joints under this object and records their rest poses; true when Hips exists.
  // Call again after rebuilding the figure.
  bool Bind();
  bool IsBound() const { return bound_; }
  Transform* Joint(RigJoint j) const { return joints_[size_t(j)]; }

  // Turn the head towards a world point (eased in), or stop doing so (eased out).
  void SetLookTarget(const Vec3& world);
  void ClearLookTarget() { hasLook_ = false; }

  // Forgets sickness, death and the walk phase; the figure eases back to standing. Runs on
  // every OnEnable, so a pooled person comes back alive.
  void ResetMotion();

  // Read-outs (tests, debugging).
  float walkPhase() const { return phase_; }
  float gaitWeight() const { return gait_; }
  float LayerWeight(RigLayer l) const { return weight_[size_t(l)]; }
  bool IsDead() const { return dead_; }
  bool IsPuking() const { return puking_; }
  float hipHeight() const { return hipHeight_; }
  float legLength() const { return legA_[0] + legB_[0]; }
  // Two steps' length (rig units) at a walk input of 0..1.
  float CycleLength(float input) const;
  const RigPose& lastPose() const { return pose_; }
  // The pose held at rest (no motion at all).
  RigPose RestPose() const;

 private:
  struct Rest {
    Vec3 pos{0};
    Quat rot{1, 0, 0, 0};
  };
  struct LegSolve {
    Quat upper{1, 0, 0, 0}, lower{1, 0, 0, 0}, foot{1, 0, 0, 0};
    Vec3 hip{0}, knee{0};  // Root space
  };
  float SmoothWeight(RigLayer l, float target, float seconds, float dt);
  void IdleLayer(RigPose& p) const;
  void WalkLayer(RigPose& p) const;
  void SitLayer(RigPose& p) const;
  void InteractLayer(RigPose& p) const;
  void ReachLayer(RigPose& p) const;
  void CarryLayer(RigPose& p) const;
  void OfferLayer(RigPose& p) const;
  void PukeLayer(RigPose& p) const;
  void DieLayer(RigPose& p) const;
  void LookLayer(RigPose& p) const;
  Mat4 SpineMatrix(const RigPose& p) const;  // Spine frame in Root space
  Vec3 RootToSpine(const RigPose& p, const Vec3& rootPoint) const;
  LegSolve SolveLeg(const RigPose& p, int side) const;
  void Apply(const RigPose& p);
  float RootScale() const;

  std::array<Transform*, size_t(RigJoint::Count)> joints_{};
  std::array<Rest, size_t(RigJoint::Count)> rest_{};
  bool bound_ = false;
  bool warned_ = false;
  // Geometry from the rest pose.
  std::array<float, 2> legA_{0.42f, 0.42f}, legB_{0.42f, 0.42f}, armA_{0.27f, 0.27f}, armB_{0.25f, 0.25f};
  std::array<Vec3, 2> footRest_{}, handRest_{}, shoulder_{}, hipJoint_{};
  float hipHeight_ = 0.9f;

  // Motion state.
  float time_ = 0;
  float phase_ = 0;
  float input_ = 0, inputVel_ = 0;
  float gait_ = 0, gaitVel_ = 0;
  float speed_ = 0;  // smoothed ground speed, rig units per second
  std::array<float, size_t(RigLayer::Count)> weight_{}, ramp_{};
  bool hasLast_ = false;
  Vec3 lastPos_{0};
  bool puking_ = false, dead_ = false;
  float pukeTime_ = 0, dieTime_ = 0;
  bool hasLook_ = false;
  Vec3 lookTarget_{0};
  float lookYaw_ = 0, lookPitch_ = 0, lookYawVel_ = 0, lookPitchVel_ = 0;
  RigPose pose_;
};

}  // namespace eng
