// What a frame draws, worked out before any pass runs: which items are in view and at which
// detail level, the opaque items grouped into instanced batches, the shadow map's placement and
// casters, the outlined and transparent items, and every instance uploaded in one buffer.
#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "engine/render/gl/GLRendererImpl.h"

namespace eng::render::gl {

std::array<Vec4, 6> FrustumPlanes(const Mat4& m) {
  auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  std::array<Vec4, 6> p = {row(3) + row(0), row(3) - row(0), row(3) + row(1),
                           row(3) - row(1), row(3) + row(2), row(3) - row(2)};
  for (Vec4& v : p) {
    float len = glm::length(Vec3(v));
    if (len > 0) v /= len;
  }
  return p;
}

namespace {
// The lowest world height of a mesh's box placed by `model`.
float BoxBottom(const Mat4& model, const Bounds& box) {
  float y = model[3].y;
  for (int a = 0; a < 3; ++a) y += std::min(model[a].y * box.min[a], model[a].y * box.max[a]);
  return y;
}
}  // namespace

bool SphereVisible(const std::array<Vec4, 6>& planes, const Vec3& c, float r) {
  for (const Vec4& p : planes)
    if (glm::dot(Vec3(p), c) + p.w < -r) return false;
  return true;
}

Instance GLRenderer::MakeInstance(const DrawItem& item) const {
  Instance in;
  const Material& mat = item.material;
  in.model = item.model;
  in.color = mat.color.v4();
  in.emissive = mat.emissive.v4();
  in.params = Vec4(mat.roughness, mat.unlit ? 1.f : 0.f, mat.doubleSided ? 1.f : 0.f, 0);
  in.uvST = Vec4(mat.uvScale, mat.uvOffset);
  return in;
}

ViewPlan GLRenderer::PlanView() const {
  const Lighting& L = lighting_;
  ViewPlan v;
  v.planes = FrustumPlanes(viewProj_);
  v.camFwd = glm::normalize(camera_.rotation) * Vec3(0, 0, 1);
  v.sunDir = glm::length(L.sunDirection) > 1e-6f ? glm::normalize(L.sunDirection) : Vec3(0, -1, 0);
  v.shadowRadius = std::max(0.5f, L.shadowRadius);
  v.shadowCenter = L.shadowFollowCamera ? camera_.position + v.camFwd * (v.shadowRadius * 0.5f) : L.shadowCenter;
  v.fovY = math::Clamp(camera_.fovYDeg, 1.f, 179.f) * math::kDeg2Rad;
  return v;
}

void GLRenderer::PickVisibleAndLevels(const ViewPlan& v) {
  // The coarser levels stand in once the object's bounding sphere is under about 50 pixels
  // across.
  const float pxPerUnit = float(height_) / (2 * std::tan(v.fovY * 0.5f));
  const float nearZ = std::max(camera_.nearZ, 1e-4f);
  std::erase_if(queued_, [&](const Queued& q) { return !FindMesh(q.item.mesh); });  // destroyed mid-frame
  for (Queued& q : queued_) {
    q.visible = SphereVisible(v.planes, q.center, q.radius);
    const float px = q.radius * pxPerUnit / std::max(q.depth, nearZ);
    q.pixels = px;
    const int want = px >= kLod1Pixels ? 0 : (px >= kLod2Pixels ? 1 : 2);
    const float unitsPerPixel = std::max(q.depth, nearZ) / (pxPerUnit * std::max(q.scale, 1e-6f));
    q.level = uint8_t(LevelWithin(*FindMesh(q.item.mesh), kLodErrorPixels * unitsPerPixel, want));
  }
}

void GLRenderer::CullHidden() {
  occlusion_.Begin(width_, height_, viewProj_);
  // The big faces of what is drawn, with the same culling of back faces.
  for (const Queued& q : queued_) {
    if (!q.visible || q.item.material.transparent || q.pixels < kOccluderPixels) continue;
    const MeshLevel& m = LevelOf(*FindMesh(q.item.mesh), q.level);
    const auto drawn = q.item.material.doubleSided ? OcclusionGrid::Faces::Both
                       : q.mirrored                 ? OcclusionGrid::Faces::Clockwise
                                                    : OcclusionGrid::Faces::CounterClockwise;
    for (const OccluderFace& f : m.faces) {
      Vec3 world[4];
      for (int i = 0; i < f.count; ++i) world[i] = Vec3(q.item.model * Vec4(f.p[i], 1));
      occlusion_.AddFace(world, f.count, drawn);
    }
  }
  // What lies wholly behind them. The nearest face over any cell always stays: its item's
  // sphere reaches at least as near as the face.
  for (Queued& q : queued_)
    if (q.visible && occlusion_.Hides(q.center, q.radius)) q.visible = false;
}

uint8_t GLRenderer::ShadeBins(const Queued& q, const MeshLevel& m, const Vec3& toSun) const {
  // The plain path only, where light and shade are worked out per vertex; a double-sided face
  // is lit on the side the camera sees.
  const Material& mat = q.item.material;
  if (!mat.receiveShadows || Glossy(mat) || mat.doubleSided || TextureName(mat.texture) != whiteTex_) return 0;
  // Normals as the shader turns them: through the cofactor matrix, sign-fixed for mirrors. A
  // bin of one normal stays one normal under any placement; a wider one keeps its spread only
  // where the placement keeps angles (a turn and an even scale).
  const Mat4& model = q.item.model;
  const Vec3 c0(model[0]), c1(model[1]), c2(model[2]);
  const Vec3 x12 = glm::cross(c1, c2), x20 = glm::cross(c2, c0), x01 = glm::cross(c0, c1);
  const float flip = q.mirrored ? -1.f : 1.f;
  const float l0 = glm::dot(c0, c0), l1 = glm::dot(c1, c1), l2 = glm::dot(c2, c2);
  const float tol = 1e-4f * std::max({l0, l1, l2});
  const bool keepsAngles = std::abs(l0 - l1) <= tol && std::abs(l1 - l2) <= tol && std::abs(glm::dot(c0, c1)) <= tol &&
                           std::abs(glm::dot(c1, c2)) <= tol && std::abs(glm::dot(c2, c0)) <= tol;
  uint8_t shade = 0;
  for (int k = 0; k < m.binCount; ++k) {
    const FaceBin& fb = m.bins[size_t(k)];
    if (fb.sinSpread >= 1 || (fb.sinSpread > 0 && !keepsAngles)) continue;
    const Vec3 w = (x12 * fb.axis.x + x20 * fb.axis.y + x01 * fb.axis.z) * flip;
    // A hair of margin for the rounding of the shader's own normals.
    if (glm::dot(w, toSun) < -(fb.sinSpread + 1e-3f) * glm::length(w)) shade = uint8_t(shade | (1u << k));
  }
  return shade;
}

void GLRenderer::BuildOpaqueBatches(const ViewPlan& v) {
  // Same face state, texture, mesh, level and faces in shade share one instanced draw.
  order_.clear();
  opaque_.clear();
  const bool shadeBins = ShadowsOn() && !lighting_.perPixelShading;
  const Vec3 toSun = -v.sunDir;
  for (uint32_t i = 0; i < queued_.size(); ++i) {
    Queued& q = queued_[i];
    if (!q.visible || q.item.material.transparent) continue;
    order_.push_back(i);
    q.shadeBins = shadeBins ? ShadeBins(q, LevelOf(*FindMesh(q.item.mesh), q.level), toSun) : 0;
  }
  auto stateKey = [&](const Queued& q) {
    return std::make_tuple(q.item.material.doubleSided, q.mirrored, TextureName(q.item.material.texture),
                           Glossy(q.item.material), q.item.material.receiveShadows, q.item.mesh, q.level,
                           q.shadeBins);
  };
  std::sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) {
    auto ka = stateKey(queued_[a]), kb = stateKey(queued_[b]);
    if (ka != kb) return ka < kb;
    return queued_[a].depth < queued_[b].depth;
  });
  for (uint32_t idx : order_) {
    const Queued& q = queued_[idx];
    const GLuint tex = TextureName(q.item.material.texture);
    const bool glossy = Glossy(q.item.material);
    const bool shadowed = q.item.material.receiveShadows;
    const Batch* last = opaque_.empty() ? nullptr : &opaque_.back();
    if (!last || last->mesh != q.item.mesh || last->level != q.level || last->tex != tex || last->glossy != glossy ||
        last->doubleSided != q.item.material.doubleSided || last->mirrored != q.mirrored ||
        last->shadowed != shadowed || last->shadeBins != q.shadeBins) {
      opaque_.push_back({q.item.mesh, q.level, tex, glossy, q.item.material.doubleSided, q.mirrored,
                         uint32_t(instances_.size()), 0, q.depth, shadowed, false, q.shadeBins});
    }
    instances_.push_back(MakeInstance(q.item));
    opaque_.back().count++;
    if (Fogged(q.depth, q.radius)) opaque_.back().fogged = true;
  }
  std::sort(opaque_.begin(), opaque_.end(),
            [](const Batch& a, const Batch& b) { return a.nearDepth < b.nearDepth; });
}

