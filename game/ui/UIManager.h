#pragma once
#include "engine/core/Event.h"
#include "game/core/SingletonComponent.h"

namespace game {

// The interface registry: panels follow the game state.
class UIManager : public SingletonComponent<UIManager> {
  TYPE_INFO(UIManager, SingletonComponent<UIManager>)
 public:
  void Initialize();
  eng::Ref<eng::GameObject> mainMenu, gamePlay, levelEnd;
  void Fields(eng::FieldVisitor& v) override { v("mainMenu", mainMenu)("gamePlay", gamePlay)("levelEnd", levelEnd); }

 private:
  void OnStateChanged();
  eng::Event<>::Subscription sub_;
};

}  // namespace game
