#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"

namespace eng {

const std::shared_ptr<LiveHandle>& HandleOf(const Transform* t) { return t->gameObject()->Handle(); }

Transform* Transform::parent() const {
  auto* p = owner_->parent();
  return p ? p->transform() : nullptr;
}

Mat4 Transform::LocalMatrix() const {
  Mat4 m = glm::translate(Mat4(1), localPosition_);
  m *= glm::mat4_cast(localRotation_);
  m = glm::scale(m, localScale_);
  return m;
}

Mat4 Transform::LocalToWorld() const {
  Mat4 m = LocalMatrix();
  for (Transform* p = parent(); p; p = p->parent()) m = p->LocalMatrix() * m;
  return m;
}

Vec3 Transform::position() const {
  Transform* p = parent();
  return p ? Vec3(p->LocalToWorld() * Vec4(localPosition_, 1)) : localPosition_;
}

Quat Transform::rotation() const {
  Quat r = localRotation_;
  for (Transform* p = parent(); p; p = p->parent()) r = p->localRotation_ * r;
  return glm::normalize(r);
}

Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (Transform* p = parent(); p; p = p->parent()) s *= p->localScale_;
  return s;
}

void Transform::SetPosition(const Vec3& p) {
  Transform* par = parent();
  localPosition_ = par ? par->InverseTransformPoint(p) : p;
}

void Transform::SetRotation(const Quat& r) {
  Transform* par = parent();
  localRotation_ = glm::normalize(par ? glm::inverse(par->rotation()) * r : r);
}

void Transform::LookAt(const Vec3& target, const Vec3& up) {
  Vec3 d = target - position();
  if (glm::length(d) < 1e-6f) return;
  SetRotation(math::LookRotation(d, up));
}

void Transform::Rotate(const Vec3& e) { localRotation_ = glm::normalize(localRotation_ * math::Euler(e)); }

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
