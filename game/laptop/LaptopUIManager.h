#pragma once
// The laptop window: a full-screen window with five pages (goods, furniture, decor, upgrades,
// bank) picked by its category buttons. From its creation until the first opening `canvasGroup`
// keeps it laid out but invisible and inert; closed, its body is inactive. Opening fades the
// background in and slides the window up from below (0.5 s); the player is frozen while it is
// open and moves again when it closes (the close button, or Escape).
//
// The order list (the tracking elements of the pending deliveries) is not a page: it must keep
// counting while the window is closed. It sits in the HUD and moves into the window's
// `ordersDock` while the window is open (LaptopOrderUIManager::Dock).
//
// Reached as LaptopUIManager::Instance() (the interface registry's, else the first made).
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/routine/Routine.h"

namespace eng::ui {
class Button;
class CanvasGroup;
class Image;
class RectTransform;
class ScrollRect;
class Text;
}  // namespace eng::ui

namespace game {

class Laptop;
class LaptopUIManager;
class LaptopProductShopUIManager;
class LaptopOrderUIManager;

// A category button of the window: its look pressed (the page is shown) or not, and whether the
// category is offered at all.
class LaptopMainCategoryButton : public eng::Component {
  TYPE_INFO(LaptopMainCategoryButton, eng::Component)
 public:
  eng::Ref<eng::ui::Button> button;
  // The visible content; hidden: the category is not offered.
  eng::Ref<eng::GameObject> innerGroup;
  // Enabled, each hides one look: `hiderCanvasGroup` the normal look, `pressedHiderCanvasGroup`
  // the pressed one.
  eng::Ref<eng::ui::CanvasGroup> hiderCanvasGroup;
  eng::Ref<eng::ui::CanvasGroup> pressedHiderCanvasGroup;

  void Fields(eng::FieldVisitor& v) override;
  eng::ui::Button* Button() const { return button.Get(); }
  void Pressed();
  void Unpressed();
  void DisableTheButton();
  void EnableTheButton();
  bool IsPressed() const { return pressed_; }
  bool IsOffered() const;

 private:
  bool pressed_ = false;
};

// A tab inside a page: its background, icon and (side tabs) label move to their pressed or
// released reference points; a side tab's extra text shows only while pressed.
class LaptopTopCategoryButton : public eng::Component {
  TYPE_INFO(LaptopTopCategoryButton, eng::Component)
 public:
  eng::Ref<eng::Transform> background, backgroundDefaultPoint, backgroundTargetPoint;
  eng::Ref<eng::Transform> icon, iconDefaultPoint, iconTargetPoint;

  void Fields(eng::FieldVisitor& v) override;
  void Initialize(LaptopUIManager* manager);
  void OnClickButton();
  void ReleaseButton();
  bool IsPressed() const { return _isPressed; }
  eng::ui::Button* GetButton();

 protected:
  virtual void Place();
  static void MoveTo(const eng::Ref<eng::Transform>& what, const eng::Ref<eng::Transform>& point);
  eng::Ref<LaptopUIManager> _laptopUIManager;
  eng::Ref<eng::ui::Button> _button;
  bool _isPressed = false;
};

class LaptopSideCategoryButton : public LaptopTopCategoryButton {
  TYPE_INFO(LaptopSideCategoryButton, LaptopTopCategoryButton)
 public:
  eng::Ref<eng::Transform> text, textDefaultPoint, textTargetPoint;
  eng::Ref<eng::GameObject> sideTextObject;
  void Fields(eng::FieldVisitor& v) override;

 protected:
  void Place() override;
};

class LaptopUIManager : public eng::Component {
  TYPE_INFO(LaptopUIManager, eng::Component)
 public:
  enum Page { kGroceries = 0, kFurniture = 1, kUpgrades = 2, kBank = 3 };
  static constexpr float kOpenDuration = 0.5f;

  eng::Ref<Laptop> _laptop;
  eng::Ref<eng::ui::CanvasGroup> canvasGroup;
  eng::Ref<eng::ui::Image> backgroundImage;
  // The window's body (active while open) and the part of it that slides in.
  eng::Ref<eng::GameObject> windowBody;
  eng::Ref<eng::ui::RectTransform> groupRectTransform;
  eng::Ref<eng::GameObject> exitButtonObject;
  eng::Ref<eng::GameObject> mainPanel, groceryPanel, furniturePanel, furnitureAccesoryPanel, upgradePanel, bankPanel;
  // In the order the tutorial counts them: 0 goods, 1 furniture, 2 upgrades, then the bank.
  std::vector<eng::Ref<LaptopMainCategoryButton>> mainCategoryButtons;
  eng::Ref<LaptopMainCategoryButton> groceryButton, furnitureButton, furnitureAccesoryButton, upgradeButton, bankButton;
  eng::Ref<eng::ui::ScrollRect> bankScrollRect;
  // Where the order list goes while the window is open.
  eng::Ref<eng::GameObject> ordersDock;
  eng::Ref<LaptopOrderUIManager> orderPage;
  // The player's money and energy in the window's top bar.
  eng::Ref<eng::ui::Text> moneyText, energyText;
  int _mainPanelNo = 0;
  bool _isShortcuted = false;

  void Fields(eng::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  static LaptopUIManager* Instance();

  Laptop* GetLaptop() const { return _laptop.Get(); }
  eng::GameObject* ExitButtonObject() const { return exitButtonObject.Get(); }
  const std::vector<eng::Ref<LaptopMainCategoryButton>>& MainCategoryButtons() const { return mainCategoryButtons; }
  LaptopProductShopUIManager* ProductShop() const { return _productShopUIManager.Get(); }
  // The window body is up and the creation group no longer hides it.
  bool IsOpen() const;
  // The page shown now (-1: the main page or none).
  int ShownPage() const { return shownPage_; }

  void Show(Laptop* laptop);
  void Hide();
  void ShowMainPanel();
  void SetMainPanel(int no) { _mainPanelNo = no; }
  void ShowGroceryPanel();
  void ShowFurniturePanel();
  void ShowFurnitureAccesoryPanel();
  void ShowUpgradePanel();
  void ShowBankPanel();
  void ShowBankPanelFromShortcut();
  void AddValueToBankScrollBar(float v);
  void DisableProductsUIElementsAddToCartButtons();
  void EnableProductsUIElementsAddToCartButtons();
  // The pages are set up (the first frames once the level is up).
  bool IsReady() const { return ready_; }

 private:
  eng::Routine FirstFrames();
  void ShowOnly(eng::GameObject* page, LaptopMainCategoryButton* pressed, int pageNo);
  void RefreshWallet();
  eng::Ref<LaptopProductShopUIManager> _productShopUIManager;
  float _defaultBackgroundAlpha = 1;
  eng::Vec3 groupLocalPosition_{0, 0, 0};
  bool ready_ = false;
  int shownPage_ = -1;
  std::vector<eng::Event<>::Subscription> clicks_;
  eng::Event<float>::Subscription moneySub_;
  eng::Event<int>::Subscription energySub_;
};

}  // namespace game
