#pragma once
// A sink's soap dispenser: a shelf that counts refills instead of placing them. It holds
// spaceMatrixSize.y refills; a refill poured in is kept (hidden) below the dispenser, tints the
// liquid with its record's soap colour, and the fill level ("MotionTime" of soapAnimator) reads
// count / capacity, never quite full (at most 0.99).
#include "engine/anim/Animator.h"
#include "game/store/ProductsShelf.h"

namespace eng {
class MeshRenderer;
}

namespace game {

class ProductShelfSoap : public ProductsShelf {
  TYPE_INFO(ProductShelfSoap, ProductsShelf)
 public:
  eng::Ref<eng::Animator> soapAnimator;
  eng::Ref<eng::MeshRenderer> SoapMatRenderer;

  void Fields(eng::FieldVisitor& v) override;
  void Start() override;

  int Capacity() const override { return std::max(0, spaceMatrixSize.y); }
  bool IsHaveAvailablePosition(const ProductObject* product, std::optional<eng::Vec2i>* slot) const override;
  void AddAProduct(ProductObject* product, eng::Vec2i slot) override;
  void RemoveTargetProduct(ProductObject* product, bool destroy) override;

  // count / capacity, clamped to 0 .. 0.99.
  float FillLevel() const;

 private:
  void UpdateFill();
};

// Shows a fill level: scales `liquid` upwards from its bottom by the animator's "MotionTime"
// (0 empty .. 1 full of its authored height). On the object of the Animator it answers to.
class FillLevelRig : public eng::Component, public eng::IPoseDriver {
  TYPE_INFO(FillLevelRig, eng::Component)
 public:
  eng::Ref<eng::Transform> liquid;
  void Fields(eng::FieldVisitor& v) override { v("liquid", liquid); }
  void Awake() override;
  void Pose(const eng::Animator& animator, float dt) override;

 private:
  eng::Vec3 fullScale_{1, 1, 1};
  bool haveScale_ = false;
};

}  // namespace game
