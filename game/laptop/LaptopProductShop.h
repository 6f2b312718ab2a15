#pragma once
// The goods page of the laptop: every product of the catalog offered by the pack, a cart with
// one line per product, the running total and the buy button. Buying takes the total from the
// player's money and turns the cart into one delivery order, both in the same frame (so one
// commit of the save holds both, or neither). Totals are summed in cents.
//
// The cart is emptied whenever the page is set up again (opening the goods page, the window's
// first frames) and after each purchase; closing the window alone keeps it. The buy button is
// worked out again only when the cart changes or the page is set up.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/data/Record.h"
#include "game/core/CatalogRecords.h"
#include "game/core/ObjectPoolingManager.h"

namespace eng::ui {
class Button;
class Image;
class Text;
}  // namespace eng::ui

namespace game {

class LaptopUIManager;
class LaptopProductShopUIManager;

// The little picture of a product on an offer: the glyph of its kind (rolls, a bottle, a toilet)
// on a tile of the product's colour.
class ProductIconView : public eng::Component {
  TYPE_INFO(ProductIconView, eng::Component)
 public:
  eng::Ref<eng::ui::Image> tile;
  eng::Ref<eng::GameObject> paperGlyph, soapGlyph, toiletGlyph;
  // Parts of the glyphs painted in the product's colour.
  std::vector<eng::Ref<eng::ui::Image>> tinted;
  void Fields(eng::FieldVisitor& v) override;
  void Show(const ProductData* record);
};

// One offer: a pack of one product.
class LaptopProductShopUIElement : public eng::Component {
  TYPE_INFO(LaptopProductShopUIElement, eng::Component)
 public:
  eng::Ref<LaptopProductShopUIManager> _uiManager;
  eng::Ref<eng::GameObject> defaultPanel;
  eng::Ref<ProductIconView> productIconImage;
  eng::Ref<eng::ui::Text> productNameText, productCountText;
  int _count = 1;  // packs added per press
  eng::Ref<eng::ui::Text> priceText;
  eng::Ref<eng::ui::Button> addToCartButton;
  eng::RecordRef<ProductData> _productData;
  eng::Ref<eng::GameObject> requirementsPanel;
  eng::Ref<eng::ui::Text> requirementLevelText;

  void Fields(eng::FieldVisitor& v) override;
  void Start() override;

  ProductData* Data() const { return _productData.Get(); }
  eng::ui::Button* AddToCartButton() const { return addToCartButton.Get(); }
  bool IsLocked() const;

  void Initialize(LaptopProductShopUIManager* manager, ProductData* record);
  void InitializeRefresh();
  void RefreshPriceAndCountTexts();
  void OnClickAddToCartButton();

 private:
  eng::Event<>::Subscription click_;
};

// One cart line: a product (or a piece of furniture), how many packs, what they cost. Taken from
// the object pool and given back to it.
class LaptopCartItemUIElement : public eng::Component, public IPoolable {
  TYPE_INFO(LaptopCartItemUIElement, eng::Component)
 public:
  eng::RecordRef<ProductData> _productData;
  eng::RecordRef<FurnitureData> _furnitureData;
  eng::Ref<eng::ui::Text> countText, nameText, priceText;

  void Fields(eng::FieldVisitor& v) override;
  ProductData* GetProductData() const { return _productData.Get(); }
  FurnitureData* GetFurnitureData() const { return _furnitureData.Get(); }
  void Initialize(ProductData* record, int count);
  void Initialize(FurnitureData* record, int count);

  eng::GameObject* worldObject() override { return gameObject(); }
  void OnTakeFromPool(ObjectPool*) override {}
  void OnReturnToPool() override {}
  void OnDestroyPoolObject() override;
};

class LaptopProductShopUIManager : public eng::Component {
  TYPE_INFO(LaptopProductShopUIManager, eng::Component)
 public:
  eng::Ref<LaptopUIManager> _uiManager;
  std::string uiElementTemplate = "LaptopProductOffer";
  std::vector<eng::Ref<LaptopProductShopUIElement>> _uiElements;
  eng::Ref<eng::GameObject> uiElementsParent;
  eng::Ref<eng::ui::Text> cartTotalPriceText;
  std::vector<eng::RecordRef<ProductData>> _productDatasOnCart;
  eng::Ref<eng::ui::Button> buyAllCartButton;
  bool _isSubToCurrencyChange = false;
  // Raised on a purchase that goes ahead, before the money is taken.
  eng::Event<> BuyAllAction;
  eng::Ref<eng::GameObject> cartItemListParent;
  std::vector<eng::Ref<LaptopCartItemUIElement>> _cartItemUIElements;
  // Shown while the cart is empty; the button that empties it.
  eng::Ref<eng::GameObject> cartEmptyInfo;
  eng::Ref<eng::ui::Button> resetCartButton;
  // The cart line template when there is no pool for it.
  std::string cartItemTemplate = "LaptopCartLine";

  void Fields(eng::FieldVisitor& v) override;
  void Start() override;

  const std::vector<eng::Ref<LaptopProductShopUIElement>>& UIElements() const { return _uiElements; }
  const std::vector<eng::RecordRef<ProductData>>& ProductDatasOnCart() const { return _productDatasOnCart; }
  eng::ui::Button* BuyAllCartButton() const { return buyAllCartButton.Get(); }
  LaptopProductShopUIElement* OfferFor(const ProductData* record) const;
  const std::vector<eng::Ref<LaptopCartItemUIElement>>& CartLines() const { return _cartItemUIElements; }

  void Initialize(LaptopUIManager* window);
  void AddProductDataToCart(ProductData* record, int count);
  void ResetCart();
  void RefreshCartUI();
  float GetCartTotalPrice() const;
  int64_t GetCartTotalCents() const;
  void RefreshBuyAllCartButton(float currency);
  // False, changing nothing, when the money does not cover the total or there is nothing to buy
  // or nowhere to order it.
  bool BuyAllCart();
  void SetAddButtonsInteractable(bool on);

 private:
  void SortOffers(std::vector<ProductData*>& records) const;
  LaptopCartItemUIElement* TakeCartLine();
  void ReturnCartLine(LaptopCartItemUIElement* line);
  eng::Event<>::Subscription buy_, reset_;
  bool poolWarned_ = false;
};

// Whether an offer of this product is listed first: one of the customer orders that want it is
// open to the shop.
bool IsOfferInDemand(const ProductData& record);

}  // namespace game
