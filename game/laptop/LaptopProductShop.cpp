/*
 * Fills the goods page with one offer per catalog product and runs its cart. The page's Initialize
 * spawns the offers the first time, re-sorts and refreshes them afterwards, and ends by emptying
 * the cart. A press on an offer goes through AddProductDataToCart into _productDatasOnCart, which
 * holds one reference per pack; the totals, the counts on the lines, the cart buttons and the
 * order itself are worked out from that list. BuyAllCart makes its checks first, then takes the
 * money, places the order and resets the cart.
 */
#include "game/laptop/LaptopProductShop.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Prefab.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "game/core/DataManager.h"
#include "game/core/Extensions.h"
#include "game/core/GameManager.h"
#include "game/core/GlobalCatalogManager.h"
#include "game/core/Money.h"
#include "game/laptop/Laptop.h"
#include "game/laptop/LaptopUIManager.h"
#include "game/services/AudioManager.h"

namespace game {
REGISTER_COMPONENT(ProductIconView)
REGISTER_COMPONENT(LaptopProductShopUIElement)
REGISTER_COMPONENT(LaptopCartItemUIElement)
REGISTER_COMPONENT(LaptopProductShopUIManager)

namespace {
const eng::Color kWhite{1, 1, 1, 1};
const eng::Color kRed{1, 0, 0, 1};

std::string Money(int64_t cents) { return "$" + LargeFloatToString(money::FromCents(cents)); }

void Show(const eng::Ref<eng::GameObject>& go, bool on) {
  if (eng::GameObject* g = go.Get()) g->SetActive(on);
}
}  // namespace

// One unlocked order is enough; a product that no order asks for is not in demand.
bool IsOfferInDemand(const ProductData& record) {
  for (auto& o : record.AnyRequirementOrderDatas)
    if (o && o->IsUnlocked()) return true;
  return false;
}

// ---- the icon -----------------------------------------------------------------------------------

void ProductIconView::Fields(eng::FieldVisitor& v) {
  v("tile", tile)("paperGlyph", paperGlyph)("soapGlyph", soapGlyph)("toiletGlyph", toiletGlyph)("tinted", tinted);
}

// With no record the icon falls back to the paper glyph and a pale blue. A sink borrows the soap
// glyph, and a type not named here shows no glyph at all.
void ProductIconView::Show(const ProductData* record) {
  const ProductTypes type = record ? record->Type : ProductTypes::ToiletPaper;
  game::Show(paperGlyph, type == ProductTypes::ToiletPaper);
  game::Show(soapGlyph, type == ProductTypes::Soap || type == ProductTypes::Sink);
  game::Show(toiletGlyph, type == ProductTypes::Toilet);
  const eng::Color c = record ? record->DisplayColor : eng::Color{0.6f, 0.75f, 0.85f, 1};
  // Mixes 35% of the product's colour with 65% white, so the tile stays pale behind the glyph: a
  // channel of 0 becomes 0.65, 0.6 becomes 0.86 and 1 stays 1.
  if (auto* t = tile.Get()) t->color = eng::Color{c.r * 0.35f + 0.65f, c.g * 0.35f + 0.65f, c.b * 0.35f + 0.65f, 1};
  for (auto& img : tinted)
    if (img) img->color = eng::Color{c.r, c.g, c.b, img->color.a};
}

// ---- an offer -----------------------------------------------------------------------------------

void LaptopProductShopUIElement::Fields(eng::FieldVisitor& v) {
  v("defaultPanel", defaultPanel)("productIconImage", productIconImage)("productNameText", productNameText)(
      "productCountText", productCountText)("_count", _count)("priceText", priceText)("addToCartButton",
                                                                                       addToCartButton)(
      "requirementsPanel", requirementsPanel)("requirementLevelText", requirementLevelText);
}

void LaptopProductShopUIElement::Start() {
  if (auto* b = addToCartButton.Get()) {
    eng::Ref<LaptopProductShopUIElement> self(this);
    click_ = b->onClick.Subscribe([self] {
      if (self) self->OnClickAddToCartButton();
    });
  }
}

// The lock is not stored apart: the active state of requirementsPanel, set by Initialize, is the
// record of it. An offer without that panel counts as unlocked.
bool LaptopProductShopUIElement::IsLocked() const { return requirementsPanel && requirementsPanel->activeSelf(); }

// Sets up a new offer and refreshes an old one alike. Switching the button on ends the switch-off
// that a press makes during the tutorial. With a null record the icon, texts and panels stay as
// they were.
void LaptopProductShopUIElement::Initialize(LaptopProductShopUIManager* manager, ProductData* record) {
  _uiManager = eng::Ref<LaptopProductShopUIManager>(manager);
  _productData = eng::RecordRef<ProductData>{record};
  if (auto* b = addToCartButton.Get()) b->SetInteractable(true);
  if (!record) return;
  if (auto* icon = productIconImage.Get()) icon->Show(record);
  const int units = record->StoreProductCount();
  if (auto* t = productCountText.Get()) t->text = "x" + LargeIntToString(units);
  if (auto* t = productNameText.Get()) t->text = record->DisplayName + " X" + std::to_string(units);
  RefreshPriceAndCountTexts();
  // Only the first required property counts; the level and the expansions do not lock goods.
  bool locked = false;
  std::string unlock;
  // An empty list or a null first entry leaves the offer unlocked.
  if (!record->AnyRequirementUnlockablePropertyDatas.empty()) {
    const UnlockablePropertyData* first = record->AnyRequirementUnlockablePropertyDatas.front().Get();
    if (first && !first->IsUnlocked()) {
      locked = true;
      unlock = "Unlock " + first->UnlockDisplayName;
    }
  }
  if (auto* t = requirementLevelText.Get()) {
    // Written also when unlocked, so a refreshed offer does not keep the message of a lock that
    // has since been opened.
    t->text = unlock;
    t->gameObject()->SetActive(locked);
  }
  game::Show(requirementsPanel, locked);
  game::Show(defaultPanel, !locked);
}

void LaptopProductShopUIElement::InitializeRefresh() { Initialize(_uiManager.Get(), _productData.Get()); }

void LaptopProductShopUIElement::RefreshPriceAndCountTexts() {
  ProductData* record = _productData.Get();
  if (!record) return;
  if (auto* t = priceText.Get()) t->text = Money(record->PackPriceCents() * _count);
}

void LaptopProductShopUIElement::OnClickAddToCartButton() {
  LaptopProductShopUIManager* shop = _uiManager.Get();
  ProductData* record = _productData.Get();
  // The lock is tested here as well because Initialize leaves the button interactable on a locked
  // offer.
  if (!shop || !record || IsLocked()) return;
  shop->AddProductDataToCart(record, _count);
  // While the guided first game runs each offer goes into the cart once.
  if (!DataManager::IsTutorialCompleted())
    if (auto* b = addToCartButton.Get()) b->SetInteractable(false);
}

// ---- a cart line --------------------------------------------------------------------------------

void LaptopCartItemUIElement::Fields(eng::FieldVisitor& v) {
  v("countText", countText)("nameText", nameText)("priceText", priceText);
}

// A pooled line may have shown furniture before, so the other record is cleared: at most one of
// the two is set at a time.
void LaptopCartItemUIElement::Initialize(ProductData* record, int count) {
  _productData = eng::RecordRef<ProductData>{record};
  _furnitureData = {};
  if (!record) return;
  if (auto* t = countText.Get()) t->text = "x" + LargeIntToString(count);
  if (auto* t = nameText.Get()) t->text = record->DisplayName;
  if (auto* t = priceText.Get()) t->text = Money(record->PackPriceCents() * count);
}

void LaptopCartItemUIElement::Initialize(FurnitureData* record, int count) {
  _furnitureData = eng::RecordRef<FurnitureData>{record};
  _productData = {};
  if (!record) return;
  if (auto* t = countText.Get()) t->text = "x" + LargeIntToString(count);
  if (auto* t = nameText.Get()) t->text = record->DisplayName;
  if (auto* t = priceText.Get()) t->text = Money(money::ToCents(record->BuyPrice) * count);
}

void LaptopCartItemUIElement::OnDestroyPoolObject() { world().Destroy(gameObject()); }

// ---- the page -----------------------------------------------------------------------------------

void LaptopProductShopUIManager::Fields(eng::FieldVisitor& v) {
  v("uiElementTemplate", uiElementTemplate)("uiElementsParent", uiElementsParent)("cartTotalPriceText",
                                                                                 cartTotalPriceText)(
      "buyAllCartButton", buyAllCartButton)("cartItemListParent", cartItemListParent)("cartEmptyInfo", cartEmptyInfo)(
      "resetCartButton", resetCartButton)("cartItemTemplate", cartItemTemplate);
}

void LaptopProductShopUIManager::Start() {
  eng::Ref<LaptopProductShopUIManager> self(this);
  if (auto* b = buyAllCartButton.Get())
    buy_ = b->onClick.Subscribe([self] {
      if (self) self->BuyAllCart();
    });
  if (auto* b = resetCartButton.Get())
    reset_ = b->onClick.Subscribe([self] {
      if (self) self->ResetCart();
    });
}

// Puts products in demand first; the stable sort keeps the incoming order inside both groups. If B
// and D of A, B, C, D are in demand, the result is B, D, A, C. The records must not be null, as
// the comparison dereferences them.
void LaptopProductShopUIManager::SortOffers(std::vector<ProductData*>& records) const {
  std::stable_sort(records.begin(), records.end(), [](const ProductData* a, const ProductData* b) {
    return IsOfferInDemand(*a) && !IsOfferInDemand(*b);
  });
}

LaptopProductShopUIElement* LaptopProductShopUIManager::OfferFor(const ProductData* record) const {
  for (auto& e : _uiElements)
    if (e && e->Data() == record) return e.Get();
  return nullptr;
}

void LaptopProductShopUIManager::Initialize(LaptopUIManager* window) {
  _uiManager = eng::Ref<LaptopUIManager>(window);
  gameObject()->SetActive(true);
  eng::GameObject* parent = uiElementsParent.Get();
  // While there are no offers, as on the first call or after a call that found no catalog, they
  // are built from scratch.
  if (_uiElements.empty()) {
    GlobalCatalogManager* catalog = GlobalCatalogManager::Instance();
    std::vector<ProductData*> records;
    if (catalog)
      for (auto& r : catalog->ProductDatas)
        if (r) records.push_back(r.Get());
    SortOffers(records);
    for (ProductData* record : records) {
      eng::data::SpawnOptions o;
      o.parent = parent;
      o.worldSpace = false;
      eng::GameObject* go = eng::data::Spawn(world(), uiElementTemplate, o);
      auto* offer = go ? go->GetComponent<LaptopProductShopUIElement>() : nullptr;
      if (!offer) {
        eng::Log::Error("The offer template " + uiElementTemplate + " has no LaptopProductShopUIElement");
        if (go) world().Destroy(go);
        continue;
      }
      go->SetName(record->ID);  // each offer's buttons have a path of their own
      offer->Initialize(this, record);
      _uiElements.push_back(eng::Ref<LaptopProductShopUIElement>(offer));
    }
  } else {
    // Offers that have gone are dropped, and the rest are sorted again since orders may have been
    // unlocked after the last showing.
    std::vector<LaptopProductShopUIElement*> offers;
    for (auto& e : _uiElements)
      if (e) offers.push_back(e.Get());
    std::stable_sort(offers.begin(), offers.end(), [](LaptopProductShopUIElement* a, LaptopProductShopUIElement* b) {
      return a->Data() && b->Data() && IsOfferInDemand(*a->Data()) && !IsOfferInDemand(*b->Data());
    });
    _uiElements.clear();
    for (auto* offer : offers) {
      offer->InitializeRefresh();
      // Sending the offers to the last place one after another leaves the children in sorted
      // order: B, D and A, each moved to the end in turn, finish as B, D, A.
      offer->gameObject()->SetSiblingIndex(int(offer->gameObject()->parent()->children().size()) - 1);
      _uiElements.push_back(eng::Ref<LaptopProductShopUIElement>(offer));
    }
  }
  ResetCart();
}

// Prefers a pooled line and otherwise spawns one from cartItemTemplate. The first fallback sets
// poolWarned_, which limits the error to one message and also makes ReturnCartLine destroy lines.
// Can return null, so callers must check.
LaptopCartItemUIElement* LaptopProductShopUIManager::TakeCartLine() {
  ObjectPoolingManager* pools =
      GameManager::HasInstance() ? GameManager::Instance()->objectPoolingManager.Get() : nullptr;
  if (pools)
    if (auto* line = pools->GetItem<LaptopCartItemUIElement>()) return line;
  if (!poolWarned_) {
    poolWarned_ = true;
    eng::Log::Error("No pool of cart lines; the lines are made and destroyed one by one");
  }
  eng::GameObject* go = eng::data::Spawn(world(), cartItemTemplate);
  return go ? go->GetComponent<LaptopCartItemUIElement>() : nullptr;
}

void LaptopProductShopUIManager::ReturnCartLine(LaptopCartItemUIElement* line) {
  if (!line) return;
  ObjectPoolingManager* pools =
      GameManager::HasInstance() ? GameManager::Instance()->objectPoolingManager.Get() : nullptr;
  // A spawned line did not come from the pool, so after the first fallback nothing is released to
  // it any more.
  if (pools && !poolWarned_) {
    // Back under the pool, out of the cart's layout.
    line->gameObject()->SetParent(pools->gameObject(), false);
    pools->Release<LaptopCartItemUIElement>(line);
  } else {
    world().Destroy(line->gameObject());
  }
}

void LaptopProductShopUIManager::AddProductDataToCart(ProductData* record, int count) {
  if (!record || count <= 0) return;
  for (int i = 0; i < count; ++i) _productDatasOnCart.push_back(eng::RecordRef<ProductData>{record});
  RefreshCartUI();
  LaptopCartItemUIElement* line = nullptr;
  for (auto& l : _cartItemUIElements)
    if (l && l->GetProductData() == record) line = l.Get();
  if (!line) {
    line = TakeCartLine();
    if (!line) return;
    _cartItemUIElements.push_back(eng::Ref<LaptopCartItemUIElement>(line));
  }
  line->gameObject()->SetParent(cartItemListParent.Get(), false);
  line->transform()->SetLocalScale(eng::Vec3(1));
  line->gameObject()->SetName(record->ID);
  // Counted from the cart list, not added to the old figure: after two presses of one pack the
  // line shows a count of 2 and twice the pack price.
  const int inCart = int(std::count_if(_productDatasOnCart.begin(), _productDatasOnCart.end(),
                                       [record](const eng::RecordRef<ProductData>& r) { return r.Get() == record; }));
  line->Initialize(record, inCart);
}

// The refresh comes last because it reads the list; before the clear it would still show the old
// total.
void LaptopProductShopUIManager::ResetCart() {
  for (auto& l : _cartItemUIElements) ReturnCartLine(l.Get());
  _cartItemUIElements.clear();
  _productDatasOnCart.clear();
  RefreshCartUI();
}

// Whole cents add up without rounding: 1250 + 1250 + 499 gives 2999. An entry whose record is gone
// adds nothing.
int64_t LaptopProductShopUIManager::GetCartTotalCents() const {
  int64_t cents = 0;
  for (auto& r : _productDatasOnCart)
    if (r) cents += r->PackPriceCents();
  return cents;
}

float LaptopProductShopUIManager::GetCartTotalPrice() const { return money::FromCents(GetCartTotalCents()); }

void LaptopProductShopUIManager::RefreshCartUI() {
  if (auto* t = cartTotalPriceText.Get()) {
    t->text = Money(GetCartTotalCents());
    eng::Transform* tt = t->transform();
    // Quick presses overlap the punch. Ending the old one and setting the scale back to 1 makes
    // the new punch start from the true size, so the text does not creep larger.
    eng::tween::Tweens::Kill(tt);
    tt->SetLocalScale(eng::Vec3(1));
    eng::tween::PunchScale(tt, eng::Vec3(0.25f), 0.25f, 10, 1.f);
  }
  Show(cartEmptyInfo, _productDatasOnCart.empty());
  if (auto* b = resetCartButton.Get()) b->SetInteractable(!_productDatasOnCart.empty());
  RefreshBuyAllCartButton(DataManager::Currency());
}

// Having exactly the total is enough. Against 2999 cents, 3000 enables the button, while 2998
// disables it and turns the total red. An empty cart disables the button too, but its total stays
// white.
void LaptopProductShopUIManager::RefreshBuyAllCartButton(float currency) {
  const bool canBuy = !_productDatasOnCart.empty() && money::ToCents(currency) >= GetCartTotalCents();
  if (auto* b = buyAllCartButton.Get()) b->SetInteractable(canBuy);
  if (auto* t = cartTotalPriceText.Get()) t->color = (_productDatasOnCart.empty() || canBuy) ? kWhite : kRed;
}

bool LaptopProductShopUIManager::BuyAllCart() {
  const int64_t total = GetCartTotalCents();
  // Checked again here because the money may have dropped since the button was last worked out.
  if (_productDatasOnCart.empty() || DataManager::CurrencyCents() < total) return false;
  // Tested before the event and the payment, so a refused order costs nothing.
  Laptop* laptop = _uiManager ? _uiManager->GetLaptop() : nullptr;
  if (!laptop || !laptop->CanOrder()) {
    eng::Log::Error("The cart cannot be ordered: no laptop or no order manager; nothing is bought");
    return false;
  }
  BuyAllAction();
  // The money and the order land in this frame's writes together.
  DataManager::AddCurrencyCents(-total);
  if (GameManager::HasInstance())
    if (AudioManager* audio = GameManager::Instance()->audioManager.Get()) audio->PlayCheckoutAudio();
  // Copied out before ResetCart empties the cart; two packs of a product appear twice.
  std::vector<ProductData*> products;
  for (auto& r : _productDatasOnCart)
    if (r) products.push_back(r.Get());
  laptop->NewPacksOrdered(products);
  ResetCart();
  return true;
}

// Applies to locked offers too; their presses are still refused by OnClickAddToCartButton.
void LaptopProductShopUIManager::SetAddButtonsInteractable(bool on) {
  for (auto& e : _uiElements)
    if (e && e->AddToCartButton()) e->AddToCartButton()->SetInteractable(on);
}

}  // namespace game
