#pragma once
// An on/off switch (a check box, a tab). A click flips isOn; graphic (the check mark) is shown
// only while on. Toggles that share a ToggleGroup act as radio buttons: turning one on turns the
// others off, and unless the group allows switching off, a click on the one that is on keeps it
// on (code may still switch it off). In data: { "type": "Toggle", "isOn": true, "graphic": "Background/Checkmark",
//   "group": "../Tabs", "onValueChanged": [calls] } (calls without an "arg" receive isOn).
#include <vector>

#include "engine/ui/Button.h"

namespace eng::ui {

class ToggleGroup;

class Toggle : public Selectable {
  TYPE_INFO(Toggle, Selectable)
 public:
  Ref<Graphic> graphic;
  Ref<ToggleGroup> group;

  // Fired whenever isOn changes (by a click or SetIsOn), not by SetIsOnWithoutNotify.
  Event<bool> onValueChanged;
  PersistentEvent onValueChangedPersistent;

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnLoaded() override;
  void LateUpdate() override;

  bool IsOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  // Joins a group (null: none); joining one that already has a toggle on turns this one off.
  void SetGroup(ToggleGroup* g);

  void OnPointerClick(const PointerEventData& e) override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void UpdateGraphic();
  bool isOn_ = false;
  Ref<ToggleGroup> joined_;  // the group this toggle is registered with
};

class ToggleGroup : public Component {
  TYPE_INFO(ToggleGroup, Component)
 public:
  bool allowSwitchOff = false;
  void Fields(FieldVisitor& v) override { v("allowSwitchOff", allowSwitchOff); }

  bool AnyTogglesOn() const;
  // The first toggle that is on, or null.
  Toggle* ActiveToggle() const;
  void SetAllTogglesOff();
  // Live members, in the order they joined.
  std::vector<Toggle*> Toggles() const;

 private:
  friend class Toggle;
  void Add(Toggle* t);
  void Remove(Toggle* t);
  void TurnOthersOff(Toggle* on);
  std::vector<Ref<Toggle>> toggles_;
};

}  // namespace eng::ui
