/*
 * Holds a UTF-8 string edited only at its end and mirrors it into the Text that displays it. Typed
 * characters are filtered one by one through Accepts, while SetText and loaded text are only cut
 * to the limit. Typing and SetText both end in Changed, which refreshes the display, then fires
 * the persistent event and after it the plain one. UISystem holds the focus, so activating and
 * deactivating are requests to it.
 */
#include "engine/ui/InputField.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/input/InputState.h"
#include "engine/ui/UISystem.h"

namespace eng::ui {
namespace {
size_t CodePoints(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}
// Length in bytes of the UTF-8 sequence starting with this byte (1 for stray bytes).
size_t SeqLen(unsigned char c) {
  if (c >= 0xF0 && c < 0xF8) return 4;
  if (c >= 0xE0) return c < 0xF0 ? 3 : 1;
  if (c >= 0xC0) return 2;
  return 1;
}
// Steps back over continuation bytes to the lead byte and cuts there: for the bytes 61 C3 A9 the
// index goes from 2 to 1 and only 61 stays.
void PopCodePoint(std::string& s) {
  if (s.empty()) return;
  size_t i = s.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  s.erase(i);
}
std::string CutTo(std::string s, int limit) {
  if (limit <= 0) return s;
  // n counts the characters passed and i stands at the start of the next, so the cut falls between
  // sequences. A truncated last sequence moves i past the end, which just ends the loop.
  size_t n = 0, i = 0;
  while (i < s.size()) {
    if (n == static_cast<size_t>(limit)) {
      s.erase(i);
      break;
    }
    i += SeqLen(static_cast<unsigned char>(s[i]));
    ++n;
  }
  return s;
}
}  // namespace

void InputField::Fields(FieldVisitor& v) {
  Selectable::Fields(v);
  v("text", text_)("placeholder", placeholder)("contentType", contentType)("characterLimit", characterLimit)(
      "readOnly", readOnly)("textComponent", textComponent)("placeholderText", placeholderText)(
      "placeholderColor", placeholderColor)("caretColor", caretColor)("caretWidth", caretWidth)(
      "onValueChanged", onValueChangedPersistent)("onEndEdit", onEndEditPersistent);
}

void InputField::Awake() {
  Selectable::Awake();
  if (!textComponent) {
    for (Text* t : gameObject()->GetComponentsInChildren<Text>(true))
      if (t != placeholderText.Get()) {
        textComponent = Ref<Text>(t);
        break;
      }
  }
  text_ = CutTo(std::move(text_), characterLimit);
  Refresh();
}

void InputField::OnLoaded() { Refresh(); }

void InputField::OnDisable() {
  if (IsFocused()) DeactivateInputField();
  Selectable::OnDisable();
}

void InputField::LateUpdate() {
  Selectable::LateUpdate();
  Refresh();
}

void InputField::Refresh() {
  Text* t = textComponent.Get();
  Text* ph = placeholderText.Get();
  if (ph) ph->SetEnabled(text_.empty());
  if (!t) return;
  // With a separate placeholder Text, the main one shows even an empty string. Without it the main
  // Text is borrowed for the placeholder, so its tint has to go back to white once there is text.
  if (!text_.empty() || ph) {
    t->text = text_;
    t->tint = Color(1, 1, 1, 1);
  } else {
    t->text = placeholder;
    t->tint = placeholderColor;
  }
}

void InputField::SetText(std::string s) {
  s = CutTo(std::move(s), characterLimit);
  // Compared after the cut: with a limit of 3 and the text "abc", setting "abcd" fires nothing.
  if (s == text_) return;
  text_ = std::move(s);
  Changed();
}

void InputField::SetTextWithoutNotify(std::string s) {
  text_ = CutTo(std::move(s), characterLimit);
  Refresh();
}

void InputField::Changed() {
  Refresh();
  // A handler may destroy the field or set its text again, so self is tested before the second
  // event and both events get the same copy.
  Ref<InputField> self(this);
  std::string copy = text_;
  onValueChangedPersistent.Invoke(Json(copy));
  if (self) onValueChanged(copy);
}

bool InputField::IsFocused() const { return UISystem::FocusedField() == this; }

void InputField::ActivateInputField() {
  if (IsInteractable()) UISystem::SetFocus(this);
}

void InputField::DeactivateInputField() {
  if (IsFocused()) UISystem::SetFocus(nullptr);
}

void InputField::EndEdit() {
  Ref<InputField> self(this);
  std::string copy = text_;
  onEndEditPersistent.Invoke(Json(copy));
  if (self) onEndEdit(copy);
}

bool InputField::Accepts(std::string_view ch) const {
  if (ch.empty()) return false;
  unsigned char c0 = static_cast<unsigned char>(ch[0]);
  if (c0 < 0x20 || c0 == 0x7F) return false;
  if (characterLimit > 0 && CodePoints(text_) >= static_cast<size_t>(characterLimit)) return false;
  if (contentType == ContentType::Standard) return true;
  if (ch.size() != 1) return false;
  char c = ch[0];
  if (c >= '0' && c <= '9') return true;
  if (c == '-') return text_.empty();
  if (c == '.' && contentType == ContentType::DecimalNumber) return text_.find('.') == std::string::npos;
  return false;
}

void InputField::ProcessTyping(const input::InputState& in) {
  using input::Key;
  bool changed = false;
  if (!readOnly && IsInteractable()) {
    const std::string& typed = in.TextThisFrame();
    for (size_t i = 0; i < typed.size();) {
      size_t n = std::min(SeqLen(static_cast<unsigned char>(typed[i])), typed.size() - i);
      std::string_view ch(typed.data() + i, n);
      i += n;
      if (Accepts(ch)) {
        // Appended at once so that the next Accepts sees it: "1.2.3" typed in one frame into an
        // empty DecimalNumber field gives "1.23", with one change event.
        text_.append(ch);
        changed = true;
      }
    }
    if (in.GetKeyDown(Key::Backspace) && !text_.empty()) {
      PopCodePoint(text_);
      changed = true;
    }
  }
  Ref<InputField> self(this);
  if (changed) Changed();
  // A change handler may have destroyed the field; its members are off limits until this check.
  if (!self) return;
  if (in.GetKeyDown(Key::Return) || in.GetKeyDown(Key::KeypadEnter) || in.GetKeyDown(Key::Escape))
    DeactivateInputField();
}

void InputField::DrawCaret(const DrawContext& ctx) {
  if (!IsFocused() || !ctx.renderer || ctx.root.world) return;
  if (std::fmod(Time::unscaledTime(), 1.0) >= 0.5) return;  // blinks
  Text* t = textComponent.Get();
  if (!t || !t->gameObject()) return;
  UiFrame f = detail::FrameOf(t->gameObject(), ctx.root);
  render::Rect r = detail::CanvasToScreen(ctx.root, f.CanvasMin(), f.CanvasMax());
  float sy = std::fabs(f.toCanvas.scale.y);
  float px = t->ResolvedFontSize(f.Size()) * sy * ctx.root.scale;
  if (px < 0.5f) return;
  float w = text_.empty() ? 0.f : Text::Measure(t->DisplayText(), px).x;
  float ax = AlignX(t->alignment), ay = AlignFromTop(t->alignment);
  // The left edge of the aligned text plus its width: in a rectangle 200 wide, centred text 80
  // wide starts at 60, so the caret stands at 140.
  float x = r.x + (r.w - w) * ax + w;
  float y = r.y + (r.h - px) * ay;
  Color c = caretColor;
  c.a *= ctx.alpha;
  ctx.renderer->DrawRect({x, y, std::max(1.f, caretWidth * ctx.root.scale * std::fabs(f.toCanvas.scale.x)), px}, c);
}

void InputField::OnPointerClick(const PointerEventData&) { ActivateInputField(); }

REGISTER_COMPONENT(InputField)

}  // namespace eng::ui
