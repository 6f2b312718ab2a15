#pragma once
// The catalog: goods, furniture, expansions, unlockable properties, customer orders and the
// global settings. Authored as JSON under content/catalog/<Folder>/ and content/Game Resources/.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/data/Record.h"

namespace game {

enum class ProductTypes { ToiletPaper = 0, Toilet = 1, Soap = 2, Sink = 3 };
// Shelf units and trash cans are kinds of their own: counted as neither cabins (which set the
// customers' pace) nor sinks, nor listed among the accessories.
enum class FurnitureType { Cabine = 0, Sink = 1, AccesorieEnviroment = 2, Shelf = 3, TrashCan = 4 };
enum class CustomerOrderTypes { Default = 0, Market = 1, InteractionVisit = 2 };

class UnlockablePropertyData;
class CustomerOrderData;

class ExpandData : public eng::Record {
  TYPE_INFO(ExpandData, eng::Record)
 public:
  std::string ID;
  int RequirementLevel = 0;
  eng::RecordRef<ExpandData> RequirementExpandData;
  std::string UnlockDisplayName = "Expand Level 1";
  std::string UnlockDescription = "Unlock new areas.";
  float UnlockPrice = 100;
  std::function<void(bool)> OnUnlockedStatusChanged;

  bool IsUnlocked() const;
  void SetIsUnlocked(bool v);
  void Fields(eng::FieldVisitor& v) override;
};

class UnlockablePropertyData : public eng::Record {
  TYPE_INFO(UnlockablePropertyData, eng::Record)
 public:
  bool isUnlockedAsDefault = false;
  std::string ID;
  std::string UnlockDisplayName = "Menu";
  float UnlockPrice = 100;
  std::string UnlockIconSprite, UnlockIconTexture;
  std::function<void(bool)> OnUnlockedStatusChanged;
  int RequirementLevel = 0;
  int RequirementExpandLevel = 0;
  eng::RecordRef<UnlockablePropertyData> RequirementUnlockablePropertyData;

  bool IsUnlocked() const;
  void SetIsUnlocked(bool v);
  void Fields(eng::FieldVisitor& v) override;
};

class ProductData : public eng::Record {
  TYPE_INFO(ProductData, eng::Record)
 public:
  std::string ID;
  ProductTypes Type = ProductTypes::ToiletPaper;
  std::string Template;  // template of the product object on shelves
  int RequirementLevel = 0;
  int RequirementExpandLevel = 0;
  std::vector<eng::RecordRef<UnlockablePropertyData>> AnyRequirementUnlockablePropertyDatas;
  std::vector<eng::RecordRef<CustomerOrderData>> AnyRequirementOrderDatas;
  std::string CompareName;
  eng::Color SoapMaterial{1, 1, 1, 1};
  eng::RecordRef<ExpandData> RequirementExpandData;
  float BuyPrice = 0;
  float sellPrice = 0;
  float SellPriceMultiplier = 1;
  std::string DisplayName, DisplayIcon, DisplayDescription;
  // Template of the pack; its ProductsPack's StoreProductCount is the units per pack, the one
  // place a pack's size (and so its price) comes from.
  std::string PackTemplate;
  // The colour the product is shown in on the laptop's pages.
  eng::Color DisplayColor{0.6f, 0.75f, 0.85f, 1};

  bool IsUnlocked() const;
  float BaseSellPrice() const { return sellPrice; }
  float SellPrice() const { return sellPrice * SellPriceMultiplier; }
  float SellPriceWithMultipler() const;
  // BuyPrice x the units per pack, counted in whole cents.
  float PackPrice() const;
  int64_t PackPriceCents() const;
  // The units of one pack (0, logged once, when the pack template has no ProductsPack).
  int StoreProductCount() const;
  float SavedSellPriceMultiplier() const;
  void SetSavedSellPriceMultiplier(float v) const;
  void Fields(eng::FieldVisitor& v) override;

