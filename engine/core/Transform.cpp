/*
 * Keeps a cached world pose for each transform, built from its local pose and its parent's world
 * pose. Setters for world values convert them into the parent's space and go through the local
 * setters. Invalidate marks a subtree stale and Recompute refreshes one transform. The hierarchy
 * itself belongs to GameObject, to which the parent and child calls are passed on.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"

namespace eng {

const std::shared_ptr<LiveHandle>& HandleOf(const Transform* t) { return t->gameObject()->Handle(); }

Transform* Transform::parent() const {
  auto* p = owner_->parent();
  return p ? p->transform() : nullptr;
}

// translate * rotate * scale, written out (the same numbers, without two 4x4 products).
Mat4 Transform::LocalMatrix() const {
  const glm::mat3 r = glm::mat3_cast(localRotation_);
  Mat4 m;
  m[0] = Vec4(r[0] * localScale_.x, 0);
  m[1] = Vec4(r[1] * localScale_.y, 0);
  m[2] = Vec4(r[2] * localScale_.z, 0);
  m[3] = Vec4(localPosition_, 1);
  return m;
}

namespace {
// parent * local for affine matrices (last rows 0 0 0 1): the product without its zero terms.
Mat4 AffineProduct(const Mat4& p, const Mat4& l) {
  Mat4 m;
  // The axis columns have a last element of 0, so the parent's translation p[3] is added only to
  // the position column.
  for (int j = 0; j < 3; ++j) m[j] = p[0] * l[j][0] + p[1] * l[j][1] + p[2] * l[j][2];
  m[3] = p[0] * l[3][0] + p[1] * l[3][1] + p[2] * l[3][2] + p[3];
  return m;
}
}  // namespace

void Transform::Recompute() const {
  Transform* p = parent();
  if (!p) {
    world_.matrix = LocalMatrix();
    world_.rotation = localRotation_;
    world_.scale = localScale_;
  } else {
    const WorldPose& pw = p->World();
    world_.matrix = AffineProduct(pw.matrix, LocalMatrix());
    // Normalised so that rounding errors do not build up down a deep hierarchy.
    world_.rotation = glm::normalize(pw.rotation * localRotation_);
    // Multiplied per component without regard to rotation, so under a rotated child with an
    // unevenly scaled parent it can differ from the axis lengths in the matrix.
    world_.scale = pw.scale * localScale_;
  }
  dirty_ = false;
}

void Transform::Invalidate() {
  // Stopping here is right only while every descendant of a stale transform is stale too; keep
  // that rule when changing how dirty_ is cleared.
  if (dirty_) return;  // its subtree is stale already
  dirty_ = true;
  for (GameObject* c : owner_->children_) c->transform_.Invalidate();
}

void Transform::SetPosition(const Vec3& p) {
  Transform* par = parent();
  SetLocalPosition(par ? par->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const Quat& r) {
  Transform* par = parent();
  // World rotation is parent * local, so the parent's is undone on the left: a parent at yaw 30
  // and a wanted yaw of 90 give a local yaw of 60.
  SetLocalRotation(par ? glm::inverse(par->rotation()) * r : r);
}

void Transform::LookAt(const Vec3& target, const Vec3& up) {
  Vec3 d = target - position();
  // A target at the same position gives no direction, so the rotation is kept.
  if (glm::length(d) < 1e-6f) return;
  SetRotation(math::LookRotation(d, up));
}

// Multiplying on the right turns about the transform's own axes, not the parent's.
void Transform::Rotate(const Vec3& e) { SetLocalRotation(localRotation_ * math::Euler(e)); }

void Transform::SetParent(Transform* p, bool stays) { owner_->SetParent(p ? p->gameObject() : nullptr, stays); }
int Transform::childCount() const { return int(owner_->children().size()); }
Transform* Transform::GetChild(int i) const {
  auto& c = owner_->children();
  return (i >= 0 && i < int(c.size())) ? c[i]->transform() : nullptr;
}
int Transform::GetSiblingIndex() const { return owner_->SiblingIndex(); }
void Transform::SetSiblingIndex(int i) { owner_->SetSiblingIndex(i); }
void Transform::SetAsLastSibling() { owner_->SetSiblingIndex(1 << 30); }
Transform* Transform::Find(std::string_view path) const {
  auto* g = owner_->FindChild(path);
  return g ? g->transform() : nullptr;
}

}  // namespace eng
