#pragma once
#include "engine/core/Event.h"
#include "game/core/SingletonComponent.h"

namespace game {

class LaptopUIManager;
class ProductsPackUIManager;

// The interface registry: panels follow the game state; the game's panels are reached here.
class UIManager : public SingletonComponent<UIManager> {
  TYPE_INFO(UIManager, SingletonComponent<UIManager>)
 public:
  void Initialize();
  eng::Ref<eng::GameObject> mainMenu, gamePlay, levelEnd;
  eng::Ref<game::LaptopUIManager> LaptopUIManager;
  eng::Ref<game::ProductsPackUIManager> ProductsPackUIManager;
  // The HUD's list of customers' complaint bubbles (hidden while the laptop is open).
  eng::Ref<eng::GameObject> MessageBubbleInfoLabelsScrollViewObject;
  void Fields(eng::FieldVisitor& v) override;

 private:
  void OnStateChanged();
  eng::Event<>::Subscription sub_;
};

}  // namespace game