 private:
  mutable bool warnedPackSize_ = false;
};

class FurnitureData : public eng::Record {
  TYPE_INFO(FurnitureData, eng::Record)
 public:
  std::string ID;
  std::string Template;
  float BuyPrice = 0;
  eng::RecordRef<ProductData> sellProductData;
  float IncomeMultipler = 0;
  int RequirementLevel = 0;
  int RequirementExpandLevel = 0;
  eng::RecordRef<ExpandData> RequirementExpandData;
  FurnitureType TypeOfFurniture = FurnitureType::Cabine;
  std::vector<eng::RecordRef<UnlockablePropertyData>> AnyRequirementUnlockablePropertyDatas;
  std::string DisplayName, DisplayIcon, DisplayDescription;
  std::string PackTemplate;

  bool IsUnlocked() const;
  float PackPrice() const { return BuyPrice; }
  void Fields(eng::FieldVisitor& v) override;
};

class CustomerOrderData : public eng::Record {
  TYPE_INFO(CustomerOrderData, eng::Record)
 public:
  std::string ID;
  CustomerOrderTypes orderType = CustomerOrderTypes::Default;
  // Authored orders point at catalog records; an order being filled holds its own copies.
  std::vector<eng::RecordRef<ProductData>> ProductDatas;
  float WorkerProcessDuration = 5;
  float CustomerProcessDuration = 4;
  float expgain = 5;
  std::string UnlockDisplayName = "Menu";
  float UnlockPrice = 100;
  std::string DisplayName = "Menu";
  std::string MenuBannerTexture;

  CustomerOrderTypes OrderType() const { return orderType; }
  float LevelExpGain() const { return expgain; }
  bool IsUnlocked() const;
  float GetPaymentValue() const;
  // Adds a frozen copy of the product (price factor of this moment) to the order.
  void AddProductData(const ProductData* product);
  // Drops the copies (back to the pool).
  void ClearProducts();
  void Fields(eng::FieldVisitor& v) override;

 private:
  std::vector<std::unique_ptr<ProductData>> ownedCopies_;
};

class NotificationsData : public eng::Record {
  TYPE_INFO(NotificationsData, eng::Record)
 public:
  struct Entry {
    std::string title, description;
    int deliveryTimeInMinutes = 0;
    void Fields(eng::FieldVisitor& v) { v("title", title)("description", description)("deliveryTimeInMinutes", deliveryTimeInMinutes); }
  };
  std::vector<Entry> notifications;
  void Fields(eng::FieldVisitor& v) override { v("notifications", notifications); }
};

class GameSettingsData : public eng::Record {
  TYPE_INFO(GameSettingsData, eng::Record)
 public:
  static constexpr float Time = 1.0f;
  bool ignoreUITouches = true;
  float turnSensitivity = 0.1f;
  bool skipReadyState = true;
  int initialInterstitialDuration = 0, interstitialInterval = 0;
  // The renderer's post-processing features; index 2 is the ambient effect.
  std::vector<std::string> rendererFeatures;
  std::vector<bool> rendererFeatureActive;

  static GameSettingsData* Instance();
  bool IsAmbientEffectActive() const;
  void SetIsAmbientEffectActive(bool v);
  // Switches the ambient feature to the stored setting, then raises OnAmbientEffectRefreshed
  // (the scene's AmbientEffect warms or cools its light).
  void RefreshAmbientEffect();
  bool AmbientFeatureOn() const;
  eng::Event<> OnAmbientEffectRefreshed;
  void Fields(eng::FieldVisitor& v) override;
};

// Base of UI-kit records with an identifier made on demand.
class CatalogRecordWithID : public eng::Record {
  TYPE_INFO(CatalogRecordWithID, eng::Record)
 public:
  std::string objectID;
  const std::string& ObjectID();
  void Fields(eng::FieldVisitor& v) override { v("objectID", objectID); }
};

}  // namespace game
