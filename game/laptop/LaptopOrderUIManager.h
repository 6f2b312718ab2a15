#pragma once
// The order list: one tracking element per pending delivery. Each element counts its order down
// in wall-clock time, refreshing its "MM:SS" once a second; in the last five seconds every
// refresh calls the van; at zero it reports the order due, once, and goes. The wait can be cut
// short for energy, or after a rewarded advertisement where the game has an advertising layer
// (RewardedAds); neither does anything once the order has been reported.
//
// The list lives in the HUD, so it counts while the laptop window is closed; the window borrows
// it while open (Dock).
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "game/laptop/LaptopOrder.h"

namespace eng::ui {
class Button;
class Image;
class Text;
}  // namespace eng::ui

namespace game {

class LaptopOrderManager;
class LaptopOrderUIManager;

class LaptopOrderUIElement : public eng::Component {
  TYPE_INFO(LaptopOrderUIElement, eng::Component)
 public:
  static constexpr float TimerRefreshTimeSpan = 1.f;
  // The van is called at every refresh from this many seconds before the order is due.
  static constexpr double kCarLead = 5.0;

  eng::Ref<LaptopOrderUIManager> _uiManager;
  std::string _orderID;
  WallTime _completeTime{};
  bool _isCompleted = false;
  eng::Ref<eng::ui::Text> timerText;
  eng::Ref<eng::ui::Button> energyButton;
  eng::Ref<eng::ui::Text> energyText;
  int energyAmountToSpeedUp = 5;
  bool _isSubToCurrencyChange = false;
  eng::Ref<eng::ui::Button> rwButton;
  float _timeLeftForTimerRefresh = 0;
  // What the order holds, and how much of the wait has passed (a horizontal fill).
  eng::Ref<eng::ui::Text> titleText, detailText;
  eng::Ref<eng::ui::Image> progressFill;

  void Fields(eng::FieldVisitor& v) override;
  void Start() override;
  // The countdown: once a frame, after every update.
  void LateUpdate() override;

  const std::string& OrderID() const { return _orderID; }
  bool IsCompleted() const { return _isCompleted; }

  void Initialize(LaptopOrderUIManager* manager, const LaptopOrder& order);
  void RefreshEnergyButton(int energy);
  void RefreshTimer();
  void Completed();
  void SpeedUpComplete() { Completed(); }
  void OnClickEnergyButton();
  void OnClickRewardedButton();

  // "MM:SS" of the whole seconds left, rounded up (65.4 s reads 01:06).
  static std::string TimerString(double secondsLeft);

 private:
  double wait_ = 0;  // the longest wait seen, for the progress fill
  eng::Event<int>::Subscription energySub_;
  eng::Event<>::Subscription energyClick_, rwClick_;
};

class LaptopOrderUIManager : public eng::Component {
  TYPE_INFO(LaptopOrderUIManager, eng::Component)
 public:
  eng::Ref<LaptopOrderManager> _manager;
  std::string uiElementTemplate = "LaptopOrderElement";
  eng::Ref<eng::GameObject> uiElementsParent;
  // Shown while there is at least one pending order.
  eng::Ref<eng::GameObject> header;

  void Fields(eng::FieldVisitor& v) override;
  void Awake() override;
  void LateUpdate() override;

  LaptopOrderManager* Manager() const { return _manager.Get(); }
  // Elements for the orders, in list order (once, when the order manager starts).
  void Initialize(LaptopOrderManager* manager, const std::vector<LaptopOrder>& orders);
  LaptopOrderUIElement* AddNewOrderUIElement(const LaptopOrder& order);
  // The element reports its order due: the manager delivers it and the element goes.
  void AnOrderCompleted(LaptopOrderUIElement* element);
  // Every element goes (the orders were dropped).
  void Clear();
  std::vector<LaptopOrderUIElement*> Elements() const;
  LaptopOrderUIElement* ElementFor(const std::string& orderId) const;

  // Into `dock` (filling it), or with null back to where it was authored.
  void Dock(eng::GameObject* dock);
  bool IsDocked() const { return docked_; }

 private:
  struct Place {
    eng::Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  };
  eng::Ref<eng::GameObject> home_;
  Place homePlace_{};
  bool docked_ = false;
};

}  // namespace game
