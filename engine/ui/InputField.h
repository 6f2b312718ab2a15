#pragma once
// A one-line text entry. A click or tap focuses it (one field at a time; while one has focus
// UISystem::IsTyping() is true so the game can ignore movement keys). Typed text comes from
// InputState::TextThisFrame(), Backspace deletes the last character; Enter, Escape, or a press
// anywhere else ends the edit and fires onEndEdit once. The caret sits at the end of the text.
//
// contentType filters what can be typed: DecimalNumber allows digits, one '.' and a leading '-';
// IntegerNumber digits and a leading '-'. characterLimit (0 = none) counts characters, not bytes.
// The text shows through textComponent (default: the first Text below that is not the
// placeholder); when empty, the placeholder string is shown in placeholderColor through the same
// Text unless a separate placeholderText is given.
#include "engine/ui/Button.h"

namespace eng::input {
class InputState;
}

namespace eng::ui {

class InputField : public Selectable {
  TYPE_INFO(InputField, Selectable)
 public:
  std::string placeholder;
  ContentType contentType = ContentType::Standard;
  int characterLimit = 0;
  bool readOnly = false;
  Ref<Text> textComponent;
  Ref<Text> placeholderText;
  Color placeholderColor{0.5f, 0.5f, 0.5f, 0.75f};
  Color caretColor{0.1f, 0.1f, 0.1f, 1};
  float caretWidth = 3;  // canvas units

  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;
  PersistentEvent onValueChangedPersistent;  // calls without "arg" receive the text
  PersistentEvent onEndEditPersistent;

  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void OnLoaded() override;
  void OnDisable() override;
  void LateUpdate() override;

  const std::string& GetText() const { return text_; }
  // Notifies onValueChanged when it differs (the text is taken as is, cut to characterLimit).
  void SetText(std::string s);
  void SetTextWithoutNotify(std::string s);

  bool IsFocused() const;
  void ActivateInputField();
  // Ends the edit (onEndEdit fires if it had focus).
  void DeactivateInputField();

  // Applies this frame's typing (called by UISystem while focused).
  void ProcessTyping(const input::InputState& in);
  // Whether a character (one UTF-8 code point) may be appended to the current text.
  bool Accepts(std::string_view ch) const;
  // Draws the caret (called by UISystem after the field's subtree).
  void DrawCaret(const DrawContext& ctx);

  void OnPointerClick(const PointerEventData& e) override;

 private:
  friend class UISystem;
  void EndEdit();  // focus left: fires onEndEdit
  void Changed();
  void Refresh();
  std::string text_;
};

}  // namespace eng::ui
