#pragma once
// The pack panel of the HUD, shown while the player carries a product pack: the open, close and
// stock buttons and one notice about the aimed shelf (it takes other goods, it is full, it holds
// something else, the pack is empty, or a hint that products can go here).
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"

namespace eng::ui {
class Button;
}

namespace game {

class PlayerProductsPackManager;
class ProductsPack;

class ProductsPackUIManager : public eng::Component {
  TYPE_INFO(ProductsPackUIManager, eng::Component)
 public:
  eng::Ref<PlayerProductsPackManager> _productsPackManager;
  eng::Ref<ProductsPack> _productsPack;
  eng::Ref<eng::GameObject> productsPackPanel;
  eng::Ref<eng::ui::Button> buttonOpenThePack, buttonCloseThePack, buttonPutProductToShelf;
  eng::Ref<eng::GameObject> IncorrectShelfObject, arrangeProductsInfoObject, outOffProductInfoObject,
      shelfFullInfoObject, NotSameProduct;

  void Fields(eng::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // The interface registry's panel, else the first made.
  static ProductsPackUIManager* Instance();

  void Initialize(PlayerProductsPackManager* manager, ProductsPack* pack);
  void RefreshButtons();
  void OnClickOpenThePackButton();
  void OnClickCloseThePackButton();
  void OnClickArrangeButton();

 private:
  eng::Event<>::Subscription open_, close_, put_;
};

}  // namespace game