ShadowPlan GLRenderer::PlanShadows(const ViewPlan& v) {
  // Casters around the shadow centre, in a light space snapped to steps of whole texels.
  const float R = v.shadowRadius;
  ShadowPlan sh;
  sh.on = ShadowsOn();
  sh.texelWorld = 2 * R / kShadowSize;
  casters_.clear();
  stillCasters_.clear();
  if (!sh.on) return sh;
  const float texelWorld = sh.texelWorld;
  const Vec3 up = std::fabs(v.sunDir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  const Mat4 lightView = glm::lookAtLH(Vec3(0), v.sunDir, up);
  Vec3 c = Vec3(lightView * Vec4(v.shadowCenter, 1));
  const float step = texelWorld * float(kShadowSize / 2 / kShadowSteps);
  c = glm::floor(c / step) * step;
  // Casters up to 3R towards the sun from the centre still throw shadows into the area.
  const Mat4 lightProj = glm::orthoLH_NO(c.x - R, c.x + R, c.y - R, c.y + R, c.z - 3 * R, c.z + R);
  sh.lightViewProj = lightProj * lightView;
  const Mat4 bias = glm::translate(Mat4(1), Vec3(0.5f)) * glm::scale(Mat4(1), Vec3(0.5f));
  sh.shadowMat = bias * sh.lightViewProj;
  const auto lightPlanes = FrustumPlanes(sh.lightViewProj);
  // A caster counts if it is in the map and its shadow, swept from it along the light for
  // up to 2R, can reach the view. Under a sun above the horizon the sweep ends once it is below
  // every receiver: what lies lower holds nothing a shadow could fall on.
  float lowest = std::numeric_limits<float>::max();
  for (const Queued& q : queued_)
    if (q.item.material.receiveShadows)
      lowest = std::min(lowest, BoxBottom(q.item.model, FindMesh(q.item.mesh)->box));
  const float sinks = -v.sunDir.y;
  auto shadowReachesView = [&](const Queued& q) {
    float length = 2 * R;
    if (sinks > kLowSunSine) length = std::clamp((q.center.y + q.radius - lowest) / sinks, 0.f, length);
    const Vec3 sweep = v.sunDir * length;
    for (const Vec4& p : v.planes) {
      const float d0 = glm::dot(Vec3(p), q.center) + p.w, d1 = d0 + glm::dot(Vec3(p), sweep);
      if (std::max(d0, d1) < -q.radius) return false;
    }
    return true;
  };
  // Still casters go into their own map whole (it is kept while the view turns), moving ones
  // only where their shadow can reach the view. The still map's signature: the light's matrix
  // and every still caster (mesh, level, matrix).
  cast_.clear();
  uint64_t signature = 1469598103934665603ull;
  auto mix = [&signature](const void* data, size_t n) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (size_t k = 0; k < n; ++k) signature = (signature ^ b[k]) * 1099511628211ull;
  };
  mix(&sh.lightViewProj, sizeof(Mat4));
  for (uint32_t i = 0; i < queued_.size(); ++i) {
    const Queued& q = queued_[i];
    if (!q.item.material.castShadows || q.item.material.transparent) continue;
    if (q.radius < kTinyCasterTexels * texelWorld || !SphereVisible(lightPlanes, q.center, q.radius)) continue;
    const bool still = q.item.isStatic && stillFbo_;
    if (!still && !shadowReachesView(q)) continue;
    const float texels = q.radius / texelWorld;
    const int want = texels >= kShadowLod1Texels ? 0 : (texels >= kShadowLod2Texels ? 1 : 2);
    const float tolerance = kLodErrorTexels * texelWorld / std::max(q.scale, 1e-6f);
    const uint8_t level = uint8_t(LevelWithin(*FindMesh(q.item.mesh), tolerance, want));
    cast_.push_back({i, level});
    if (still) {
      mix(&q.item.mesh, sizeof(MeshId));
      mix(&level, 1);
      mix(&q.item.model, sizeof(Mat4));
    }
  }
  sh.redrawStill = signature != stillSignature_;
  stillSignature_ = signature;
  std::sort(cast_.begin(), cast_.end(), [&](const Cast& a, const Cast& b) {
    const MeshId ma = queued_[a.index].item.mesh, mb = queued_[b.index].item.mesh;
    return ma != mb ? ma < mb : a.level < b.level;
  });
  for (const Cast& k : cast_) {
    const Queued& q = queued_[k.index];
    const bool still = q.item.isStatic && stillFbo_;
    if (still && !sh.redrawStill) continue;
    std::vector<Batch>& list = still ? stillCasters_ : casters_;
    if (list.empty() || list.back().mesh != q.item.mesh || list.back().level != k.level)
      list.push_back({q.item.mesh, k.level, 0, false, false, false, uint32_t(instances_.size()), 0, 0});
    instances_.push_back(MakeInstance(q.item));
    list.back().count++;
  }
  return sh;
}

