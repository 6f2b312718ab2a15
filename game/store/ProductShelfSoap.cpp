/*
 * Turns the number of refills a shelf holds into a liquid level. Adding or removing a refill ends
 * in UpdateFill, which writes count over capacity to the animator's "MotionTime"; FillLevelRig
 * reads that value back when posed and scales the liquid. The two classes share nothing but that
 * parameter.
 */
#include "game/store/ProductShelfSoap.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/render/scene/SceneRender.h"
#include "engine/tween/Tween.h"
#include "game/store/ProductObject.h"

namespace game {
REGISTER_COMPONENT(ProductShelfSoap)
REGISTER_COMPONENT(FillLevelRig)

namespace {
constexpr const char* kMotionTime = "MotionTime";
}

void ProductShelfSoap::Fields(eng::FieldVisitor& v) {
  ProductsShelf::Fields(v);
  v("soapAnimator", soapAnimator)("SoapMatRenderer", SoapMatRenderer);
}

void ProductShelfSoap::Start() {
  ProductsShelf::Start();
  UpdateFill();
}

bool ProductShelfSoap::IsHaveAvailablePosition(const ProductObject* product, std::optional<eng::Vec2i>* slot) const {
  // Cleared first, so a refusal leaves no slot from an earlier call.
  if (slot) slot->reset();
  if (!product || GetProductsCount() >= spaceMatrixSize.y) return false;
  // Every refill gets slot 0, 0; only the count limits how many fit.
  if (slot) *slot = eng::Vec2i{0, 0};
  return true;
}

void ProductShelfSoap::AddAProduct(ProductObject* product, eng::Vec2i slot) {
  if (!product || product->IsDestroying()) return;
  Take(product, slot);
  // A tween still running on the refill would go on moving it after it is parented here.
  eng::tween::Tweens::Kill(product->transform());
  product->transform()->SetParent(transform(), true);
  // Poured in: the level shows it, not the refill.
  product->gameObject()->SetActive(false);
  product->OnProductSet();
  if (eng::MeshRenderer* liquid = SoapMatRenderer.Get(); liquid && product->Data())
    liquid->color = product->Data()->SoapMaterial;
  // Until the shelf is loaded, an added refill is neither saved nor announced.
  if (_isLoaded) {
    Save();
    Changed();
  }
  UpdateFill();
}

void ProductShelfSoap::RemoveTargetProduct(ProductObject* product, bool destroy) {
  // Handed back (not used up): it shows again wherever it goes.
  if (product && !destroy && !product->IsDestroying() && product->Shelf() == this) product->gameObject()->SetActive(true);
  // Whether the refill belongs to this shelf is asked above, before the base call takes it off.
  ProductsShelf::RemoveTargetProduct(product, destroy);
  UpdateFill();
}

float ProductShelfSoap::FillLevel() const {
  if (spaceMatrixSize.y <= 0) return 0;
  // With a capacity of 4, two refills give 0.5 and four give 0.99.
  return std::clamp(float(GetProductsCount()) / float(spaceMatrixSize.y), 0.f, 0.99f);
}

void ProductShelfSoap::UpdateFill() {
  if (eng::Animator* a = soapAnimator.Get()) a->SetFloat(kMotionTime, FillLevel());
}

void FillLevelRig::Awake() {
  if (eng::Transform* t = liquid.Get()) {
    fullScale_ = t->localScale();
    haveScale_ = true;
  }
}

void FillLevelRig::Pose(const eng::Animator& animator, float) {
  eng::Transform* t = liquid.Get();
  if (!t) return;
  // Covers a liquid that was not there in Awake: its scale at the first pose counts as full.
  if (!haveScale_) {
    fullScale_ = t->localScale();
    haveScale_ = true;
  }
  const float level = std::clamp(animator.GetFloat(kMotionTime), 0.f, 1.f);
  // Scaled from the stored full height, not the current one, so repeated poses do not shrink it
  // further.
  const eng::Vec3 want{fullScale_.x, fullScale_.y * level, fullScale_.z};
  if (t->localScale() != want) t->SetLocalScale(want);
  // An empty dispenser shows no liquid at all.
  if (eng::GameObject* go = t->gameObject(); go->activeSelf() != (level > 0)) go->SetActive(level > 0);
}

}  // namespace game
