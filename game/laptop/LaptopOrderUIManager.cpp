/*
 * Shows the waiting orders as a list of elements and runs their countdowns. Each element compares
 * its due time with the wall clock, calls the van near the end and finishes through Completed(),
 * whether the time ran out, energy was paid or an ad was watched. The list then destroys the
 * element and tells the order manager, which delivers. `_isCompleted` guards all these ways, so
 * that an order is not reported twice. The whole list can also be moved into a dock and put back
 * in its first place.
 */
#include "game/laptop/LaptopOrderUIManager.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/data/Prefab.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/core/DataManager.h"
#include "game/core/Extensions.h"
#include "game/laptop/CargoCar.h"
#include "game/laptop/LaptopOrderManager.h"
#include "game/services/RewardedAds.h"

namespace game {
REGISTER_COMPONENT(LaptopOrderUIElement)
REGISTER_COMPONENT(LaptopOrderUIManager)

namespace {
const eng::Color kWhite{1, 1, 1, 1};
const eng::Color kRed{1, 0, 0, 1};
}  // namespace

// ---- an element ---------------------------------------------------------------------------------

void LaptopOrderUIElement::Fields(eng::FieldVisitor& v) {
  v("timerText", timerText)("energyButton", energyButton)("energyText", energyText)(
      "energyAmountToSpeedUp", energyAmountToSpeedUp)("rwButton", rwButton)("titleText", titleText)(
      "detailText", detailText)("progressFill", progressFill);
}

void LaptopOrderUIElement::Start() {
  // The click handlers hold a Ref and test it, so they do not rely on the element still being
  // there.
  eng::Ref<LaptopOrderUIElement> self(this);
  if (auto* b = energyButton.Get())
    energyClick_ = b->onClick.Subscribe([self] {
      if (self) self->OnClickEnergyButton();
    });
  if (auto* b = rwButton.Get())
    rwClick_ = b->onClick.Subscribe([self] {
      if (self) self->OnClickRewardedButton();
    });
}

std::string LaptopOrderUIElement::TimerString(double secondsLeft) {
  // Rounds up: 4.2 s gives 00:05 and 125 s gives 02:05. Minutes do not roll over into hours, so
  // 3725 s gives 62:05. The 1e-9 keeps a value a hair above 5 from showing as 6.
  const long s = secondsLeft <= 0 ? 0 : long(std::ceil(secondsLeft - 1e-9));
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02ld:%02ld", s / 60, s % 60);
  return buf;
}

void LaptopOrderUIElement::Initialize(LaptopOrderUIManager* manager, const LaptopOrder& order) {
  _uiManager = eng::Ref<LaptopOrderUIManager>(manager);
  _orderID = order.ID;
  _completeTime = order.CompleteTime;
  _isCompleted = false;
  // Zero makes the first LateUpdate() refresh the timer at once.
  _timeLeftForTimerRefresh = 0;
  // Measured from now and not from the purchase: an order loaded with 20 s left starts with an
  // empty bar and fills it over those 20 s.
  wait_ = std::max(0.0, order.SecondsLeft(eng::Time::UtcNow()));
  if (auto* t = energyText.Get()) t->text = LargeIntToString(energyAmountToSpeedUp);
  if (auto* t = titleText.Get()) {
    // "Order_3" is shown as "Order 3"; an ID without an underscore is shown whole.
    const size_t sep = order.ID.find('_');
    t->text = "Order " + (sep == std::string::npos ? order.ID : order.ID.substr(sep + 1));
  }
  if (auto* t = detailText.Get()) {
    const size_t packs = order.ProductDatas.size() + order.FurnitureDatas.size();
    t->text = packs == 1 ? "1 box" : std::to_string(packs) + " boxes";
  }
  // The flag keeps a repeated Initialize() from subscribing again.
  if (!_isSubToCurrencyChange) {
    _isSubToCurrencyChange = true;
    eng::Ref<LaptopOrderUIElement> self(this);
    energySub_ = DataManager::OnEnergyCurrencyUpdated().Subscribe([self](int energy) {
      if (self) self->RefreshEnergyButton(energy);
    });
  }
  RefreshEnergyButton(DataManager::EnergyCurrency());
  if (auto* rw = rwButton.Get()) rw->gameObject()->SetActive(RewardedAds::Active());
}

void LaptopOrderUIElement::RefreshEnergyButton(int energy) {
  auto* b = energyButton.Get();
  if (!b) return;
  // A completed order also counts as not payable, so its button is off and its price red however
  // much energy there is.
  const bool can = energy >= energyAmountToSpeedUp && !_isCompleted;
  b->SetInteractable(can);
  if (auto* t = energyText.Get()) t->color = can ? kWhite : kRed;
}

void LaptopOrderUIElement::LateUpdate() {
  if (_isCompleted) return;
  if (_timeLeftForTimerRefresh > 0) {
    // Frame time only paces the refresh. The time left comes from the wall clock in
    // RefreshTimer(), so errors do not add up.
    _timeLeftForTimerRefresh -= eng::Time::deltaTime();
    return;
  }
  RefreshTimer();
  _timeLeftForTimerRefresh = TimerRefreshTimeSpan;
}

void LaptopOrderUIElement::RefreshTimer() {
  if (_isCompleted) return;
  const double t = std::chrono::duration<double>(_completeTime - eng::Time::UtcNow()).count();
  LaptopOrderManager* orders = _uiManager ? _uiManager->Manager() : nullptr;
  // This repeats on each refresh in the last kCarLead seconds; the van ignores triggers while it
  // is on its round.
  if (t <= kCarLead && orders) orders->TriggerCargoCar();
  // The bar shows the share of the wait that has passed: wait_ = 20 and t = 5 give 1 - 0.25 =
  // 0.75. An order already due at Initialize() has no wait to divide by and shows a full bar.
  if (auto* fill = progressFill.Get())
    fill->fillAmount = wait_ > 0 ? float(std::clamp(1.0 - t / wait_, 0.0, 1.0)) : 1.f;
  if (t <= 0) {
    if (auto* text = timerText.Get()) text->text = TimerString(0);
    Completed();
    return;
  }
  if (auto* text = timerText.Get()) text->text = TimerString(t);
}

void LaptopOrderUIElement::Completed() {
  if (_isCompleted) return;
  // Set before the calls below, so that the button is switched off and a second way of finishing
  // stops at the test above.
  _isCompleted = true;
  RefreshEnergyButton(DataManager::EnergyCurrency());
  if (LaptopOrderUIManager* m = _uiManager.Get()) m->AnOrderCompleted(this);
}

void LaptopOrderUIElement::OnClickEnergyButton() {
  if (_isCompleted) return;
  const int energy = DataManager::EnergyCurrency();
  if (energy < energyAmountToSpeedUp) return;
  // The energy and the delivery land in this frame's writes together.
  DataManager::SetEnergyCurrency(energy - energyAmountToSpeedUp);
  Completed();
}

void LaptopOrderUIElement::OnClickRewardedButton() {
  if (_isCompleted) return;
  auto& show = RewardedAds::Get().showRewarded;
  // With no ad function set, the order completes at once.
  if (!show) {
    Completed();
    return;
  }
  eng::Ref<LaptopOrderUIElement> self(this);
  show("OrderSpeedUp", [self](bool success) {
    // By the time the ad ends, the countdown may have finished the order or the element may be
    // gone, so both are tested again.
    if (success && self && !self->_isCompleted) self->Completed();
  });
}

// ---- the list -----------------------------------------------------------------------------------

void LaptopOrderUIManager::Fields(eng::FieldVisitor& v) {
  v("uiElementTemplate", uiElementTemplate)("uiElementsParent", uiElementsParent)("header", header);
}

void LaptopOrderUIManager::Awake() {
  // The first parent and placement are kept here for Dock() to restore.
  home_ = eng::Ref<eng::GameObject>(gameObject()->parent());
  if (auto* rt = GetComponent<eng::ui::RectTransform>())
    homePlace_ = {rt->anchorMin, rt->anchorMax, rt->pivot, rt->anchoredPosition, rt->sizeDelta};
  if (auto* h = header.Get()) h->SetActive(false);
}

void LaptopOrderUIManager::LateUpdate() {
  eng::GameObject* h = header.Get();
  eng::GameObject* parent = uiElementsParent.Get();
  if (!h || !parent) return;
  // Worked out anew each frame from the elements themselves, so the header goes with the last open
  // order however that one ended. Children being destroyed can still be in the list and are passed
  // over.
  bool any = false;
  for (eng::GameObject* ch : parent->children())
    if (!ch->IsDestroying())
      if (auto* e = ch->GetComponent<LaptopOrderUIElement>(); e && !e->IsCompleted()) any = true;
  if (h->activeSelf() != any) h->SetActive(any);
}

std::vector<LaptopOrderUIElement*> LaptopOrderUIManager::Elements() const {
  std::vector<LaptopOrderUIElement*> out;
  if (eng::GameObject* parent = uiElementsParent.Get())
    for (eng::GameObject* ch : parent->children())
      if (!ch->IsDestroying())
        if (auto* e = ch->GetComponent<LaptopOrderUIElement>()) out.push_back(e);
  return out;
}

LaptopOrderUIElement* LaptopOrderUIManager::ElementFor(const std::string& orderId) const {
  for (auto* e : Elements())
    if (e->OrderID() == orderId) return e;
  return nullptr;
}

void LaptopOrderUIManager::Initialize(LaptopOrderManager* manager, const std::vector<LaptopOrder>& orders) {
  _manager = eng::Ref<LaptopOrderManager>(manager);
  for (auto& o : orders) AddNewOrderUIElement(o);
}

LaptopOrderUIElement* LaptopOrderUIManager::AddNewOrderUIElement(const LaptopOrder& order) {
  // Covers an order added before Initialize() has set the manager.
  if (!_manager) _manager = eng::Ref<LaptopOrderManager>(LaptopOrderManager::Instance());
  eng::data::SpawnOptions o;
  o.parent = uiElementsParent ? uiElementsParent.Get() : gameObject();
  o.worldSpace = false;
  eng::GameObject* go = eng::data::Spawn(world(), uiElementTemplate, o);
  auto* element = go ? go->GetComponent<LaptopOrderUIElement>() : nullptr;
  if (!element) {
    eng::Log::Error("The order element template " + uiElementTemplate + " has no LaptopOrderUIElement; " + order.ID +
                    " is not tracked");
    // A spawned object without the component would otherwise stay in the list as an entry nobody
    // updates.
    if (go) world().Destroy(go);
    return nullptr;
  }
  go->SetName(order.ID);
  element->Initialize(this, order);
  if (auto* h = header.Get()) h->SetActive(true);
  return element;
}

void LaptopOrderUIManager::AnOrderCompleted(LaptopOrderUIElement* element) {
  if (!element) return;
  // The ID is read while the element is still there; the order manager needs it after the Destroy
  // call.
  const std::string id = element->OrderID();
  world().Destroy(element->gameObject());
  if (LaptopOrderManager* m = _manager.Get()) m->AnOrderCompleted(id);
}

void LaptopOrderUIManager::Clear() {
  for (auto* e : Elements()) {
    // Marking the element completed stops its countdown, and an ad that ends later, from reporting
    // a dropped order as due.
    e->_isCompleted = true;
    world().Destroy(e->gameObject());
  }
}

// With a dock, the list becomes its child and stretches over it: anchors at opposite corners and
// no extra size. With null it returns to the parent and the placement saved in Awake(); if that
// parent is gone, only the placement is restored.
void LaptopOrderUIManager::Dock(eng::GameObject* dock) {
  auto* rt = GetComponent<eng::ui::RectTransform>();
  if (dock) {
    gameObject()->SetParent(dock, false);
    if (rt) {
      rt->anchorMin = {0, 0};
      rt->anchorMax = {1, 1};
      rt->pivot = {0.5f, 0.5f};
      rt->anchoredPosition = {0, 0};
      rt->sizeDelta = {0, 0};
    }
    docked_ = true;
    return;
  }
  if (eng::GameObject* home = home_.Get()) gameObject()->SetParent(home, false);
  if (rt) {
    rt->anchorMin = homePlace_.anchorMin;
    rt->anchorMax = homePlace_.anchorMax;
    rt->pivot = homePlace_.pivot;
    rt->anchoredPosition = homePlace_.anchoredPosition;
    rt->sizeDelta = homePlace_.sizeDelta;
  }
  docked_ = false;
}

}  // namespace game
