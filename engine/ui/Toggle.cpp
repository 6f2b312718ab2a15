/*
 * Keeps a switch's value, its graphic and its group membership in step. Clicks and both setters
 * end in Toggle::Set, which stores the value, has the joined group turn the others off and then
 * fires the events, the persistent ones first. group is the wanted group and joined_ the actual
 * registration, made only while the toggle is active and enabled.
 */
#include "engine/ui/Toggle.h"

#include <algorithm>

namespace eng::ui {

// ---- toggle -----------------------------------------------------------------------------------
void Toggle::Fields(FieldVisitor& v) {
  Selectable::Fields(v);
  v("isOn", isOn_)("graphic", graphic)("group", group)("onValueChanged", onValueChangedPersistent);
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  SetGroup(group.Get());
  UpdateGraphic();
}

void Toggle::OnDisable() {
  // group keeps its value, so OnEnable can join the same group again.
  if (ToggleGroup* g = joined_.Get()) g->Remove(this);
  joined_.Reset();
  Selectable::OnDisable();
}

void Toggle::OnLoaded() {
  SetGroup(group.Get());
  UpdateGraphic();
}

void Toggle::LateUpdate() {
  Selectable::LateUpdate();
  UpdateGraphic();
}

void Toggle::SetGroup(ToggleGroup* g) {
  group = Ref<ToggleGroup>(g);
  if (joined_.Get() == g && g) return;
  if (ToggleGroup* old = joined_.Get()) old->Remove(this);
  joined_.Reset();
  if (!g || !IsActiveAndEnabled()) return;
  // Asked before Add, so this toggle's own value is not counted. If A is on in the group and B
  // joins while on, B goes off without an event.
  bool someoneOn = g->AnyTogglesOn();
  g->Add(this);
  joined_ = Ref<ToggleGroup>(g);
  if (isOn_ && someoneOn) Set(false, false);
}

void Toggle::UpdateGraphic() {
  if (Graphic* g = graphic.Get()) g->SetEnabled(isOn_);
}

void Toggle::Set(bool on, bool notify) {
  ToggleGroup* g = joined_.Get();
  if (on == isOn_) {
    UpdateGraphic();
    return;
  }
  isOn_ = on;
  UpdateGraphic();
  // Handlers of the other toggles and the persistent calls may destroy this toggle; self then
  // turns null and the remaining steps are skipped.
  Ref<Toggle> self(this);
  if (on && g) g->TurnOthersOff(this);
  if (!notify || !self) return;
  onValueChangedPersistent.Invoke(Json(on));
  if (self) onValueChanged(on);
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::OnPointerClick(const PointerEventData&) {
  if (!IsInteractable()) return;
  // The one that is on in a group that does not allow none stays on.
  if (ToggleGroup* g = joined_.Get(); isOn_ && g && !g->allowSwitchOff) return;
  SetIsOn(!isOn_);
}

// ---- group ------------------------------------------------------------------------------------
void ToggleGroup::Add(Toggle* t) {
  Remove(t);
  toggles_.emplace_back(t);
}

void ToggleGroup::Remove(Toggle* t) {
  toggles_.erase(std::remove_if(toggles_.begin(), toggles_.end(),
                                [t](const Ref<Toggle>& r) { return !r || r.Get() == t; }),
                 toggles_.end());
}

std::vector<Toggle*> ToggleGroup::Toggles() const {
  std::vector<Toggle*> out;
  for (auto& r : toggles_)
    if (Toggle* t = r.Get()) out.push_back(t);
  return out;
}

bool ToggleGroup::AnyTogglesOn() const { return ActiveToggle() != nullptr; }

Toggle* ToggleGroup::ActiveToggle() const {
  for (Toggle* t : Toggles())
    if (t->IsOn()) return t;
  return nullptr;
}

void ToggleGroup::SetAllTogglesOff() {
  for (Toggle* t : Toggles()) t->SetIsOn(false);
}

// The nested Set(false) does not come back here, and it fires the events of those toggles even
// when the one turned on was set without notifying.
void ToggleGroup::TurnOthersOff(Toggle* on) {
  for (Toggle* t : Toggles())
    if (t != on && t->IsOn()) t->Set(false, true);
}

REGISTER_COMPONENT(Toggle)
REGISTER_COMPONENT(ToggleGroup)

}  // namespace eng::ui
