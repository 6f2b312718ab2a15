#pragma once
// The kinds of pack besides the plain box of goods:
// - SelfProductPack: a product that is its own pack (a toilet carried bare). Fitted into a
//   cabin's toilet place it leaves the pack save; taken out again it is a pack with a new id.
// - BigProductPlacerPack: a crate holding one big product that is itself a pack; opened, the
//   crate gives way to the product in the player's hands, which takes over its id and record.
// - SoapProduckPack: a refill jug of soap units with a liquid level that falls as they go out.
// - SelfSoapProductsBottle: a soap bottle that is its own pack, with a liquid level.
#include <vector>

#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "game/store/ProductsPack.h"

namespace game {

class SelfProductPack : public ProductsPack {
  TYPE_INFO(SelfProductPack, ProductsPack)
 public:
  void Awake() override;
  bool IsHaveProduct() const override;
  void OpenThePack() override;
  // Fitted into its place: the player lets go of it and forgets it as a pack.
  void RemoveTargetProduct(ProductObject* product) override;
  // Taken up: if it stands on a shelf, that shelf lets it go (it is not destroyed) and it is a
  // pack again, with a new id and a record of its own.
  void RemoveCurrentShelfIfShelfAvaible();
};

class BigProductPlacerPack : public ProductsPack {
  TYPE_INFO(BigProductPlacerPack, ProductsPack)
 public:
  static constexpr float kOpenDelay = 0.3f;
  static constexpr float kGrow = 0.3f;

  // The bare product inside (itself a pack), hidden until the crate opens.
  eng::Ref<eng::GameObject> Product;
  eng::Vec3 ProductOriginalSize{1, 1, 1};
  int _AmountOfProduct = 0;

  void Fields(eng::FieldVisitor& v) override;
  int ProductCount() override;
  bool IsHaveProduct() const override;
  void InitilaizeRandomId(const std::string& productPackId) override;
  void InitilaizeSavedId(const std::string& sendedID, int amount) override;
  ProductObject* GetLastProduct() override;
  void OpenThePack() override;
  // Between opening and handing the product over (an empty crate is not trash meanwhile).
  bool IsOpening() const { return opening_; }

 private:
  eng::Routine GiveWay();
  ProductsPack* Inner() const;
  bool opening_ = false;
};

class SoapProduckPack : public ProductsPack {
  TYPE_INFO(SoapProduckPack, ProductsPack)
 public:
  static constexpr float kGrow = 0.3f;
  // The lid, the liquid (scaled along y by what is left) and the container shown on opening.
  eng::Ref<eng::GameObject> kapak, liquid, Product;
  int StartProductCount = 4;
  eng::Vec3 startScale{1, 1, 1};
  bool IsOpenedBefore = false;

  void Fields(eng::FieldVisitor& v) override;
  void OpenThePack() override;
  void InitilaizeRandomId(const std::string& productPackId) override;
  void InitilaizeSavedId(const std::string& sendedID, int amount) override;
  void UpdateLiquid();
  void RemoveTargetProduct(ProductObject* product) override;
};

class SelfSoapProductsBottle : public ProductsPack {
  TYPE_INFO(SelfSoapProductsBottle, ProductsPack)
 public:
  eng::Ref<eng::GameObject> kapak, liquid;
  std::vector<eng::Ref<eng::GameObject>> Objects;
  int StartProductCount = 4;
  eng::Vec3 startScale{1, 1, 1};

  void Fields(eng::FieldVisitor& v) override;
  void OpenThePack() override;
  void InitilaizeSavedId(const std::string& sendedID, int amount) override;
  void RemoveTargetProduct(ProductObject* product) override;
};

// The liquid's scale with `left` of `start` units in: (1, startY / start x left, 1).
eng::Vec3 LiquidScale(eng::Vec3 startScale, int start, int left);

}  // namespace game
