#include "engine/render/OcclusionGrid.h"

#include <algorithm>
#include <cmath>

namespace eng::render {

namespace {
// Window depth an item must lie behind a cell's depth by to count as hidden there.
constexpr float kDepthMargin = 1e-6f;
constexpr float kMinW = 1e-6f;
}  // namespace

void OcclusionGrid::ClampToScreen(float& minX, float& maxX, float& minY, float& maxY) const {
  const float k = float(kCellPixels), right = float(width_) + k, top = float(height_) + k;
  minX = std::clamp(minX, -k, right);
  maxX = std::clamp(maxX, -k, right);
  minY = std::clamp(minY, -k, top);
  maxY = std::clamp(maxY, -k, top);
}

void OcclusionGrid::Begin(int width, int height, const Mat4& viewProj) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  cols_ = (width_ + kCellPixels - 1) / kCellPixels;
  rows_ = (height_ + kCellPixels - 1) / kCellPixels;
  viewProj_ = viewProj;
  depth_.assign(size_t(cols_) * size_t(rows_), 1.f);
}

void OcclusionGrid::AddFace(const Vec3* points, int count, Faces drawn) {
  if (count < 3 || count > 4) return;
  Vec4 clip[4];
  for (int i = 0; i < count; ++i) {
    clip[i] = viewProj_ * Vec4(points[i], 1);
    if (clip[i].z > clip[i].w) return;  // reaches past the far plane
  }
  // Clipped to the near plane (z >= -w): a convex polygon of up to one corner more.
  Vec4 out[5];
  int n = 0;
  for (int i = 0; i < count; ++i) {
    const Vec4& a = clip[i];
    const Vec4& b = clip[(i + 1) % count];
    const float da = a.z + a.w, db = b.z + b.w;
    if (da >= 0) out[n++] = a;
    if ((da >= 0) != (db >= 0)) out[n++] = a + (b - a) * (da / (da - db));
  }
  if (n >= 3) AddConvex(out, n, drawn);
}

