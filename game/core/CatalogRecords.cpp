/*
 * Answers what the catalogue's records are worth and whether they are unlocked, combining authored
 * fields with saved preferences and the current level. Products and furniture share one unlock
 * rule, while expansions and unlockable properties read a saved flag. Orders build on their
 * products for both price and unlocking. The settings record is reached through Instance, which
 * finds or creates it per session and carries the ambient switch to its subscribers.
 */
#include "game/core/CatalogRecords.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/data/Content.h"
#include "engine/data/PrefStore.h"
#include "game/core/DataManager.h"
#include "game/core/LevelController.h"
#include "game/core/Money.h"
#include "game/progression/ExpandsManager.h"

namespace game {
using eng::data::Prefs;

REGISTER_RECORD(ExpandData)
REGISTER_RECORD(UnlockablePropertyData)
REGISTER_RECORD(ProductData)
REGISTER_RECORD(FurnitureData)
REGISTER_RECORD(CustomerOrderData)
REGISTER_RECORD(NotificationsData)
REGISTER_RECORD(GameSettingsData)
REGISTER_RECORD(CatalogRecordWithID)

namespace {
// Both level requirements must hold, and then one unlocked property from the list is enough. An
// empty list asks for nothing, so the levels alone decide. Unset entries are skipped and do not
// count as unlocked. The limits are inclusive: RequirementLevel 3 passes at level index 3 and
// fails at 2.
template <class R>
bool UnlockedByRules(const R& r) {
  if (DataManager::CurrentLevelIndex() < r.RequirementLevel) return false;
  if (ExpandsManager::ExpandLevel() < r.RequirementExpandLevel) return false;
  if (r.AnyRequirementUnlockablePropertyDatas.empty()) return true;
  for (auto& p : r.AnyRequirementUnlockablePropertyDatas)
    if (p && p->IsUnlocked()) return true;
  return false;
}

// A field of a component as authored on a template's root object, read without spawning it.
// The component is of type `type` or of a type derived from it.
const eng::Json* TemplateComponentField(const std::string& templateName, std::string_view type, std::string_view field) {
  if (templateName.empty()) return nullptr;
  const eng::Json* tpl = eng::data::Content::Template(templateName);
  if (!tpl) return nullptr;
  auto comps = tpl->find("components");
  if (comps == tpl->end() || !comps->is_array()) return nullptr;
  // Null when the wanted type is not registered; then only an exact match of the type name counts.
  const eng::TypeInfo* want = eng::TypeRegistry::Find(type);
  for (auto& c : *comps) {
    const std::string t = c.value("type", std::string());
    const eng::TypeInfo* info = eng::TypeRegistry::Find(t);
    if (t != type && !(want && info && info->IsA(*want))) continue;
    auto f = c.find(field);
    // The pointer leads into the content's own JSON, so it must not be kept beyond that data. A
    // matching component without the field does not end the search; a later one may have it.
    if (f != c.end()) return &*f;
  }
  return nullptr;
}
}  // namespace

// ---- ExpandData ---------------------------------------------------------------------------
bool ExpandData::IsUnlocked() const { return Prefs().GetInt(ID + "_IsUnlocked", 0) == 1; }
void ExpandData::SetIsUnlocked(bool v) {
  // The saved key is built from ID, so changing an ID loses the player's saved unlock. Expansions
  // and unlockable properties use the same suffix, so an ID must not be shared between the two
  // kinds.
  Prefs().SetInt(ID + "_IsUnlocked", v ? 1 : 0);
  // Called after the save, so a listener that asks IsUnlocked already gets the new state.
  if (OnUnlockedStatusChanged) OnUnlockedStatusChanged(v);
}
void ExpandData::Fields(eng::FieldVisitor& v) {
  v("ID", ID)("RequirementLevel", RequirementLevel)("RequirementExpandData", RequirementExpandData)(
      "UnlockDisplayName", UnlockDisplayName)("UnlockDescription", UnlockDescription)("UnlockPrice", UnlockPrice);
}

// ---- UnlockablePropertyData ---------------------------------------------------------------
bool UnlockablePropertyData::IsUnlocked() const {
  // The authored default counts only while nothing is saved: a stored 0 keeps a property locked
  // even when isUnlockedAsDefault is set.
  return Prefs().GetInt(ID + "_IsUnlocked", isUnlockedAsDefault ? 1 : 0) == 1;
}
void UnlockablePropertyData::SetIsUnlocked(bool v) {
  Prefs().SetInt(ID + "_IsUnlocked", v ? 1 : 0);
  if (OnUnlockedStatusChanged) OnUnlockedStatusChanged(v);
}
void UnlockablePropertyData::Fields(eng::FieldVisitor& v) {
  v("isUnlockedAsDefault", isUnlockedAsDefault)("ID", ID)("UnlockDisplayName", UnlockDisplayName)(
      "UnlockPrice", UnlockPrice)("UnlockIconSprite", UnlockIconSprite)("UnlockIconTexture", UnlockIconTexture)(
      "RequirementLevel", RequirementLevel)("RequirementExpandLevel", RequirementExpandLevel)(
      "RequirementUnlockablePropertyData", RequirementUnlockablePropertyData);
}

// ---- ProductData --------------------------------------------------------------------------
bool ProductData::IsUnlocked() const { return UnlockedByRules(*this); }
// A sellPrice of 10 with a multiplier of 1.5 and an income multiplier of 2 gives 30. The income
// part is read on each call, so a result kept by the caller can go stale.
float ProductData::SellPriceWithMultipler() const {
  return sellPrice * SellPriceMultiplier * LevelController::CurrentIncomeMultiplier();
}
int ProductData::StoreProductCount() const {
  if (const eng::Json* j = TemplateComponentField(PackTemplate, "ProductsPack", "StoreProductCount"))
    if (j->is_number_integer()) return j->get<int>();
  // Reached when the pack template, the field or an integer value is missing. The flag limits the
  // error to once per record, since the count may be asked for often.
  if (!warnedPackSize_) {
    warnedPackSize_ = true;
    eng::Log::Error("The pack of " + ID + " (" + (PackTemplate.empty() ? "none" : PackTemplate) +
                    ") says no StoreProductCount; it counts as empty");
  }
  return 0;
}
// The unit price becomes whole cents before the multiplication, so a pack is an exact multiple of
// its unit: 1.25 for 12 pieces is 125 * 12 = 1500 cents. A pack that counts as empty costs 0.
int64_t ProductData::PackPriceCents() const { return money::ToCents(BuyPrice) * StoreProductCount(); }
float ProductData::PackPrice() const { return money::FromCents(PackPriceCents()); }
float ProductData::SavedSellPriceMultiplier() const {
  // Until a value is saved, the record's own multiplier stands in.
  return Prefs().GetFloat(ID + "_SavedSellPriceMultiplier", SellPriceMultiplier);
}
void ProductData::SetSavedSellPriceMultiplier(float v) const { Prefs().SetFloat(ID + "_SavedSellPriceMultiplier", v); }
void ProductData::Fields(eng::FieldVisitor& v) {
  v("ID", ID)("Type", Type)("Template", Template)("RequirementLevel", RequirementLevel)(
      "RequirementExpandLevel", RequirementExpandLevel)("AnyRequirementUnlockablePropertyDatas",
                                                        AnyRequirementUnlockablePropertyDatas)(
      "AnyRequirementOrderDatas", AnyRequirementOrderDatas)("CompareName", CompareName)("SoapMaterial", SoapMaterial)(
      "RequirementExpandData", RequirementExpandData)("BuyPrice", BuyPrice)("sellPrice", sellPrice)(
      "SellPriceMultiplier", SellPriceMultiplier)("DisplayName", DisplayName)("DisplayIcon", DisplayIcon)(
      "DisplayDescription", DisplayDescription)("PackTemplate", PackTemplate)("DisplayColor", DisplayColor);
}

// ---- FurnitureData ------------------------------------------------------------------------
bool FurnitureData::IsUnlocked() const { return UnlockedByRules(*this); }
void FurnitureData::Fields(eng::FieldVisitor& v) {
  v("ID", ID)("Template", Template)("BuyPrice", BuyPrice)("sellProductData", sellProductData)(
      "IncomeMultipler", IncomeMultipler)("RequirementLevel", RequirementLevel)(
      "RequirementExpandLevel", RequirementExpandLevel)("RequirementExpandData", RequirementExpandData)(
      "TypeOfFurniture", TypeOfFurniture)("AnyRequirementUnlockablePropertyDatas",
                                          AnyRequirementUnlockablePropertyDatas)("DisplayName", DisplayName)(
      "DisplayIcon", DisplayIcon)("DisplayDescription", DisplayDescription)("PackTemplate", PackTemplate);
}

// ---- CustomerOrderData --------------------------------------------------------------------
bool CustomerOrderData::IsUnlocked() const {
  // One locked product locks the whole order. Unset entries are ignored, and an order with no
  // products counts as unlocked.
  for (auto& p : ProductDatas)
    if (p && !p->IsUnlocked()) return false;
  return true;
}
float CustomerOrderData::GetPaymentValue() const {
  float sum = 0;
  for (auto& p : ProductDatas)
    if (p) sum += p->SellPriceWithMultipler();
  return sum;
}
// Adds a private copy of the product, so later changes to the copy's fields leave the catalogue
// record alone. The order owns the copy through ownedCopies_, while ProductDatas refers to it
// beside any authored products. A null source adds nothing.
void CustomerOrderData::AddProductData(const ProductData* src) {
  if (!src) return;
  auto copy = std::make_unique<ProductData>();
  copy->ID = src->ID;
  copy->Type = src->Type;
  copy->Template = src->Template;
  copy->RequirementLevel = src->RequirementLevel;
  copy->RequirementExpandLevel = src->RequirementExpandLevel;
  copy->AnyRequirementUnlockablePropertyDatas = src->AnyRequirementUnlockablePropertyDatas;
  copy->AnyRequirementOrderDatas = src->AnyRequirementOrderDatas;
  copy->CompareName = src->CompareName;
  copy->RequirementExpandData = src->RequirementExpandData;
  copy->BuyPrice = src->BuyPrice;
  copy->sellPrice = src->sellPrice;
  copy->SellPriceMultiplier = src->SellPriceMultiplier;
  copy->DisplayDescription = src->DisplayDescription;
  copy->DisplayName = src->DisplayName;
  copy->DisplayIcon = src->DisplayIcon;
  copy->PackTemplate = src->PackTemplate;
  copy->DisplayColor = src->DisplayColor;
  // The copy has the source's ID and therefore the same saved key. This writes the value just read
  // back under that key; if none was saved, the source's default is now stored.
  copy->SetSavedSellPriceMultiplier(src->SavedSellPriceMultiplier());
  ProductDatas.push_back(eng::RecordRef<ProductData>(copy.get()));
  // Moving the unique_ptr does not move the product itself, so the reference taken above still
  // points to it.
  ownedCopies_.push_back(std::move(copy));
}
void CustomerOrderData::ClearProducts() {
  // The references go before the copies they point to, so none is left pointing at a freed
  // product. Authored entries are dropped from the list as well.
  ProductDatas.clear();
  ownedCopies_.clear();
}
void CustomerOrderData::Fields(eng::FieldVisitor& v) {
  v("ID", ID)("orderType", orderType)("ProductDatas", ProductDatas)("WorkerProcessDuration", WorkerProcessDuration)(
      "CustomerProcessDuration", CustomerProcessDuration)("expgain", expgain)("UnlockDisplayName", UnlockDisplayName)(
      "UnlockPrice", UnlockPrice)("DisplayName", DisplayName)("MenuBannerTexture", MenuBannerTexture);
}

// ---- GameSettingsData ---------------------------------------------------------------------
namespace {
// The session's settings record: a handle, so a reload of the content (which frees the old
// record) makes the next Instance() load the new one instead of reading freed memory.
struct SettingsSlot {
  eng::RecordRef<GameSettingsData> record;
  std::unique_ptr<GameSettingsData> fallback;  // the defaults, when the content has none
};
}  // namespace

// Tries the live handle, then the content, then built-in defaults. The fallback is not put into
// the handle, so each later call tries the content again and switches to the real record once it
// loads. Callers should ask again instead of keeping the pointer.
GameSettingsData* GameSettingsData::Instance() {
  auto& slot = eng::Service<SettingsSlot>();
  if (GameSettingsData* r = slot.record.Get()) return r;
  if (auto* loaded = eng::Records::Load<GameSettingsData>("Game Resources/Game Settings Data")) {
    slot.record = loaded;
    return loaded;
  }
  // Created once per session, so the error is logged once and callers share the same defaults and
  // subscribers.
  if (!slot.fallback) {
    eng::Log::Error("Game Settings Data missing; using the defaults");
    slot.fallback = std::make_unique<GameSettingsData>();
  }
  return slot.fallback.get();
}
bool GameSettingsData::IsAmbientEffectActive() const { return Prefs().GetInt("IsAmbientEffectActive", 0) == 1; }
void GameSettingsData::SetIsAmbientEffectActive(bool v) {
  // Must be saved first, because the refresh reads the setting back from the store.
  Prefs().SetInt("IsAmbientEffectActive", v ? 1 : 0);
  RefreshAmbientEffect();
}
void GameSettingsData::RefreshAmbientEffect() {
  // Grows the flags to match the authored features, with new ones off; existing flags keep their
  // values.
  if (rendererFeatureActive.size() < rendererFeatures.size()) rendererFeatureActive.resize(rendererFeatures.size(), false);
  if (rendererFeatureActive.size() <= 2) {
    // Fewer than three features authored: nothing to switch.
    return;
  }
  rendererFeatureActive[2] = IsAmbientEffectActive();
  // Sent after the flag is set, because subscribers read it through AmbientFeatureOn. It is sent
  // on every refresh, even when the value stays the same.
  OnAmbientEffectRefreshed();
}
// Reads the flag in memory, not the saved setting, so it stays false until RefreshAmbientEffect
// has run, even if the player saved it as on.
bool GameSettingsData::AmbientFeatureOn() const { return rendererFeatureActive.size() > 2 && rendererFeatureActive[2]; }
void GameSettingsData::Fields(eng::FieldVisitor& v) {
  v("ignoreUITouches", ignoreUITouches)("turnSensitivity", turnSensitivity)("skipReadyState", skipReadyState)(
      "initialInterstitialDuration", initialInterstitialDuration)("interstitialInterval", interstitialInterval)(
      "rendererFeatures", rendererFeatures);
}

const std::string& CatalogRecordWithID::ObjectID() {
  // The ID is made on first request and then kept, so repeated calls on one record agree.
  if (objectID.empty()) objectID = eng::Random::Guid();
  return objectID;
}

}  // namespace game
