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

void Transform::Recompute() const {
  Transform* p = parent();
  if (!p) {
    world_.matrix = LocalMatrix();
    world_.rotation = localRotation_;
    world_.scale = localScale_;
  } else {
    const WorldPose& pw = p->World();
    world_.matrix = pw.matrix * LocalMatrix();
    world_.rotation = glm::normalize(pw.rotation * localRotation_);
    world_.scale = pw.scale * localScale_;
  }
  dirty_ = false;
}

void Transform::Invalidate() {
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
  SetLocalRotation(par ? glm::inverse(par->rotation()) * r : r);
}

void Transform::LookAt(const Vec3& target, const Vec3& up) {
  Vec3 d = target - position();
  if (glm::length(d) < 1e-6f) return;
  SetRotation(math::LookRotation(d, up));
}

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