void GLRenderer::CollectOutlinedAndTransparent() {
  // One instance each.
  outlined_.clear();
  for (uint32_t i = 0; i < queued_.size(); ++i) {
    if (queued_[i].visible && queued_[i].item.outline) {
      outlined_.push_back({i, uint32_t(instances_.size())});
      instances_.push_back(MakeInstance(queued_[i].item));
    }
  }
  trans_.clear();
  for (uint32_t i = 0; i < queued_.size(); ++i) {
    if (queued_[i].visible && queued_[i].item.material.transparent) {
      trans_.push_back({queued_[i].depth, false, i, uint32_t(instances_.size()), uint32_t(trans_.size())});
      instances_.push_back(MakeInstance(queued_[i].item));
    }
  }
  for (uint32_t i = 0; i < worldTexts_.size(); ++i)
    trans_.push_back({worldTexts_[i].depth, true, i, 0, uint32_t(trans_.size())});
  // Back to front; equal depths in submission order (std::stable_sort would allocate).
  std::sort(trans_.begin(), trans_.end(), [](const Trans& a, const Trans& b) {
    return a.depth != b.depth ? a.depth > b.depth : a.order < b.order;
  });
}

void GLRenderer::UploadInstances() {
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances_.size() * sizeof(Instance)), nullptr, GL_STREAM_DRAW);
  if (!instances_.empty())
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(instances_.size() * sizeof(Instance)), instances_.data());
}

}  // namespace eng::render::gl
