// Walking agents. The steering is DetourCrowd's (path corridor, local boundary, sampled obstacle
// avoidance) run by our own loop, because dtCrowd has no notion of importance and pushes every
// agent around equally. Rules here:
//  - An agent that is not walking (no path, arrived, stopped, or moved by hand) stands: walkers
//    avoid it as a still obstacle and collisions never move it. A queue on points holds.
//  - A walker avoids walkers of equal or higher importance (avoidancePriority lower or equal)
//    and ignores less important ones, which step aside; when two overlap, the less important
//    one is pushed out of the way, equals share the push.
//  - A walker that has been stuck for a second counts as slightly more important for two
//    seconds (ties between two stuck walkers go to the older slot): head-on stand-offs in a
//    doorway resolve instead of locking.
//  - Arrival: with autoBraking the speed follows sqrt(2 * 0.75 * acceleration * remaining), and
//    one step never goes past the end, so the agent comes to rest on its target. Without
//    autoBraking it halts on entering stoppingDistance. An agent that cannot get closer while
//    within stoppingDistance halts too, so nothing orbits its point.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "DetourCommon.h"
#include "engine/core/Log.h"
#include "engine/nav/NavInternal.h"

namespace eng::nav {

namespace {

const Vec3 kPlaceExtents{1.f, 2.f, 1.f};
const Vec3 kResnapExtents{3.f, 2.f, 3.f};
const Vec3 kPathSnapExtents{2.f, 3.f, 2.f};
constexpr float kArriveEpsilon = 0.02f;
constexpr float kArriveEdgeClearance = 0.05f;
constexpr float kBrakeFactor = 0.75f;
constexpr float kStuckSettle = 0.5f;   // s stuck inside stoppingDistance before halting
constexpr float kStuckBoostAfter = 1.f;
constexpr float kBoostDuration = 2.f;
constexpr float kMaxStep = 1.f / 30.f;
constexpr int kMaxNeighbours = 6;
constexpr int kCollisionIterations = 4;
constexpr float kCollisionResolveFactor = 0.7f;
constexpr int kValidityLookAhead = 10;
constexpr float kHoldReach = 0.05f;   // this near the edge of a shut gate it waits
constexpr float kHoldInCrowd = 3.f;   // stuck this near one, it waits where it is

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
float Len2D(const Vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

AgentParams Sanitize(AgentParams p) {
  auto fin = [](float v, float def) { return std::isfinite(v) ? v : def; };
  AgentParams d;
  p.radius = math::Clamp(fin(p.radius, d.radius), 0.05f, 5.f);
  p.height = math::Clamp(fin(p.height, d.height), 0.1f, 10.f);
  p.speed = std::max(0.f, fin(p.speed, d.speed));
  p.acceleration = std::max(0.1f, fin(p.acceleration, d.acceleration));
  p.angularSpeedDeg = std::max(0.f, fin(p.angularSpeedDeg, d.angularSpeedDeg));
  p.stoppingDistance = std::max(0.f, fin(p.stoppingDistance, d.stoppingDistance));
  p.avoidancePriority = std::clamp(p.avoidancePriority, 0, 99);
  return p;
}

float CollisionRange(const Agent& a) { return std::max(a.params.radius * 12.f, 2.f); }

Vec3 Corner(const Agent& a, int i) { return {a.corners[i * 3], a.corners[i * 3 + 1], a.corners[i * 3 + 2]}; }

// Distance from the agent through its corners (straight on to the end past the last one).
float PathLength(const Agent& a) {
  if (a.ncorners == 0) return glm::distance(a.pos, a.target);
  float d = 0;
  Vec3 prev = a.pos;
  for (int i = 0; i < a.ncorners; ++i) {
    Vec3 c = Corner(a, i);
    d += glm::distance(prev, c);
    prev = c;
  }
  if (!(a.cornerFlags[a.ncorners - 1] & DT_STRAIGHTPATH_END)) d += glm::distance(prev, a.target);
  return d;
}

bool OnFinalLeg(const Agent& a) {
  return a.ncorners == 0 || (a.ncorners == 1 && (a.cornerFlags[0] & DT_STRAIGHTPATH_END));
}

int Rank(const Agent& a) { return a.params.avoidancePriority * 2 - (a.boostTime > 0 ? 1 : 0); }

// More important of two agents (a before b), ties between two boosted agents going to the older
// slot (ia, ib: their places in the step's list).
bool MoreImportant(const Agent* a, const Agent* b, size_t ia, size_t ib) {
  int ra = Rank(*a), rb = Rank(*b);
  if (ra != rb) return ra < rb;
  if (a->boostTime > 0 && b->boostTime > 0) return ia < ib;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Internals

Agent* NavWorld::Impl::FindAgent(AgentId id) {
  uint32_t slot = id.value & 0xffffu;
  if (!id || slot == 0 || slot > agents.size()) return nullptr;
  Agent* a = agents[slot - 1].get();
  return (a && a->alive && a->gen == (id.value >> 16)) ? a : nullptr;
}
const Agent* NavWorld::Impl::FindAgent(AgentId id) const { return const_cast<Impl*>(this)->FindAgent(id); }

bool NavWorld::Impl::PlaceAgent(Agent& a, const Vec3& p, const Vec3& halfExtents) {
  dtPolyRef ref;
  Vec3 n;
  a.boundary.reset();
  if (!NearestPoly(p, halfExtents, ref, n)) {
    a.ref = 0;
    return false;
  }
  a.pos = n;
  a.ref = ref;
  a.corridor.reset(ref, &a.pos.x);
  return true;
}

void NavWorld::Impl::ClearPath(Agent& a) {
  a.hasTarget = false;
  a.moving = false;
  a.replanPending = false;
  a.status = PathStatus::Invalid;
  a.remaining = kInfinity;
  a.ncorners = 0;
  a.vel = a.dvel = a.nvel = Vec3(0.f);
  a.desiredSpeed = 0;
  a.stuckTime = 0;
  a.boostTime = 0;
  a.held = false;
  a.holdDistance = kInfinity;
  if (a.ref) a.corridor.reset(a.ref, &a.pos.x);
}

void NavWorld::Impl::RefreshCorners(Agent& a) {
  a.ncorners = a.corridor.findCorners(a.corners, a.cornerFlags, a.cornerPolys, kMaxCorners, query.get(), &filter);
  a.remaining = PathLength(a);
}

bool NavWorld::Impl::Plan(Agent& a) {
  a.replanPending = false;
  dtPolyRef endRef;
  Vec3 end;
  if (!built || !a.ref || !NearestPoly(a.requested, kPathSnapExtents, endRef, end)) {
    ClearPath(a);
    return false;
  }
  dtPolyRef path[kMaxPathPolys];
  int n = 0;
  if (dtStatusFailed(query->findPath(a.ref, endRef, &a.pos.x, &end.x, &filter, path, &n, kMaxPathPolys)) || n == 0) {
    ClearPath(a);
    return false;
  }
  bool partial = path[n - 1] != endRef;
  if (partial) {
    float c[3];
    if (dtStatusSucceed(query->closestPointOnPoly(path[n - 1], &end.x, c, nullptr))) end = {c[0], c[1], c[2]};
  }
  a.corridor.reset(a.ref, &a.pos.x);
  a.corridor.setCorridor(&end.x, path, n);
  a.target = end;
  a.hasTarget = true;
  a.moving = true;
  a.status = partial ? PathStatus::Partial : PathStatus::Complete;
  a.stuckTime = 0;
  RefreshCorners(a);
  return !partial;
}

void NavWorld::Impl::AfterMeshChange() {
  meshChanged = false;
  for (auto& ap : agents) {
    Agent& a = *ap;
    if (!a.alive) continue;
    if (!built) {
      a.ref = 0;
      ClearPath(a);
      continue;
    }
    if (!a.enabled) continue;
    // Tiles that were rebuilt have new polygon ids; an agent now inside a carved obstacle is
    // put on the nearest free spot.
    if (!a.ref || !navMesh->isValidPolyRef(a.ref)) PlaceAgent(a, a.pos, a.ref ? kResnapExtents : kPlaceExtents);
    a.boundary.reset();
    if (!a.ref) {
      if (a.hasTarget) ClearPath(a);
      continue;
    }
    if (a.hasTarget)
      Plan(a);
    else
      a.corridor.reset(a.ref, &a.pos.x);
  }
}

// One step of the crowd, phase by phase. `stepAgents_` holds the agents in the crowd (alive and
// enabled) in slot order; every phase goes through them in that order.
void NavWorld::Impl::StepAgents(float dt) {
  stepAgents_.clear();
  for (auto& ap : agents)
    if (ap->alive && ap->enabled) stepAgents_.push_back(ap.get());
  KeepOnMesh(dt);
  SteerAlongPaths();
  AvoidOthers();
  Accelerate(dt);
  PushApart();
  MoveOverMesh(dt);
  Turn(dt);
}

// 1. On the mesh, path still valid; who walks this step.
void NavWorld::Impl::KeepOnMesh(float dt) {
  for (Agent* a : stepAgents_) {
    a->held = false;
    a->holdDistance = kInfinity;
    // Off the mesh, on a polygon a rebuilt tile took away, or in a gate that was shut on it.
    if (!a->ref || !navMesh->isValidPolyRef(a->ref) || IsShut(a->ref)) {
      bool had = a->ref != 0;
      if (PlaceAgent(*a, a->pos, had ? kResnapExtents : kPlaceExtents) && a->hasTarget) a->replanPending = true;
    }
    a->active = false;
    if (!a->ref) {
      a->vel = Vec3(0.f);
      continue;
    }
    if (a->replanPending) {
      if (a->hasTarget) Plan(*a);
      a->replanPending = false;
    } else if (a->moving && !a->corridor.isValid(kValidityLookAhead, query.get(), &filter)) {
      Plan(*a);
    }
    a->active = a->moving && !a->stopped;
    a->npos = a->pos;
    a->boostTime = std::max(0.f, a->boostTime - dt);
    if (!a->active) {
      a->dvel = a->nvel = a->vel;
      a->desiredSpeed = 0;
    }
  }
}

// 2. Desired velocity along the path; arrival.
void NavWorld::Impl::SteerAlongPaths() {
  for (Agent* a : stepAgents_) {
    if (!a->active) continue;
    const AgentParams& p = a->params;
    const float range = CollisionRange(*a);
    const float* bc = a->boundary.getCenter();
    if (dtVdist2DSqr(&a->pos.x, bc) > dtSqr(range * 0.25f) || !a->boundary.isValid(query.get(), &moveFilter))
      a->boundary.update(a->ref, &a->pos.x, range, query.get(), &moveFilter);

    RefreshCorners(*a);
    if (a->ncorners > 0) {
      // Cut the corner when the next-but-one corner is in sight. Detour stretches the ray by
      // the whole range past that corner, which near a wall hits the wall and cuts nothing;
      // a range just past the corner keeps the ray on it.
      const float* next = &a->corners[std::min(1, a->ncorners - 1) * 3];
      const float range = std::min(dtVdist2D(&a->pos.x, next) + 0.02f, p.radius * 30.f);
      a->corridor.optimizePathVisibility(next, range, query.get(), &filter);
      RefreshCorners(*a);
    }
    const float d = a->remaining;
    if (a->ncorners == 0 || d <= kArriveEpsilon || (!p.autoBraking && d <= p.stoppingDistance) ||
        (d <= p.stoppingDistance && a->stuckTime > kStuckSettle)) {
      // Halt. A complete path is done; a partial one waits for the mesh to open up.
      a->moving = false;
      a->active = false;
      if (a->status == PathStatus::Complete) a->hasTarget = false;
      a->vel = a->dvel = a->nvel = Vec3(0.f);
      a->desiredSpeed = 0;
      a->stuckTime = 0;
      // The last couple of centimetres in one go: it stands on its point, not next to it. Not
      // onto the very edge of the mesh, though (a snapped or partial target lies there): an agent
      // standing exactly on the edge steers badly when it sets off again.
      float wall = 0;
      Vec3 hitPos, hitNormal;
      if (d <= kArriveEpsilon &&
          dtStatusSucceed(query->findDistanceToWall(a->corridor.getLastPoly(), &a->target.x, kArriveEdgeClearance,
                                                    &moveFilter, &wall, &hitPos.x, &hitNormal.x)) &&
          wall >= kArriveEdgeClearance) {
        Vec3 to = a->target;
        if (a->corridor.movePosition(&to.x, query.get(), &moveFilter)) {
          const float* cp = a->corridor.getPos();
          a->pos = {cp[0], cp[1], cp[2]};
          a->ref = a->corridor.getFirstPoly();
        }
      }
      a->remaining = glm::distance(a->pos, a->target);
      continue;
    }
    // A shut gate ahead: it brakes for its edge and waits there, standing, path kept. So does
    // one that cannot get near the gate for the crowd in front of it.
    const float hold = DistanceToShutGate(*a);
    a->holdDistance = hold;
    if (hold <= kHoldReach || (hold <= kHoldInCrowd && a->stuckTime > kStuckSettle)) {
      a->held = true;
      a->active = false;
      a->vel = a->dvel = a->nvel = Vec3(0.f);
      a->desiredSpeed = 0;
      continue;
    }
    // Steer for the first corner, swinging wide of the turn after it (as dtCrowd does).
    Vec3 c0 = Corner(*a, 0), c1 = Corner(*a, std::min(1, a->ncorners - 1));
    Vec3 dir0 = c0 - a->pos, dir1 = c1 - a->pos;
    dir0.y = dir1.y = 0;
    float len0 = glm::length(dir0), len1 = glm::length(dir1);
    if (len1 > 0.001f) dir1 /= len1;
    Vec3 dir = dir0 - dir1 * (len0 * 0.5f);
    dir.y = 0;
    float dl = glm::length(dir);
    if (dl < 1e-4f) {
      dir = len0 > 1e-6f ? dir0 / len0 : Vec3(0.f);
    } else {
      dir /= dl;
    }
    float speed = p.speed;
    if (p.autoBraking) speed = std::min(speed, std::sqrt(2.f * kBrakeFactor * p.acceleration * d));
    if (hold < kInfinity) speed = std::min(speed, std::sqrt(2.f * kBrakeFactor * p.acceleration * hold));
    a->desiredSpeed = speed;
    a->dvel = dir * speed;
  }
}

// 3. Avoidance: a velocity that keeps clear of the others and of the mesh edges.
void NavWorld::Impl::AvoidOthers() {
  for (size_t i = 0; i < stepAgents_.size(); ++i) {
    Agent* a = stepAgents_[i];
    if (!a->active) continue;
    a->nvel = a->dvel;
    if (a->desiredSpeed < 0.01f) continue;
    const float range = CollisionRange(*a);
    neighbours_.clear();
    for (size_t j = 0; j < stepAgents_.size(); ++j) {
      Agent* b = stepAgents_[j];
      if (j == i || !b->ref) continue;
      Vec3 diff = b->pos - a->pos;
      if (std::fabs(diff.y) >= (a->params.height + b->params.height) * 0.5f) continue;
      float d2 = diff.x * diff.x + diff.z * diff.z;
      if (d2 > range * range) continue;
      if (b->active && MoreImportant(a, b, i, j)) continue;  // it steps aside for us
      neighbours_.push_back({d2, j});
    }
    if (neighbours_.empty()) continue;
    std::sort(neighbours_.begin(), neighbours_.end(), [](const Neighbour& x, const Neighbour& y) {
      return x.d2 != y.d2 ? x.d2 < y.d2 : x.idx < y.idx;
    });
    if (neighbours_.size() > size_t(kMaxNeighbours)) neighbours_.resize(size_t(kMaxNeighbours));
    avoidance->reset();
    for (const Neighbour& n : neighbours_) {
      const Agent* b = stepAgents_[n.idx];
      const Vec3 bv = b->active ? b->vel : Vec3(0.f);
      const Vec3 bd = b->active ? b->dvel : Vec3(0.f);
      avoidance->addCircle(&b->pos.x, b->params.radius, &bv.x, &bd.x);
    }
    // The mesh edges close by count too: without them the avoidance happily picks a way round
    // another agent that runs into a wall, and the agent ends up pressed against the wall or a
    // door post, pushing at full speed (seen in a crowd at a doorway).
    for (int s = 0; s < a->boundary.getSegmentCount(); ++s) {
      const float* seg = a->boundary.getSegment(s);
      if (dtTriArea2D(&a->pos.x, seg, seg + 3) < 0.f) continue;
      avoidance->addSegment(seg, seg + 3);
    }
    avoidance->sampleVelocityAdaptive(&a->pos.x, a->params.radius, a->desiredSpeed, &a->vel.x, &a->dvel.x, &a->nvel.x,
                                      &avoidanceParams, nullptr);
  }
}

// 4. Integrate, limited by acceleration; never past the end of the path in one step.
void NavWorld::Impl::Accelerate(float dt) {
  for (Agent* a : stepAgents_) {
    if (!a->active) continue;
    Vec3 dv = a->nvel - a->vel;
    dv.y = 0;
    float len = glm::length(dv), maxDv = a->params.acceleration * dt;
    if (len > maxDv) dv *= maxDv / len;
    a->vel += dv;
    a->vel.y = 0;
    const float limit = OnFinalLeg(*a) ? std::min(a->remaining, a->holdDistance) : a->holdDistance;
    const float step = glm::length(a->vel) * dt;
    if (step > limit && step > 0) a->vel *= limit / step;
    a->npos = a->pos + a->vel * dt;
  }
}

// 5. Overlaps: walkers are pushed apart; standing agents never move.
void NavWorld::Impl::PushApart() {
  pushes_.assign(stepAgents_.size(), Vec3(0.f));
  for (int iter = 0; iter < kCollisionIterations; ++iter) {
    for (size_t i = 0; i < stepAgents_.size(); ++i) {
      Agent* a = stepAgents_[i];
      pushes_[i] = Vec3(0.f);
      if (!a->active) continue;
      float w = 0;
      for (size_t j = 0; j < stepAgents_.size(); ++j) {
        Agent* b = stepAgents_[j];
        if (j == i || !b->ref) continue;
        float share = 0.5f;
        if (!b->active)
          share = 1.f;
        else if (MoreImportant(a, b, i, j))
          share = 0.f;
        else if (MoreImportant(b, a, j, i))
          share = 1.f;
        if (share <= 0) continue;
        Vec3 diff = a->npos - b->npos;
        if (std::fabs(diff.y) >= (a->params.height + b->params.height) * 0.5f) continue;
        diff.y = 0;
        float r = a->params.radius + b->params.radius;
        float d2 = diff.x * diff.x + diff.z * diff.z;
        if (d2 > r * r) continue;
        float dist = std::sqrt(d2);
        if (dist < 1e-4f) {
          // Exactly on top of each other: part sideways to the way it wants to go.
          Vec3 side(-a->dvel.z, 0, a->dvel.x);
          if (glm::length(side) < 1e-4f) side = Vec3(i < j ? -1.f : 1.f, 0, 0);
          diff = glm::normalize(side);
          dist = 1.f;
          pushes_[i] += diff * (r * share * kCollisionResolveFactor);
        } else {
          pushes_[i] += diff * ((r - dist) / dist * share * kCollisionResolveFactor);
        }
        w += 1.f;
      }
      if (w > 0) pushes_[i] /= w;
    }
    for (size_t i = 0; i < stepAgents_.size(); ++i)
      if (stepAgents_[i]->active) stepAgents_[i]->npos += pushes_[i];
  }
}

// 6. Move along the mesh surface; stuck walkers count as more important for a while.
void NavWorld::Impl::MoveOverMesh(float dt) {
  for (Agent* a : stepAgents_) {
    if (!a->active) continue;
    Vec3 old = a->pos;
    if (a->corridor.movePosition(&a->npos.x, query.get(), &moveFilter)) {
      const float* cp = a->corridor.getPos();
      a->pos = {cp[0], cp[1], cp[2]};
      a->ref = a->corridor.getFirstPoly();
    }
    float moved = Len2D(a->pos - old) / dt;
    if (a->desiredSpeed > 0.3f && moved < 0.25f * a->desiredSpeed)
      a->stuckTime += dt;
    else
      a->stuckTime = std::max(0.f, a->stuckTime - dt);
    if (a->stuckTime > kStuckBoostAfter) a->boostTime = kBoostDuration;
    a->remaining = PathLength(*a);
  }
}

float NavWorld::Impl::DistanceToShutGate(const Agent& a) const {
  if (!anyGateShut) return kInfinity;
  const dtPolyRef* path = a.corridor.getPath();
  for (int k = 0; k < a.corridor.getPathCount(); ++k) {
    if (!IsShut(path[k])) continue;
    float c[3];
    if (k == 0 || dtStatusFailed(query->closestPointOnPolyBoundary(path[k], &a.pos.x, c))) return 0.f;
    return std::hypot(c[0] - a.pos.x, c[2] - a.pos.z);
  }
  return kInfinity;
}

// 7. Facing.
void NavWorld::Impl::Turn(float dt) {
  for (Agent* a : stepAgents_) {
    if (!a->updateRotation || !a->ref) continue;
    if (Len2D(a->vel) < 0.1f) continue;
    float want = std::atan2(a->vel.x, a->vel.z) * math::kRad2Deg;
    float delta = math::DeltaAngle(a->yaw, want);
    float maxTurn = a->params.angularSpeedDeg * dt;
    a->yaw = std::fabs(delta) <= maxTurn ? want : a->yaw + (delta > 0 ? maxTurn : -maxTurn);
    a->yaw = std::fmod(a->yaw, 360.f);
    if (a->yaw < 0) a->yaw += 360.f;
  }
}

// ---------------------------------------------------------------------------------------------
// NavWorld: agents

AgentId NavWorld::AddAgent(Vec3 pos, const AgentParams& params) {
  Impl& m = *impl_;
  if (!Finite(pos)) {
    Log::Error("Navigation: agent position is not finite");
    return {};
  }
  size_t slot = 0;
  while (slot < m.agents.size() && m.agents[slot]->alive) ++slot;
  if (slot >= 0xffff) {
    Log::Error("Navigation: too many agents");
    return {};
  }
  uint32_t gen = slot < m.agents.size() ? m.agents[slot]->gen : 1;
  auto a = std::make_unique<Agent>();
  a->gen = gen;
  a->alive = true;
  a->params = Sanitize(params);
  a->pos = pos;
  if (m.built && !m.PlaceAgent(*a, pos, kPlaceExtents)) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "Navigation: agent added off the mesh at (%.2f, %.2f, %.2f)", double(pos.x),
                  double(pos.y), double(pos.z));
    Log::Warning(buf);
  }
  if (slot == m.agents.size())
    m.agents.push_back(std::move(a));
  else
    m.agents[slot] = std::move(a);
  return AgentId{(gen << 16) | uint32_t(slot + 1)};
}

bool NavWorld::RemoveAgent(AgentId id) {
  Agent* a = impl_->FindAgent(id);
  if (!a) return false;
  a->alive = false;
  a->gen = (a->gen + 1) & 0xffffu;
  if (a->gen == 0) a->gen = 1;
  return true;
}

bool NavWorld::IsValid(AgentId id) const { return impl_->FindAgent(id) != nullptr; }

int NavWorld::AgentCount() const {
  int n = 0;
  for (auto& a : impl_->agents) n += a->alive ? 1 : 0;
  return n;
}

bool NavWorld::SetDestination(AgentId id, Vec3 target, PathStatus* planned) {
  Impl& m = *impl_;
  if (planned) *planned = PathStatus::Invalid;
  Agent* a = m.FindAgent(id);
  if (!a || !a->enabled || !m.built || !Finite(target)) return false;
  if (!a->ref && !m.PlaceAgent(*a, a->pos, kPlaceExtents)) return false;
  dtPolyRef r;
  Vec3 e;
  if (!m.NearestPoly(target, kPathSnapExtents, r, e)) return false;
  a->requested = target;
  bool complete = m.Plan(*a);
  if (planned) *planned = a->status;
  return complete;
}

void NavWorld::SetStopped(AgentId id, bool stopped) {
  if (Agent* a = impl_->FindAgent(id)) {
    a->stopped = stopped;
    if (stopped) a->vel = a->dvel = a->nvel = Vec3(0.f);
    a->stuckTime = 0;
  }
}
bool NavWorld::IsStopped(AgentId id) const {
  const Agent* a = impl_->FindAgent(id);
  return a && a->stopped;
}

void NavWorld::ResetPath(AgentId id) {
  if (Agent* a = impl_->FindAgent(id)) impl_->ClearPath(*a);
}

void NavWorld::SetParams(AgentId id, const AgentParams& params) {
  if (Agent* a = impl_->FindAgent(id)) a->params = Sanitize(params);
}
AgentParams NavWorld::Params(AgentId id) const {
  const Agent* a = impl_->FindAgent(id);
  return a ? a->params : AgentParams{};
}
void NavWorld::SetSpeed(AgentId id, float speed) {
  if (Agent* a = impl_->FindAgent(id)) {
    AgentParams p = a->params;
    p.speed = speed;
    a->params = Sanitize(p);
  }
}
void NavWorld::SetStoppingDistance(AgentId id, float d) {
  if (Agent* a = impl_->FindAgent(id)) {
    AgentParams p = a->params;
    p.stoppingDistance = d;
    a->params = Sanitize(p);
  }
}
float NavWorld::GetStoppingDistance(AgentId id) const {
  const Agent* a = impl_->FindAgent(id);
  return a ? a->params.stoppingDistance : 0.f;
}
void NavWorld::SetAvoidancePriority(AgentId id, int priority) {
  if (Agent* a = impl_->FindAgent(id)) a->params.avoidancePriority = std::clamp(priority, 0, 99);
}

Vec3 NavWorld::Position(AgentId id) const {
  const Agent* a = impl_->FindAgent(id);
  return a ? a->pos : Vec3(0.f);
}
Vec3 NavWorld::Velocity(AgentId id) const {
  const Agent* a = impl_->FindAgent(id);
  return a && a->enabled ? a->vel : Vec3(0.f);
}
Vec3 NavWorld::Destination(AgentId id) const {
  const Agent* a = impl_->FindAgent(id);
  if (!a) return Vec3(0.f);
  return a->status != PathStatus::Invalid ? a->target : a->pos;
}
bool NavWorld::HasPath(AgentId id) const {
  const Agent* a = impl_->FindAgent(id);
  return a && a->moving && a->status != PathStatus::Invalid;
}
bool NavWorld::IsHeldAtGate(AgentId id) const {
  const Agent* a = impl_->FindAgent(id);
  return a && a->held;
}
bool NavWorld::PathPending(AgentId id) const {
  const Agent* a = impl_->FindAgent(id);
  return a && a->replanPending;
}
float NavWorld::RemainingDistance(AgentId id) const {
  const Agent* a = impl_->FindAgent(id);
  if (!a || a->replanPending || a->status == PathStatus::Invalid) return kInfinity;
  if (a->moving) return a->remaining;
  return glm::distance(a->pos, a->target);
}
bool NavWorld::IsOnNavMesh(AgentId id) const {
  const Agent* a = impl_->FindAgent(id);
  return a && a->enabled && a->ref != 0 && impl_->built;
}
PathStatus NavWorld::GetPathStatus(AgentId id) const {
  const Agent* a = impl_->FindAgent(id);
  return a ? a->status : PathStatus::Invalid;
}

bool NavWorld::Warp(AgentId id, Vec3 pos) {
  Impl& m = *impl_;
  Agent* a = m.FindAgent(id);
  dtPolyRef ref;
  Vec3 n;
  if (!a || !m.NearestPoly(pos, kPlaceExtents, ref, n)) return false;
  m.ClearPath(*a);
  a->pos = n;
  a->boundary.reset();
  a->manualMove = Vec3(0.f);
  if (a->enabled) {
    a->ref = ref;
    a->corridor.reset(ref, &a->pos.x);
  } else {
    a->ref = 0;
  }
  return true;
}

void NavWorld::SetEnabled(AgentId id, bool enabled) {
  Impl& m = *impl_;
  Agent* a = m.FindAgent(id);
  if (!a || a->enabled == enabled) return;
  m.ClearPath(*a);
  a->enabled = enabled;
  a->manualMove = Vec3(0.f);
  if (enabled) {
    if (m.built) m.PlaceAgent(*a, a->pos, kPlaceExtents);
  } else {
    a->ref = 0;
    a->boundary.reset();
  }
}
bool NavWorld::IsEnabled(AgentId id) const {
  const Agent* a = impl_->FindAgent(id);
  return a && a->enabled;
}

void NavWorld::Move(AgentId id, Vec3 offset) {
  Impl& m = *impl_;
  Agent* a = m.FindAgent(id);
  if (!a || !a->enabled || !a->ref || !m.built || !Finite(offset)) return;
  if (!m.navMesh->isValidPolyRef(a->ref) && !m.PlaceAgent(*a, a->pos, kResnapExtents)) return;
  Vec3 old = a->pos, want = a->pos + offset;
  if (a->corridor.movePosition(&want.x, m.query.get(), &m.moveFilter)) {
    const float* cp = a->corridor.getPos();
    a->pos = {cp[0], cp[1], cp[2]};
    a->ref = a->corridor.getFirstPoly();
  }
  a->manualMove += a->pos - old;
}

float NavWorld::Yaw(AgentId id) const {
  const Agent* a = impl_->FindAgent(id);
  return a ? a->yaw : 0.f;
}
void NavWorld::SetYaw(AgentId id, float yawDeg) {
  Agent* a = impl_->FindAgent(id);
  if (!a || !std::isfinite(yawDeg)) return;
  a->yaw = std::fmod(yawDeg, 360.f);
  if (a->yaw < 0) a->yaw += 360.f;
}
void NavWorld::SetUpdateRotation(AgentId id, bool on) {
  if (Agent* a = impl_->FindAgent(id)) a->updateRotation = on;
}
bool NavWorld::UpdatesRotation(AgentId id) const {
  const Agent* a = impl_->FindAgent(id);
  return a && a->updateRotation;
}

void NavWorld::Update(float dt) {
  Impl& m = *impl_;
  if (m.queuedRequests > 0) m.FlushTileCache();
  if (m.meshChanged) m.AfterMeshChange();
  if (!(dt > 0) || !std::isfinite(dt)) return;
  // Hand-moved agents report what they were moved by.
  for (auto& a : m.agents) {
    if (!a->alive) continue;
    if (!a->moving || a->stopped) a->vel = a->manualMove / dt;
    a->manualMove = Vec3(0.f);
  }
  if (!m.built) return;
  int steps = std::min(8, std::max(1, int(std::ceil(dt / kMaxStep - 1e-4f))));
  float h = dt / float(steps);
  for (int s = 0; s < steps; ++s) m.StepAgents(h);
}

}  // namespace eng::nav
