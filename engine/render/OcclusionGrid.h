#pragma once
// A coarse map of which parts of the screen the big faces of a frame's occluders cover, worked
// out on the CPU before anything is drawn, so that the frame skips what they are sure to hide.
//
// The screen is cut into cells of kCellPixels square. A cell counts as covered only when one
// convex face (a triangle, or two that make a flat convex quad) holds the whole cell, corners
// included, and the cell keeps the farthest window depth that face has over it (window depth is
// affine across a face on screen, so the farthest is at a corner). So the answers are
// conservative: every pixel of a covered cell is drawn at no more than the cell's depth,
// provided the faces added are faces the frame draws, with the same matrix and the same culling
// of back faces. Faces crossing the near plane are clipped to it; faces reaching past the far
// plane are left out (the frame would lose their far part).
//
// Begin allocates only when the screen's size changes; adding faces and asking allocate nothing.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace eng::render {

class OcclusionGrid {
 public:
  static constexpr int kCellPixels = 8;
  // Which side of a face is drawn: both, or only the one that winds counter-clockwise on the
  // screen (OpenGL's default front), or only the clockwise one (a mirrored model).
  enum class Faces : uint8_t { Both, CounterClockwise, Clockwise };

  // Forgets what was added: a width x height pixel screen seen through `viewProj` (OpenGL clip
  // space, window depth 0 at the near plane and 1 at the far plane).
  void Begin(int width, int height, const Mat4& viewProj);
  // A convex face of 3 or 4 world points, in order around it.
  void AddFace(const Vec3* points, int count, Faces drawn);
  // Whether every pixel of the sphere's picture on the screen lies in covered cells nearer than
  // the sphere's nearest point. A sphere reaching the near plane is never hidden.
  bool Hides(const Vec3& center, float radius) const;

  int Columns() const { return cols_; }
  int Rows() const { return rows_; }
  // Row 0 is the bottom of the screen, as in OpenGL's window coordinates.
  bool Covered(int col, int row) const { return depth_[size_t(row * cols_ + col)] < 1.f; }
  // Covered cells' share of the screen, 0..1.
  float CoveredShare() const;

 private:
  void AddConvex(const Vec4* clip, int count, Faces drawn);
  void ClampToScreen(float& minX, float& maxX, float& minY, float& maxY) const;

  int width_ = 0, height_ = 0, cols_ = 0, rows_ = 0;
  Mat4 viewProj_{1};
  std::vector<float> depth_;  // per cell: 1 (the far plane) unless covered
};

}  // namespace eng::render
