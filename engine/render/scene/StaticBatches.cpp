/*
 * Merges static renderers that are near each other and share a material, apart from its color,
 * into combined meshes. Add and Remove only keep the member list; Submit checks each member every
 * frame, moves it in or out of a batch and marks the batches touched, then Rebuild remakes just
 * those before they are drawn. Members hold raw pointers to entries of batches_, so an entry may
 * be erased only once its last member has left.
 */
#include "engine/render/scene/StaticBatches.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/render/scene/SceneRender.h"
#include "engine/render/scene/ShapeMeshes.h"

namespace eng {

// Drops the batches without destroying their meshes, since the renderer that made them is being
// left. Members stay listed with no batch, so the next Submit sorts them in again.
void StaticBatches::Reset(render::IRenderer* renderer) {
  renderer_ = renderer;
  batches_.clear();
  for (Member& m : members_) {
    m.batch = nullptr;
    m.renderer->batched_ = false;
  }
  anyDirty_ = false;
}

void StaticBatches::Add(MeshRenderer* r) {
  if (r->staticSlot_ >= 0) return;
  r->staticSlot_ = int(members_.size());
  Member m;
  m.renderer = r;
  members_.push_back(m);
}

// Fills the gap with the last member to avoid shifting the rest: removing slot 1 of 4 moves member
// 3 into slot 1, and its staticSlot_ must follow.
void StaticBatches::Remove(MeshRenderer* r) {
  const int slot = r->staticSlot_;
  if (slot < 0 || slot >= int(members_.size()) || members_[size_t(slot)].renderer != r) return;
  Leave(members_[size_t(slot)]);
  r->staticSlot_ = -1;
  r->batched_ = false;
  if (size_t(slot) + 1 != members_.size()) {
    members_[size_t(slot)] = members_.back();
    members_[size_t(slot)].renderer->staticSlot_ = slot;
  }
  members_.pop_back();
}

// Only marks the batch; its mesh still contains this member until Rebuild runs.
void StaticBatches::Leave(Member& m) {
  if (!m.batch) return;
  m.batch->dirty = true;
  --m.batch->members;
  m.batch = nullptr;
  anyDirty_ = true;
}

namespace {
// A face whose vertex normals all point at least this far from the sun gets no sunlight, wrapped
// or direct, whether in shadow or not (the mesh shader's wrap ends 0.4 past the terminator),
// with room for the sun to turn by kSunTurnDegrees before the batches are split again.
constexpr float kSunlessDot = -0.45f;

// Splits `all` into the faces the sun can reach and those it cannot, each with just its vertices.
void SplitBySun(const render::MeshData& all, Vec3 toSun, bool everyFace, render::MeshData& lit,
                render::MeshData& dark) {
  // These map an old vertex index to its new one, with UINT32_MAX for not copied yet. A vertex
  // used by both lit and dark faces is copied into each mesh.
  std::vector<uint32_t> litOf(all.vertices.size(), UINT32_MAX), darkOf(all.vertices.size(), UINT32_MAX);
  auto put = [&](render::MeshData& into, std::vector<uint32_t>& of, uint32_t v) {
    if (of[v] == UINT32_MAX) {
      of[v] = uint32_t(into.vertices.size());
      into.vertices.push_back(all.vertices[v]);
      into.colors.push_back(all.colors[v]);
    }
    into.indices.push_back(of[v]);
  };
  // A zero toSun puts every face in lit, unless everyFace sends them all to dark. Otherwise one
  // vertex above the threshold is enough to keep a face lit.
  const bool split = everyFace || glm::dot(toSun, toSun) > 0.5f;
  for (size_t t = 0; t + 2 < all.indices.size(); t += 3) {
    bool sunless = split;
    for (size_t k = 0; k < 3 && sunless && !everyFace; ++k)
      sunless = glm::dot(all.vertices[all.indices[t + k]].normal, toSun) <= kSunlessDot;
    for (size_t k = 0; k < 3; ++k)
      sunless ? put(dark, darkOf, all.indices[t + k]) : put(lit, litOf, all.indices[t + k]);
  }
  lit.error = dark.error = all.error;
}
}  // namespace

int StaticBatches::Submit(render::IRenderer& renderer, ShapeMeshes& shapes, Vec3 toSun) {
  if (&renderer != renderer_) Reset(&renderer);
  // A unit vector has a squared length of 1 and the no-sun vector 0, so 0.5 tells them apart. The
  // turn is measured from the direction last built for, so slow drift adds up until it forces a
  // new split.
  const bool sunNow = glm::dot(toSun, toSun) > 0.5f, sunBuilt = glm::dot(builtForSun_, builtForSun_) > 0.5f;
  if (sunNow != sunBuilt ||
      (sunNow && glm::dot(toSun, builtForSun_) < std::cos(kSunTurnDegrees * math::kDeg2Rad))) {
    builtForSun_ = toSun;
    for (auto& [key, b] : batches_) b.dirty = true;
    anyDirty_ = !batches_.empty();
  }
  for (Member& m : members_) {
    MeshRenderer* r = m.renderer;
    bool want = m.moves < kMovesBeforeDynamic && !r->outline && r->IsActiveAndEnabled();
    render::Material mat;
    Mat4 model(1);
    const ShapeMesh* mesh = nullptr;
    if (want) {
      mat = r->MaterialNow();
      want = !mat.transparent;
    }
    if (want) {
      mesh = &r->Mesh(shapes);
      model = r->DrawMatrix(*mesh);
      want = mesh->id != 0;
    }
    if (m.batch) {
      const bool moved = want && model != m.model;
      // When want is false mesh may be null, so that test has to come first. A member that changed
      // but is still wanted rejoins below in the same frame, until it has moved too often.
      if (!want || moved || mat != m.material || mesh->data != m.mesh) {
        Leave(m);
        if (moved && ++m.moves >= kMovesBeforeDynamic) want = false;
      }
    }
    if (want && !m.batch) {
      const Vec3 at(model[3]);
      const Color& e = mat.emissive;
      // Floor keeps cells equal in width across zero: -0.5 goes to cell -1, where truncation would
      // give 0. Color is left out of the key because it is stored per vertex.
      Key key{int(std::floor(at.x / kCellSize)), int(std::floor(at.z / kCellSize)), {e.r, e.g, e.b, e.a},
              mat.roughness, mat.unlit, mat.castShadows, mat.doubleSided};
      Batch& b = batches_[key];
      b.dirty = true;
      ++b.members;
      m.batch = &b;
      m.model = model;
      m.material = mat;
      m.mesh = mesh->data;
      anyDirty_ = true;
    }
    r->batched_ = m.batch != nullptr;
  }
  if (anyDirty_) Rebuild(renderer);
  int n = 0;
  for (auto& [key, b] : batches_) {
    for (const render::MeshId mesh : {b.mesh, b.sunless}) {
      if (!mesh) continue;
      render::DrawItem d;
      d.mesh = mesh;
      d.material = b.material;
      // Only the part the sun can reach looks up shadows. The vertices are already in world space,
      // so the item's model is left at its default.
      d.material.receiveShadows = mesh == b.mesh;
      d.isStatic = true;
      renderer.Submit(d);
      ++n;
    }
  }
  return n;
}

void StaticBatches::Rebuild(render::IRenderer& renderer) {
  anyDirty_ = false;
  std::map<Batch*, render::MeshData> merged;
  for (auto& [key, b] : batches_)
    if (b.dirty) merged[&b];
  // Thinnest first (a layer on a wall is thinner than the wall, a tile than the slab), then
  // smallest, then in the order they joined.
  std::vector<std::tuple<float, float, size_t>> order;
  for (size_t i = 0; i < members_.size(); ++i) {
    const Member& m = members_[i];
    if (!m.batch || !m.batch->dirty) continue;
    const Vec3 local = render::ComputeBounds(*m.mesh).Size();
    const glm::mat3 m3(m.model);
    // The column lengths of the matrix are its scale per axis, so rotation does not affect the
    // result: a unit box scaled to 4 by 3 by 0.1 has thickness 0.1.
    const Vec3 size(local.x * glm::length(m3[0]), local.y * glm::length(m3[1]), local.z * glm::length(m3[2]));
    order.push_back({std::min(size.x, std::min(size.y, size.z)), glm::length(size), i});
  }
  std::sort(order.begin(), order.end());
  for (const auto& [thickness, size, i] : order) {
    const Member& m = members_[i];
    render::MeshData& into = merged[m.batch];
    const size_t first = into.vertices.size();
    render::Append(into, *m.mesh, m.model, false);
    into.colors.resize(into.vertices.size());
    // Gives this member's vertices its own color, so differently colored members can share a batch
    // whose material is white. SplitBySun also needs one color per vertex.
    std::fill(into.colors.begin() + long(first), into.colors.end(), m.material.color);
    m.batch->material = m.material;
    m.batch->material.color = Color{1, 1, 1, 1};
  }
  for (auto it = batches_.begin(); it != batches_.end();) {
    Batch& b = it->second;
    if (!b.dirty) {
      ++it;
      continue;
    }
    for (render::MeshId* mesh : {&b.mesh, &b.sunless}) {
      if (*mesh) renderer.DestroyMesh(*mesh);
      *mesh = 0;
    }
    b.dirty = false;
    // No member points here any more, since Leave cleared their pointers, so the entry can go.
    if (b.members <= 0) {
      it = batches_.erase(it);
      continue;
    }
    // Double-sided faces are lit on whichever side is seen: never split off.
    render::MeshData lit, dark;
    const Key& key = it->first;
    SplitBySun(merged[&b], key.doubleSided ? Vec3(0) : builtForSun_, key.unlit, lit, dark);
    // An empty half gets no mesh and keeps id 0, which Submit skips.
    if (!lit.Empty()) b.mesh = renderer.CreateMesh(lit);
    if (!dark.Empty()) b.sunless = renderer.CreateMesh(dark);
    ++builds_;
    ++it;
  }
}

}  // namespace eng
