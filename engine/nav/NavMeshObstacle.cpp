/*
 * Cuts a box or cylinder out of the navigation mesh and cuts it anew when its object moves, turns,
 * scales or changes shape. Step is a small state machine run each frame: the shape stays carved
 * until the pose leaves carved_, then it is either carved again at once or waits until the pose
 * has held still long enough. pieces_ holds the ids of the cuts and doubles as the carved flag.
 */
#include "engine/nav/NavMeshObstacle.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavSystem.h"

namespace eng::nav {

REGISTER_COMPONENT(NavMeshObstacle)

namespace {

// The tile cache lets one obstacle touch only a few tiles: long boxes (a wall of a closed
// extension) are carved as pieces at most this long.
constexpr float kMaxPieceHalf = 2.f;
constexpr float kTurnThresholdDeg = 1.f;
// Serves both as metres and as degrees in the test for standing still.
constexpr float kStillEpsilon = 1e-3f;

}  // namespace

void NavMeshObstacle::Fields(FieldVisitor& v) {
  v("shape", shape)("center", center)("size", size)("radius", radius)("height", height)("carving", carving)(
      "carvingMoveThreshold", carvingMoveThreshold)("carvingTimeToStationary", carvingTimeToStationary)(
      "carveOnlyStationary", carveOnlyStationary);
}

void NavMeshObstacle::OnEnable() { NavSystem::Register(this); }
void NavMeshObstacle::OnDisable() { NavSystem::Unregister(this); }

NavMeshObstacle::Pose NavMeshObstacle::CurrentPose() const {
  const Transform* t = transform();
  Pose p;
  p.position = t->TransformPoint(center);
  p.yaw = CrowdYaw(t->rotation());
  p.scale = glm::abs(t->lossyScale());
  p.shape = shape;
  p.center = center;
  p.size = size;
  p.radius = radius;
  p.height = height;
  return p;
}

// Position and turn use the caller's limits and scale a fixed one; the shape fields are compared
// exactly, since they change only when something writes them.
bool NavMeshObstacle::Moved(const Pose& a, const Pose& b, float threshold, float turnDeg) {
  if (glm::distance(a.position, b.position) > threshold) return true;
  if (std::fabs(math::DeltaAngle(a.yaw, b.yaw)) > turnDeg) return true;
  if (glm::distance(a.scale, b.scale) > 1e-3f) return true;
  return a.shape != b.shape || a.center != b.center || a.size != b.size || a.radius != b.radius ||
         a.height != b.height;
}

void NavMeshObstacle::Carve(NavWorld& nav) {
  if (!carving) {
    if (!warnedNoCarve_) {
      Log::Warning("NavMeshObstacle on " + gameObject()->Path() + " does not carve: it leaves the mesh alone");
      warnedNoCarve_ = true;
    }
    return;
  }
  if (IsCarved()) return;
  const Pose p = CurrentPose();
  carved_ = p;
  last_ = p;
  stillTime_ = 0;
  waiting_ = false;
  if (shape == NavMeshObstacleShape::Capsule) {
    // A cylinder stays round, so the larger of the two sideways scales is taken and the shape is
    // covered in full.
    const float r = std::fabs(radius) * std::max(p.scale.x, p.scale.z);
    const float h = std::fabs(height) * p.scale.y;
    // The pose gives the middle and the cylinder wants its foot: height 2 centred at y 1 starts at
    // y 0.
    if (ObstacleId id = nav.AddCylinderObstacle(p.position - Vec3(0, h * 0.5f, 0), r, h)) pieces_.push_back(id);
    return;
  }
  const Vec3 half = glm::abs(size) * p.scale * 0.5f;
  // A half length of 5 gives ceil(2.5) = 3 pieces of half 1.67, which fill the box without gaps.
  // The max keeps one piece for a side of length 0.
  const int nx = std::max(1, int(std::ceil(half.x / kMaxPieceHalf)));
  const int nz = std::max(1, int(std::ceil(half.z / kMaxPieceHalf)));
  const Vec3 pieceHalf(half.x / float(nx), half.y, half.z / float(nz));
  const float s = std::sin(p.yaw * math::kDeg2Rad), c = std::cos(p.yaw * math::kDeg2Rad);
  // Piece centres are spread evenly along each side: half 5 in 3 pieces puts them at -3.33, 0 and
  // 3.33.
  for (int ix = 0; ix < nx; ++ix)
    for (int iz = 0; iz < nz; ++iz) {
      // Local offset of the piece, turned like the box (local +X -> (c, 0, -s), +Z -> (s, 0, c)).
      const float lx = -half.x + pieceHalf.x * float(2 * ix + 1);
      const float lz = -half.z + pieceHalf.z * float(2 * iz + 1);
      const Vec3 at = p.position + Vec3(lx * c + lz * s, 0, -lx * s + lz * c);
      if (ObstacleId id = nav.AddBoxObstacle(at, pieceHalf, p.yaw)) pieces_.push_back(id);
    }
}

void NavMeshObstacle::Uncarve(NavWorld& nav) {
  for (ObstacleId id : pieces_) nav.RemoveObstacle(id);
  pieces_.clear();
}

void NavMeshObstacle::Step(NavWorld& nav, float dt) {
  if (!carving) {
    if (IsCarved()) Uncarve(nav);
    waiting_ = false;
    return;
  }
  const Pose p = CurrentPose();
  if (waiting_) {
    // Compared with the last step rather than with carved_, so a shape still being pushed restarts
    // the clock every frame.
    stillTime_ = Moved(p, last_, kStillEpsilon, kStillEpsilon) ? 0.f : stillTime_ + dt;
    last_ = p;
    if (stillTime_ >= carvingTimeToStationary) Carve(nav);
    return;
  }
  if (!IsCarved()) {  // carving switched back on
    Carve(nav);
    return;
  }
  // Measured from the carved pose, so small moves add up: with a limit of 0.1, three moves of 0.04
  // in one direction cross it at the third. A negative limit counts as 0.
  if (!Moved(p, carved_, std::max(0.f, carvingMoveThreshold), kTurnThresholdDeg)) return;
  Uncarve(nav);
  if (carveOnlyStationary) {
    waiting_ = true;
    stillTime_ = 0;
    last_ = p;
  } else {
    Carve(nav);
  }
}

}  // namespace eng::nav