void OcclusionGrid::AddConvex(const Vec4* clip, int n, Faces drawn) {
  Vec2 p[5];
  float z[5];
  for (int i = 0; i < n; ++i) {
    if (clip[i].w < kMinW) return;
    const float inv = 1.f / clip[i].w;
    p[i] = Vec2((clip[i].x * inv * 0.5f + 0.5f) * float(width_), (clip[i].y * inv * 0.5f + 0.5f) * float(height_));
    z[i] = clip[i].z * inv * 0.5f + 0.5f;
    if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y) || !std::isfinite(z[i])) return;  // a broken matrix
  }
  float area2 = 0;
  for (int i = 0; i < n; ++i) {
    const Vec2 a = p[i], b = p[(i + 1) % n];
    area2 += a.x * b.y - a.y * b.x;
  }
  if (std::fabs(area2) < 1e-3f) return;
  const bool ccw = area2 > 0;
  if ((drawn == Faces::CounterClockwise && !ccw) || (drawn == Faces::Clockwise && ccw)) return;
  // Window depth over the face: z = ax * x + ay * y + c.
  const Vec2 e1 = p[1] - p[0], e2 = p[2] - p[0];
  const float det = e1.x * e2.y - e1.y * e2.x;
  if (std::fabs(det) < 1e-6f) return;
  const float dz1 = z[1] - z[0], dz2 = z[2] - z[0];
  const float ax = (dz1 * e2.y - dz2 * e1.y) / det, ay = (dz2 * e1.x - dz1 * e2.x) / det;
  const float c = z[0] - ax * p[0].x - ay * p[0].y;
  // Edges as lines ex * x + ey * y + e0 >= 0 inside.
  float ex[5], ey[5], e0[5];
  float minY = p[0].y, maxY = p[0].y;
  for (int i = 0; i < n; ++i) {
    const Vec2 a = p[i], b = p[(i + 1) % n];
    const float s = ccw ? 1.f : -1.f;
    ex[i] = -(b.y - a.y) * s;
    ey[i] = (b.x - a.x) * s;
    e0[i] = -(ex[i] * a.x + ey[i] * a.y);
    minY = std::min(minY, a.y);
    maxY = std::max(maxY, a.y);
  }
  // Kept to the screen before they become whole numbers (a face clipped at the near plane can
  // reach far beyond it).
  const float k = float(kCellPixels);
  minY = std::clamp(minY, -k, float(height_) + k);
  maxY = std::clamp(maxY, -k, float(height_) + k);
  const int r0 = std::max(0, int(std::ceil(minY / k))), r1 = std::min(rows_ - 1, int(std::floor(maxY / k)) - 1);
  // Where the face holds the line y: x from `left` to `right` (empty when left > right).
  auto span = [&](float y, float& left, float& right) {
    left = -k;
    right = float(width_) + k;
    for (int i = 0; i < n; ++i) {
      const float rest = ey[i] * y + e0[i];  // inside: ex * x + rest >= 0
      if (ex[i] > 0) left = std::max(left, -rest / ex[i]);
      else if (ex[i] < 0) right = std::min(right, -rest / ex[i]);
      else if (rest < 0) right = -2 * k;
    }
  };
  // A row of cells is held where both its lines are: one run of cells, the face being convex.
  float left0, right0;
  span(float(r0) * k, left0, right0);
  for (int r = r0; r <= r1; ++r) {
    const float y0 = float(r) * k, y1 = y0 + k;
    float left1, right1;
    span(y1, left1, right1);
    const float left = std::max(left0, left1), right = std::min(right0, right1);
    left0 = left1;
    right0 = right1;
    if (!(left < right)) continue;  // past here both lie in [-k, width + k], as span starts them
    const int c0 = std::max(0, int(std::ceil(left / k)));
    const int c1 = std::min(cols_ - 1, int(std::floor(right / k)) - 1);
    const float farY = (ay > 0 ? ay * y1 : ay * y0) + c;
    for (int col = c0; col <= c1; ++col) {
      const float x0 = float(col) * k;
      const float far = (ax > 0 ? ax * (x0 + k) : ax * x0) + farY;
      float& d = depth_[size_t(r * cols_ + col)];
      d = std::min(d, far);
    }
  }
}

bool OcclusionGrid::Hides(const Vec3& center, float radius) const {
  if (cols_ == 0) return false;
  float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f, nearest = 1e30f;
  for (int i = 0; i < 8; ++i) {
    const Vec3 corner = center + radius * Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
    const Vec4 c = viewProj_ * Vec4(corner, 1);
    if (!(c.w >= kMinW && c.z >= -c.w)) return false;  // reaches the near plane (or is no number)
    const float inv = 1.f / c.w;
    const float x = (c.x * inv * 0.5f + 0.5f) * float(width_), y = (c.y * inv * 0.5f + 0.5f) * float(height_);
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(c.z * inv)) return false;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
    nearest = std::min(nearest, c.z * inv * 0.5f + 0.5f);
  }
  if (!(nearest <= 1)) return false;
  const float k = float(kCellPixels);
  ClampToScreen(minX, maxX, minY, maxY);
  const int c0 = std::max(0, int(std::floor(minX / k))), c1 = std::min(cols_ - 1, int(std::floor(maxX / k)));
  const int r0 = std::max(0, int(std::floor(minY / k))), r1 = std::min(rows_ - 1, int(std::floor(maxY / k)));
  if (c0 > c1 || r0 > r1) return false;
  for (int r = r0; r <= r1; ++r)
    for (int col = c0; col <= c1; ++col)
      if (!(depth_[size_t(r * cols_ + col)] < nearest - kDepthMargin)) return false;
  return true;
}

float OcclusionGrid::CoveredShare() const {
  if (depth_.empty()) return 0;
  size_t covered = 0;
  for (float d : depth_) covered += d < 1.f ? 1 : 0;
  return float(covered) / float(depth_.size());
}

}  // namespace eng::render
