#pragma once
#include "engine/core/Math.h"

namespace eng {

class GameObject;

// Position, rotation and scale relative to the parent object. World values (matrix, position,
// rotation, scale) are cached: computed on the first read after a change and kept until the
// local values of this transform or of any ancestor change, or the object moves to another
// parent. A dirty transform has only dirty descendants, so marking stops at the first one that
// is already dirty and a read walks up only as far as the first clean ancestor.
class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}

  GameObject* gameObject() const { return owner_; }
  Transform* parent() const;

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  void SetLocalPosition(const Vec3& p) {
    localPosition_ = p;
    Invalidate();
  }
  void SetLocalRotation(const Quat& r) {
    localRotation_ = glm::normalize(r);
    Invalidate();
  }
  void SetLocalScale(const Vec3& s) {
    localScale_ = s;
    Invalidate();
  }
  Vec3 localEulerAngles() const { return math::ToEuler(localRotation_); }
  void SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(math::Euler(e)); }

  Vec3 position() const { return Vec3(World().matrix[3]); }
  Quat rotation() const { return World().rotation; }
  Vec3 lossyScale() const { return World().scale; }
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& r);
  Vec3 eulerAngles() const { return math::ToEuler(rotation()); }
  void SetEulerAngles(const Vec3& e) { SetRotation(math::Euler(e)); }
  void SetPositionAndRotation(const Vec3& p, const Quat& r) {
    SetPosition(p);
    SetRotation(r);
  }

  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
  void LookAt(const Vec3& worldTarget, const Vec3& up = Vec3(0, 1, 0));
  void Rotate(const Vec3& eulerDeg);  // in local space
  void Translate(const Vec3& delta) { SetPosition(position() + delta); }

  Mat4 LocalMatrix() const;
  const Mat4& LocalToWorld() const { return World().matrix; }
  Mat4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }
  Vec3 TransformPoint(const Vec3& local) const { return Vec3(LocalToWorld() * Vec4(local, 1)); }
  Vec3 InverseTransformPoint(const Vec3& world) const { return Vec3(WorldToLocal() * Vec4(world, 1)); }
  Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
  Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }

  // Hierarchy helpers that forward to the object.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const;
  Transform* GetChild(int i) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int i);
  void SetAsLastSibling();
  Transform* Find(std::string_view pathOrName) const;

  // The cached world values of this transform and its descendants are stale (the object moved
  // to another parent). Setting local values does this by itself.
  void Invalidate();

 private:
  struct WorldPose {
    Mat4 matrix{1};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1, 1, 1};
  };
  const WorldPose& World() const {
    if (dirty_) Recompute();
    return world_;
  }
  void Recompute() const;

  GameObject* owner_;
  mutable WorldPose world_;
  mutable bool dirty_ = true;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
};

}  // namespace eng
